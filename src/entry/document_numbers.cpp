// Check digits and separators of document numbers.
#include "tx/entry/document_numbers.h"

#include <algorithm>
#include <array>

#include "tx/store/text.h"
#include "tx/tax/payment_codes.h"

namespace tx::entry {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
int digitAt(std::string_view s, size_t i) { return i < s.size() && isDigit(s[i]) ? s[i] - '0' : 0; }
bool allBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
bool allDigits(std::string_view s) { return std::all_of(s.begin(), s.end(), isDigit); }

// The character at 1-based position `pos`, or '\0' past the end.
char at(std::string_view s, size_t pos) { return pos >= 1 && pos <= s.size() ? s[pos - 1] : '\0'; }

// Inserts template literals among the characters of `digits` ("999.999.999-99"): the literals
// stop where the digits end.
std::string withTemplate(std::string_view digits, std::string_view tmpl) {
  std::string out;
  size_t d = 0;
  for (char t : tmpl) {
    if (d >= digits.size()) break;
    out += t == '9' ? digits[d++] : t;
  }
  out.append(digits.substr(std::min(d, digits.size())));
  return out;
}

DocCheck refuse(std::vector<std::string> message = {}) {
  DocCheck c;
  c.ok = false;
  c.message = std::move(message);
  return c;
}

DocCheck accept(std::string_view value) {
  DocCheck c;
  c.value = std::string(value);
  return c;
}

std::vector<std::string> wrongDigits(const std::string& what, const std::string& shown, const std::string& digits) {
  return {"ATENÇÃO! " + what + " " + shown + " está incorreto. ", "O dígito para esse número é:" + digits};
}

int nonBlankCount(std::string_view s) { return int(std::count_if(s.begin(), s.end(), [](char c) { return c != ' '; })); }

}  // namespace

std::string cpfDigits(std::string_view nine) {
  int s1 = 0, s2 = 0;
  for (int i = 1; i <= 9; ++i) {
    s1 += digitAt(nine, i - 1) * i;
    s2 += digitAt(nine, 9 - i) * i;
  }
  int first = s1 % 11;
  if (first == 10) {
    first = 0;
    s2 += 9;
  }
  int second = s2 % 11;
  if (second == 10) second = 0;
  return {char('0' + first), char('0' + second)};
}

std::string cnpjDigits(std::string_view twelve) {
  static constexpr std::array<int, 12> w1 = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr std::array<int, 12> w2 = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
  int s1 = 0, s2 = 0;
  for (size_t i = 0; i < 12; ++i) {
    s1 += digitAt(twelve, i) * w1[i];
    s2 += digitAt(twelve, i) * w2[i];
  }
  auto dv = [](int sum) { return sum % 11 < 2 ? 0 : 11 - sum % 11; };
  int first = dv(s1);
  int second = dv(s2 + 2 * first);
  return {char('0' + first), char('0' + second)};
}

std::string caepfDigits(std::string_view twelve) {
  // Weights 9, 8, ... 2 and again 9, 8 ... from the rightmost digit leftwards.
  auto dv = [](const std::string& digits) {
    int sum = 0, w = 9;
    for (size_t i = digits.size(); i-- > 0;) {
      sum += (digits[i] - '0') * w;
      w = w == 2 ? 9 : w - 1;
    }
    int d = sum % 11;
    return d == 10 ? 0 : d;
  };
  std::string digits;
  for (size_t i = 0; i < 12; ++i) digits += char('0' + digitAt(twelve, i));
  int first = dv(digits);
  digits += char('0' + first);
  int second = dv(digits);
  int n = 10 * first + second + 12;
  if (n > 99) n -= 100;
  return {char('0' + n / 10), char('0' + n % 10)};
}

char nitDigit(std::string_view ten) {
  static constexpr std::array<int, 10> w = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  int sum = 0;
  for (size_t i = 0; i < 10; ++i) sum += digitAt(ten, i) * w[i];
  int r = sum % 11;
  return char('0' + (r < 2 ? 0 : 11 - r));
}

char renavamDigit(std::string_view ten) {
  // Weights 2, 3, ... 9, 2, 3 from the tenth digit leftwards.
  int sum = 0, w = 2;
  for (size_t i = 10; i-- > 0;) {
    sum += digitAt(ten, i) * w;
    w = w == 9 ? 2 : w + 1;
  }
  int t = sum * 10 % 11;
  return char('0' + (t > 9 ? 0 : t));
}

std::string MODULO_11(std::string_view digits, char high) {
  if (digits.empty()) return {};
  int sum = 0;
  int w = int(digits.size()) + 1;
  for (char c : digits) sum += (isDigit(c) ? c - '0' : 0) * w--;
  int d = 11 - sum % 11;
  return std::string(1, d > 9 ? high : char('0' + d));
}

