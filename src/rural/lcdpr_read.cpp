// Reading an LCDPR file: the whole file parsed and checked first, then taken into a return.
#include <map>
#include <string>
#include <vector>

#include "tx/entry/blank_return.h"
#include "tx/entry/document_numbers.h"
#include "tx/exchange/value_forms.h"
#include "tx/rural/lcdpr.h"
#include "tx/rural/monthly_totals.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"

namespace tx::rural {
namespace {

using exchange::documentMask;

struct Shape {
  int fields;
  int rank;  // records come in this order (0040 and its 0045 share a rank)
};
const std::map<std::string, Shape>& shapes() {
  static const std::map<std::string, Shape> s = {
      {"0000", {10, 0}}, {"0010", {2, 1}}, {"0030", {10, 2}}, {"0040", {17, 3}}, {"0045", {6, 3}},
      {"0050", {7, 4}},  {"Q100", {13, 5}}, {"Q200", {6, 6}},  {"9999", {7, 7}}};
  return s;
}

bool allDigits(const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; }

struct Failure {
  std::string why;
};

// The fields of one line, with checks that name the line.
class Line {
 public:
  Line(int number, std::vector<std::string> fields) : number_(number), f_(std::move(fields)) {}
  const std::string& text(size_t i) const { return f_[i]; }
  // Text as plain ASCII (a file from elsewhere may hold any code page).
  std::string trimmed(size_t i) const { return trimBlanks(exchange::plainAscii(f_[i])); }
  // Digits only, at most `width` of them (exactly when `exact`); empty allowed unless `required`.
  std::string digits(size_t i, size_t width, bool required, bool exact = false) const {
    std::string s = trimmed(i);
    if (s.empty() && !required) return s;
    if (s.empty() || !allDigits(s) || s.size() > width || (exact && s.size() != width))
      fail("campo " + std::to_string(i + 1) + " deve ter " + (exact ? "" : "até ") + std::to_string(width) +
           " dígitos");
    return s;
  }
  Decimal number(size_t i, size_t width, bool required) const {
    std::string s = digits(i, width, required);
    return s.empty() ? Decimal() : *Decimal::parse(s);
  }
  Decimal cents(size_t i) const { return number(i, 19, true) / Decimal(100); }
  Date date(size_t i, bool required) const {
    std::string s = trimmed(i);
    if (s.empty() && !required) return {};
    std::optional<Date> d;
    if (s.size() == 8 && allDigits(s))
      d = Date::ymd(std::stoi(s.substr(4, 4)), std::stoi(s.substr(2, 2)), std::stoi(s.substr(0, 2)));
    if (!d) fail("campo " + std::to_string(i + 1) + " não é uma data válida (ddmmaaaa)");
    return *d;
  }
  void oneOf(size_t i, std::initializer_list<const char*> values) const {
    for (const char* v : values)
      if (trimmed(i) == v) return;
    fail("campo " + std::to_string(i + 1) + " com valor inválido \"" + trimmed(i) + "\"");
  }
  [[noreturn]] void fail(const std::string& why) const { throw Failure{"Linha " + std::to_string(number_) + ": " + why}; }
  int number() const { return number_; }

