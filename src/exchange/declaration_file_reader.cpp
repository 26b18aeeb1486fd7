// Reading the official program's fixed-width text files: lines, fields and the declaration
// file's header and records.
#include <cctype>
#include <mutex>
#include <unordered_map>

#include "tx/entry/document_numbers.h"
#include "tx/exchange/official_files.h"
#include "tx/store/codepage.h"
#include "tx/store/text.h"

namespace tx::exchange {
namespace {

// Whether the bytes are well-formed UTF-8.
bool validUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

// One character (a UTF-8 sequence, or one Windows code page byte) as one code page 850 byte.
char toCp850Char(std::string_view utf8OrByte) {
  static std::mutex mu;
  static std::unordered_map<std::string, char> cache;
  std::lock_guard lock(mu);
  std::string key(utf8OrByte);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // utf8ToCp850 takes a byte that is not UTF-8 as a Windows code page character.
  std::string c = utf8ToCp850(key);
  char out = c.size() == 1 ? c[0] : '?';
  if (cache.size() < 4096) cache.emplace(std::move(key), out);
  return out;
}

bool blankOrDigits(std::string_view s) {
  size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return true;
  for (; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

std::string positions(int from, int to) { return std::to_string(from) + "-" + std::to_string(to); }

}  // namespace

std::string FileProblem::message() const {
  return line > 0 ? file + " linha " + std::to_string(line) + ": " + reason : file + ": " + reason;
}

void ProblemSink::add(int line, std::string reason) {
  if (!first) first = FileProblem{file, line, std::move(reason)};
}

std::vector<std::string> officialLines(std::string_view bytes) {
  const bool utf8 = validUtf8(bytes);
  std::vector<std::string> lines;
  std::string cur;
  bool pending = false;  // characters since the last line end
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = bytes[i];
    if (c == '\n' || c == '\0') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(std::move(cur));
      cur.clear();
      pending = false;
      ++i;
      continue;
    }
    pending = true;
    if (c < 0x80) {
      cur += char(c);
      ++i;
      continue;
    }
    size_t n = 1;
    if (utf8) n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    cur += toCp850Char(bytes.substr(i, n));
    i += n;
  }
  if (pending) {
    if (!cur.empty() && cur.back() == '\r') cur.pop_back();
    lines.push_back(std::move(cur));
  }
  return lines;
}

FixedLine::FixedLine(std::string text, int number, std::shared_ptr<ProblemSink> sink, int offset)
    : text_(std::move(text)), number_(number), offset_(offset), sink_(std::move(sink)) {}

FixedLine FixedLine::body() const { return FixedLine(text_, number_, sink_, 2); }

void FixedLine::problem(const std::string& reason) const {
  if (sink_) sink_->add(number_, reason);
}

std::string_view FixedLine::raw(int from, int to) const {
  const size_t b = size_t(from - 1 + offset_), e = size_t(to + offset_);  // [b, e)
  if (from < 1 || to < from) return {};
  if (e > text_.size()) {
    problem("registro " + type() + " incompleto: tem " + std::to_string(text_.size()) +
            " caracteres, o campo " + positions(from, to) + " vai até " + std::to_string(e));
    if (b >= text_.size()) return {};
    return std::string_view(text_).substr(b);
  }
  return std::string_view(text_).substr(b, e - b);
}

std::string FixedLine::text(int from, int to) const { return cp850ToUtf8(trimRight(raw(from, to))); }

char FixedLine::flag(int at) const {
  std::string_view r = raw(at, at);
  return r.empty() ? '\0' : r[0];
}

long long FixedLine::number(int from, int to) const {
  std::string_view r = raw(from, to);
  if (!blankOrDigits(r)) {
    problem("registro " + type() + ": valor não numérico nas posições " + positions(from, to));
    return 0;
  }
  long long v = 0;
  for (char c : r)
    if (c != ' ' && v < 100000000000000000LL) v = v * 10 + (c - '0');
  return v;
}

Decimal FixedLine::amount(int from, int to) const { return scaled(from, to, 2); }

Decimal FixedLine::scaled(int from, int to, int decimals) const {
  Decimal v = Decimal(number(from, to));
  for (int i = 0; i < decimals; ++i) v /= Decimal(10);
  return v;
}

Date FixedLine::date(int from, int to) const {
  std::string_view r = raw(from, to);
  if (trimBlanks(r).empty() || r.find_first_not_of("0 ") == std::string_view::npos) return {};
  if (r.size() == 8 && blankOrDigits(r) && r.find(' ') == std::string_view::npos) {
    auto d = Date::ymd(std::stoi(std::string(r.substr(4, 4))), std::stoi(std::string(r.substr(2, 2))),
                       std::stoi(std::string(r.substr(0, 2))));
    if (d) return *d;
  }
  problem("registro " + type() + ": data inválida nas posições " + positions(from, to));
  return {};
}

Date FixedLine::dateYmd(int from, int to) const {
  std::string_view r = raw(from, to);
  if (r.find_first_not_of("0 ") == std::string_view::npos) return {};
  if (r.size() == 8 && r.find_first_not_of("0123456789") == std::string_view::npos) {
    if (auto d = Date::fromStored(r)) return *d;
  }
  problem("registro " + type() + ": data inválida nas posições " + positions(from, to));
  return {};
}

std::string FixedLine::receipt(int from, int to) const {
  std::string_view r = raw(from, to);
  if (!blankOrDigits(r)) {
    problem("registro " + type() + ": número de recibo inválido nas posições " + positions(from, to));
    return {};
  }
  return fullReceipt(r);
}

std::string fullReceipt(std::string_view ten) {
  std::string t = trimBlanks(ten);
  if (t.empty() || t.find_first_not_of('0') == std::string::npos) return {};
  if (t.size() != 10 || t.find_first_not_of("0123456789") != std::string::npos) return {};
  return t + entry::receiptDigits(t);
}

DeclarationFile readDeclarationFile(std::string_view bytes, const std::string& name, bool preFilled) {
  DeclarationFile f;
  f.name = name;
  f.problems = std::make_shared<ProblemSink>();
  f.problems->file = name;
  std::vector<std::string> lines = officialLines(bytes);
  if (lines.empty() || trimBlanks(lines[0]).empty()) {
    f.problems->add(0, "arquivo vazio");
    return f;
  }
  const FixedLine head(lines[0], 1, f.problems);
  DeclarationHeader& h = f.header;
  h.kind = head.text(1, 4);
  h.year = int(head.number(9, 12));
  h.revenueCode = head.text(17, 20);
  h.rectifying = head.flag(21) == '1';
  h.cpf = head.text(22, 32);
  h.name = head.text(40, 92);
  h.receiptTwoBack = head.receipt(102, 111);
  h.completeFlag = head.text(121, 121);
  h.result = int(head.number(122, 122));
  if (h.rectifying) h.receiptRectified = head.receipt(124, 133);
  h.receipt = head.receipt(165, 174);
  h.receiptPrevious = head.receipt(204, 213);
  // Returns of the exercise 2020 keep the totals 13 positions further on.
  const int shift = h.year == 2020 ? 13 : 0;
  h.taxable = head.amount(683 + shift, 695 + shift);
  h.exempt = head.amount(724 + shift, 736 + shift);
  h.exclusive = head.amount(737 + shift, 749 + shift);
  h.payments = head.amount(750 + shift, 762 + shift);
  if (h.cpf.size() != 11 || h.cpf.find_first_not_of("0123456789") != std::string::npos)
    f.problems->add(1, "CPF do cabeçalho inválido");

  size_t first = preFilled ? 2 : 1;
  if (lines.size() <= first || lines[first].substr(0, 2) != "16") {
    f.problems->add(int(first) + 1, "Leiaute diferente do esperado.Não é possível converter");
    return f;
  }
  for (size_t i = first; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;  // a blank line at the end of the file
    if (lines[i].size() < 2) {
      f.problems->add(int(i) + 1, "registro incompleto");
      continue;
    }
    f.records.emplace_back(lines[i], int(i) + 1, f.problems);
  }
  return f;
}

}  // namespace tx::exchange