std::string receiptDigits(std::string_view ten) {
  std::string first = MODULO_11(ten, '0');
  return first + MODULO_11(std::string(ten) + first, '0');
}

std::string DVFUNDO(std::string_view cnpj) {
  std::string digits = TIRA_PONTO(cnpj);
  std::string first = MODULO_11(digits, '1');
  return first + MODULO_11(digits + first, '1');
}

std::string TIRA_PONTO(std::string_view text) {
  std::string out;
  for (char c : text)
    if (isDigit(c)) out += c;
  return out;
}

DocCheck VAL_CPF(std::string_view text, bool required, CpfMode mode) {
  if (allBlank(text)) {
    if (!required) return accept(text);
    if (mode == CpfMode::ClearsName) {
      DocCheck c = accept(text);
      c.clearName = true;
      return c;
    }
    return refuse();
  }
  if (mode == CpfMode::Caepf) {
    std::string_view base = text.substr(0, std::min<size_t>(12, text.size()));
    if (nonBlankCount(base) < 12 || !allDigits(base)) return refuse({"ATENÇÃO! CAEPF está incompleto."});
    std::string digits = caepfDigits(base);
    if (text.size() >= 14 && text.substr(12, 2) == digits) return accept(text);
    std::string shown = withTemplate(trimRight(text), "999.999.999.999-99");
    return refuse(wrongDigits("CAEPF", shown, digits));
  }
  std::string_view base = text.substr(0, std::min<size_t>(9, text.size()));
  if (nonBlankCount(base) < 9 || !allDigits(base)) {
    if (mode == CpfMode::ClearsName) return refuse();
    return refuse({"ATENÇÃO! CPF está incompleto."});
  }
  std::string digits = cpfDigits(base);
  if (text.size() >= 11 && text.substr(9, 2) == digits) return accept(text);
  std::string shown = withTemplate(trimRight(text), "999.999.999-99");
  return refuse(wrongDigits("CPF", shown, digits));
}

DocCheck VAL_CGC(std::string_view text, bool required) {
  if (allBlank(text)) return required ? refuse() : accept(text);
  std::string_view base = text.substr(0, std::min<size_t>(12, text.size()));
  if (nonBlankCount(base) < 12 || !allDigits(base)) return refuse({"ATENÇÃO! CNPJ está incompleto."});
  std::string digits = cnpjDigits(base);
  if (text.size() >= 14 && text.substr(12, 2) == digits) return accept(text);
  std::string shown = withTemplate(trimRight(text), "99.999.999/9999-99");
  return refuse(wrongDigits("CNPJ", shown, digits));
}

DocCheck VAL_NIT(std::string_view text, int kind) {
  if (allBlank(text)) return accept(text);
  std::string digits = TIRA_PONTO(text);
  if (digits.size() != 11) {
    if (kind == 1) return refuse({"ATENÇÃO! O NIT do empregado está errado."});
    return refuse({"ATENÇÃO! O NIT está incompleto... "});
  }
  if (digits[10] == nitDigit(digits)) return accept(text);
  if (kind == 1)
    return refuse({"ATENÇÃO! NIT está incorreto. ", "Se estiver digitado CPF use seta direita", "até a última coluna e digite lá. "});
  return refuse({"ATENÇÃO! NIT está incorreto. "});
}

DocCheck VENIRF(std::string_view text) {
  if (allBlank(text)) return accept(text);
  std::string_view first7 = text.substr(0, std::min<size_t>(7, text.size()));
  if (text.size() >= 8 && first7.size() == 7 && allDigits(first7) && text.substr(7, 1) == MODULO_11(first7, '0'))
    return accept(text);
  return refuse({"NIRF inválido"});
}

DocCheck VERENAVAM(std::string_view text) {
  if (allBlank(text)) return accept(text);
  std::string t = trimBlanks(text);
  if (t.size() > 11 || !allDigits(t)) return refuse({"Renavam inválido"});
  std::string padded = std::string(11 - t.size(), '0') + t;
  DocCheck c = padded[10] == renavamDigit(padded) ? accept(padded) : refuse({"Renavam inválido"});
  c.value = padded;  // the field keeps its zero padding either way
  return c;
}

DocCheck receiptCheck(std::string_view text) {
  if (allBlank(text)) return accept(text);
  std::string_view ten = text.substr(0, std::min<size_t>(10, text.size()));
  if (ten.size() < 10 || !allDigits(ten)) return refuse({"Número do recibo inválido"});
  std::string digits = receiptDigits(ten);
  std::string typed = trimRight(text.size() > 10 ? text.substr(10, 2) : std::string_view());
  if (typed.empty()) return accept(std::string(ten) + digits);
  if (typed == digits) return accept(text);
  return refuse({"Número do recibo inválido"});
}