 private:
  int number_;
  std::vector<std::string> f_;
};

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t bar = line.find('|', start);
    out.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

Record newRecord(int table) {
  Record r(layoutFor(table));
  r.set("ATV_BRASIL", std::string("S"));
  return r;
}

void fits(const Line& l, int table, const Record& r) {
  std::string why;
  if (!fitsLayout(*layoutFor(table), r, &why)) l.fail(why);
}

void readLine(const Line& l, const std::string& kind, LcdprContent& c,
              const std::function<std::string(const std::string&)>& municipalityName, int& thirdParties) {
  if (kind == "0000") {
    l.oneOf(1, {"LCDPR"});
    c.cpf = l.digits(3, 11, true, true);
    entry::DocCheck check = entry::VAL_CPF(c.cpf, true);
    if (!check.ok) l.fail("CPF " + c.cpf + " inválido");
    c.name = l.trimmed(4);
    if (c.name.empty()) l.fail("falta o nome do contribuinte");
    l.digits(5, 1, true);
    l.digits(6, 1, true);
    l.date(7, false);
    l.date(8, true);
    c.year = l.date(9, true).year();
  } else if (kind == "0010") {
    l.oneOf(1, {"1", "2"});
    c.option20 = l.trimmed(1) == "2";
  } else if (kind == "0030") {
    const std::string street = l.trimmed(1);
    const size_t blank = street.find(' ');
    c.streetType = blank == std::string::npos ? std::string() : street.substr(0, blank);
    c.street = blank == std::string::npos ? street : trimBlanks(street.substr(blank + 1));
    c.number = l.trimmed(2);
    c.complement = l.trimmed(3);
    c.district = l.trimmed(4);
    c.uf = l.trimmed(5).substr(0, 2);
    c.municipalityCode = l.trimmed(6).substr(0, 7);
    c.cep = l.digits(7, 8, false);
    l.digits(8, 15, false);
    Record reg(layoutFor(9));
    for (auto [f, v] : {std::pair{"TIPOEND", &c.streetType}, {"ENDERECO", &c.street}, {"NUMERO", &c.number},
                        {"COMPLEM", &c.complement}, {"BAIRRO", &c.district}})
      reg.set(f, *v);
    fits(l, 9, reg);
  } else if (kind == "0040") {
    Record p = newRecord(16);
    p.set("I2R_00", l.number(1, 3, true));
    p.set("ATV_BRASIL", std::string(l.trimmed(2) == "BR" ? "S" : "N"));
    p.set("I2R_03", l.trimmed(4));
    p.set("CAEPF", l.trimmed(5));
    p.set("INSCR_ES", l.trimmed(6));
    p.set("I2R_01", lcdprText(l.text(7)));
    p.set("I2R_06", lcdprText(l.text(8)));
    p.set("NUM_IMR", l.trimmed(9));
    p.set("COMP_IMR", l.trimmed(10));
    const std::string code = l.trimmed(13);
    const std::string known = municipalityName ? municipalityName(code) : std::string();
    p.set("DISTR_IMR", known.empty() ? l.trimmed(11) : known);
    p.set("UF_IMR", l.trimmed(12));
    p.set("CODM_IMR", code);
    p.set("CEP_IMR", l.number(14, 8, false));
    p.set("I2R_05", l.number(15, 1, true));
    p.set("I2R_04", l.number(16, 5, true) / Decimal(100));
    fits(l, 16, p);
    c.properties.push_back(std::move(p));
    thirdParties = 0;
  } else if (kind == "0045") {
    if (c.properties.empty()) l.fail("registro 0045 sem o 0040 do seu imóvel");
    if (l.number(1, 3, true) != c.properties.back().num("I2R_00"))
      l.fail("registro 0045 de outro imóvel que o 0040 anterior");
    // Each further third party has its own copy of the property.
    if (thirdParties++ > 0) c.properties.push_back(c.properties.back());
    Record& p = c.properties.back();
    p.set("TIPO_CONTR", l.number(2, 1, true));
    p.set("CPFPJ_CONT", documentMask(l.digits(3, 14, true)));
    p.set("NOME_CONTR", lcdprText(l.text(4)));
    p.set("PERC_CONTR", l.number(5, 5, true) / Decimal(100));
    fits(l, 16, p);
  } else if (kind == "0050") {
    Record a = newRecord(21);
    a.set("COD_CONTA", l.number(1, 3, true));
    std::string bank = l.digits(3, 3, false);
    if (!bank.empty()) bank = std::string(3 - bank.size(), '0') + bank;
    a.set("NRO_BANCO", bank);
    a.set("NOM_BANCO", lcdprText(l.text(4)));
    a.set("NRO_AGENC", l.number(5, 4, false));
    a.set("NRO_CONTA", l.number(6, 16, false));
    a.set("PAIS_CTA", std::string("BR"));
    fits(l, 21, a);
    c.accounts.push_back(std::move(a));
  } else if (kind == "Q100") {
    Record e = newRecord(19);
    e.set("DT_LC", l.date(1, true));
    e.set("NROIMO", l.number(2, 3, true));
    e.set("COD_CONTA", l.number(3, 3, true));
    e.set("NUM_DOC", l.trimmed(4));
    e.set("TIPODOC", l.number(5, 1, true));
    e.set("DESCR", lcdprText(l.text(6)));
    e.set("ID_PARTIC", documentMask(l.digits(7, 14, false)));
    l.oneOf(8, {"1", "2", "3"});
    const bool expense = l.trimmed(8) == "2";
    e.set("TIPOCR", std::string(expense ? "D" : "C"));
    const Decimal in = l.cents(9), out = l.cents(10);
    l.cents(11);
    l.oneOf(12, {"P", "N"});
    e.set("VALOR", expense ? out : in);
    fits(l, 19, e);
    c.entries.push_back(std::move(e));
  } else if (kind == "Q200") {
    const std::string mmyyyy = l.digits(1, 6, true, true);
    const int month = std::stoi(mmyyyy.substr(0, 2));
    if (month < 1 || month > 12) l.fail("mês " + mmyyyy.substr(0, 2) + " inválido");
    c.receipts[size_t(month - 1)] = l.cents(2);
    c.expenses[size_t(month - 1)] = l.cents(3);
    l.cents(4);
    l.oneOf(5, {"P", "N"});
  } else if (kind == "9999") {
    c.accountant = lcdprText(l.text(1));
    c.accountantDocument = documentMask(l.digits(2, 14, false));
    c.crc = l.trimmed(3);
    c.email = l.trimmed(4);
    c.phone = l.digits(5, 15, false);
    Record a(layoutFor(15));
    for (auto [f, v] : {std::pair{"NOME_CONT", &c.accountant}, {"CPFCNPJ_CO", &c.accountantDocument},
                        {"CRC_CONT", &c.crc}, {"EMAIL_CONT", &c.email}, {"FONE_CONT", &c.phone}})
      a.set(f, *v);
    fits(l, 15, a);
  }
}

}  // namespace

LcdprParse parseLcdpr(std::string_view text, const std::function<std::string(const std::string&)>& municipalityName) {
  LcdprParse out;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string line(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  while (!lines.empty() && trimBlanks(lines.back()).empty()) lines.pop_back();
  try {
    if (lines.empty()) throw Failure{"Arquivo vazio"};
    static const char* const opening[] = {"0000", "0010", "0030", "0040"};
    int rank = 0, thirdParties = 0;
    bool ended = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      Line l(int(i + 1), split(lines[i]));
      const std::string kind = l.text(0);
      auto shape = shapes().find(kind);
      if (ended) l.fail("linha depois do registro 9999");
      if (i < 4 && kind != opening[i]) l.fail(std::string("esperado o registro ") + opening[i]);
      if (shape == shapes().end()) l.fail("registro \"" + kind + "\" desconhecido");
      if (shape->second.rank < rank) l.fail("registro " + kind + " fora de ordem");
      rank = shape->second.rank;
      if (static_cast<int>(split(lines[i]).size()) != shape->second.fields)
        l.fail("o registro " + kind + " deve ter " + std::to_string(shape->second.fields) + " campos");
      readLine(l, kind, out.content, municipalityName, thirdParties);
      if (kind == "9999") {
        ended = true;
        if (l.number(6, 30, true) != Decimal(static_cast<long long>(lines.size())))
          l.fail("o arquivo tem " + std::to_string(lines.size()) + " linhas e o registro 9999 diz " + l.trimmed(6));
      }
    }
    if (!ended) throw Failure{"Falta o registro 9999 no fim do arquivo"};
  } catch (const Failure& f) {
    out.error = f.why;
    return out;
  }
  out.ok = true;
  return out;
}

std::vector<int> applyLcdpr(const LcdprContent& c, ReturnData& data, const Clock& clock) {
  data.cpf = c.cpf;
  if (!data.single(9)) {
    Record reg = entry::blankRecord(9, clock);
    reg.set("CPF", c.cpf);
    reg.set("NOMECONTR", c.name);
    data.tables[9] = {reg};
    if (!data.single(1)) {
      Record tot = entry::blankRecord(1, clock);
      tot.set("CPF", c.cpf);
      data.tables[1] = {tot};
    }
  }
  Record& reg = *data.single(9);
  if (trimBlanks(reg.str("ENDERECO")).empty()) {
    reg.set("TIPOEND", c.streetType);
    reg.set("ENDERECO", c.street);
    reg.set("NUMERO", c.number);
    reg.set("COMPLEM", c.complement);
    reg.set("BAIRRO", c.district);
    reg.set("UF", c.uf);
    reg.set("CEP", exchange::cepMask(c.cep));
  }
  reg.set("TEMRURAL", std::string("S"));
  reg.set("ATV_BRASIL", std::string("S"));

  auto withCpf = [&](std::vector<Record> list) {
    for (Record& r : list) r.set("CPF", c.cpf);
    return list;
  };
  data.tables[16] = withCpf(c.properties);
  data.tables[19] = withCpf(c.entries);
  // The cash account comes first, as the list of accounts creates it.
  Record cash(layoutFor(21));
  cash.set("ATV_BRASIL", std::string("S"));
  cash.set("COD_CONTA", Decimal(0));
  cash.set("NRO_BANCO", std::string("000"));
  cash.set("NOM_BANCO", std::string("Dinheiro"));
  cash.set("PAIS_CTA", std::string("BR"));
  std::vector<Record> accounts{cash};
  for (const Record& a : c.accounts) accounts.push_back(a);
  data.tables[21] = withCpf(accounts);

  Record* activity = activityRecord(data, true);
  if (!activity) {
    Record& a = data.add(15);
    a.set("ATV_BRASIL", std::string("S"));
    activity = &a;
  }
  for (int m = 1; m <= 12; ++m) {
    const std::string mm = std::string(m < 10 ? "0" : "") + std::to_string(m);
    activity->set("I3_" + mm + "OR", c.receipts[size_t(m - 1)]);
    activity->set("I3_" + mm + "OD", c.expenses[size_t(m - 1)]);
  }
  activity->set("OPT_20", std::string(c.option20 ? "S" : "N"));
  activity->set("NOME_CONT", c.accountant);
  activity->set("CPFCNPJ_CO", c.accountantDocument);
  activity->set("CRC_CONT", c.crc);
  activity->set("EMAIL_CONT", c.email);
  activity->set("FONE_CONT", c.phone);
  activity->set("TIPO_LANCA", Decimal(2));
  return {9, 15, 16, 19, 21};
}

}  // namespace tx::rural