Separated CONTAPONTO(std::string_view text) {
  Separated out{std::string(text), {}};
  if (allBlank(text)) return out;
  if (!isDigit(text[0])) {
    out.message = {"Nesse campo só deve ser digitado números!"};
    return out;
  }
  if (at(text, 3) == '.' || at(text, 4) == '.' || at(text, 4) == ' ') return out;
  std::string t = trimRight(text);
  if (t.size() == 14) out.value = withTemplate(t, "99.999.999/9999-99");
  else if (t.size() == 11) out.value = withTemplate(t, "999.999.999-99") + "    ";
  return out;
}

Separated POEPONTO(std::string_view text, int mode, int paymentCode) {
  if (mode != 1) {
    if (at(text, 3) == '.' || at(text, 4) == '.') return {std::string(text), {}};
    return CONTAPONTO(text);
  }
  std::string digits = TIRA_PONTO(text);
  if (tax::payment_codes::kCnpjOnly.contains(paymentCode)) {
    if (digits.size() == 11) return {std::string(11, ' '), {"Só é permitido CNPJ"}};
    return {withTemplate(digits, "99.999.999/9999-99"), {}};
  }
  if (tax::payment_codes::kCpfOnly.contains(paymentCode)) {
    if (digits.size() == 14) return {std::string(14, ' '), {"Só é permitido CPF"}};
    return {withTemplate(digits, "999.999.999-99") + "    ", {}};
  }
  return CONTAPONTO(digits);
}

DocCheck CPFCGC(std::string_view text, bool required) {
  if (allBlank(text)) return required ? refuse() : accept(text);
  Separated s = POEPONTO(text, 0);
  if (!s.message.empty()) {
    DocCheck c = refuse(s.message);
    c.value = std::string(text);
    return c;
  }
  const std::string& v = s.value;
  DocCheck c;
  if (at(v, 10) == '.') return accept(v);
  if (at(v, 4) == '.' || at(v, 4) == ' ') c = VAL_CPF(TIRA_PONTO(v) + "  ", true);
  else if (at(v, 3) == '.') c = VAL_CGC(TIRA_PONTO(v) + "  ", true);
  else
    c = refuse({" Digite o CPF/CNPJ com número correto ", "de dígitos, 11 para CPF e 14 para CNPJ,",
                "ou coloque os separadores no lugar correto.", "CPF=nnn.nnn.nnn-nn CNPJ=nn.nnn.nnn/nnnn-nn "});
  c.value = v;
  return c;
}

KindCheck checkDocument(std::string_view kind, std::string_view value) {
  struct Kind {
    const char* name;
    const char* label;
    size_t digits;  // most digits the number has (0: the check decides)
  };
  static constexpr Kind kinds[] = {{"cpf", "CPF", 11},  {"caepf", "CAEPF", 14},    {"cnpj", "CNPJ", 14},
                                   {"nit", "NIT", 11},  {"nirf", "NIRF", 8},       {"renavam", "Renavam", 11},
                                   {"recibo", "recibo", 12}, {"cpfcnpj", "CPF/CNPJ", 0}};
  KindCheck k;
  const Kind* found = nullptr;
  for (const auto& c : kinds)
    if (kind == c.name) found = &c;
  if (!found) return k;
  k.known = true;
  // Separators typed with the number are dropped; any other character is refused.
  std::string digits;
  for (char c : value) {
    if (isDigit(c)) digits += c;
    else if (c != '.' && c != '-' && c != '/' && c != ' ') {
      k.check = refuse({"Nesse campo só deve ser digitado números!"});
      return k;
    }
  }
  if (found->digits && digits.size() > found->digits) {
    k.check = refuse({"ATENÇÃO! O " + std::string(found->label) + " tem " + std::to_string(found->digits) +
                      " dígitos; foram digitados " + std::to_string(digits.size()) + "."});
    return k;
  }
  if (kind == "cpf") k.check = VAL_CPF(digits, true);
  else if (kind == "caepf") k.check = VAL_CPF(digits, true, CpfMode::Caepf);
  else if (kind == "cnpj") k.check = VAL_CGC(digits, true);
  else if (kind == "nit") k.check = VAL_NIT(digits, 2);
  else if (kind == "nirf") k.check = VENIRF(digits);
  else if (kind == "renavam") k.check = VERENAVAM(digits);
  else if (kind == "recibo") k.check = receiptCheck(digits);
  else k.check = CPFCGC(value, true);
  if (k.check.ok) k.stored = kind == "cpfcnpj" || kind == "renavam" || kind == "recibo" ? k.check.value : digits;
  return k;
}

}  // namespace tx::entry
