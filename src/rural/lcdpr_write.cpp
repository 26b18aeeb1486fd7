// GERA_LCDPR: the LCDPR file of a return, built whole in memory from its rural records.
#include <algorithm>
#include <string>
#include <vector>

#include "tx/exchange/value_forms.h"
#include "tx/rural/lcdpr.h"
#include "tx/rural/monthly_totals.h"
#include "tx/store/text.h"

namespace tx::rural {
namespace {

using exchange::digitsOf;

// A whole number in `width` digits with leading zeros.
std::string zeros(long long n, int width) {
  std::string s = std::to_string(n < 0 ? -n : n);
  return s.size() >= size_t(width) ? s : std::string(size_t(width) - s.size(), '0') + s;
}
std::string zeros(Decimal d, int width) { return zeros(d.round(0).toInt(), width); }
// A percentage in hundredths, five digits (100 % gives "10000").
std::string percent(Decimal d) { return zeros((d * Decimal(100)).round(0).toInt(), 5); }
// ddmmyyyy; the empty date gives an empty field.
std::string ddmmyyyy(Date d) {
  if (d.empty()) return "";
  return zeros(d.day(), 2) + zeros(d.month(), 2) + zeros(d.year(), 4);
}
std::string str(const Record& r, const char* f) { return trimBlanks(r.str(f)); }
bool yes(const Record* r, const char* f) { return r && str(*r, f) == "S"; }
// The right-aligned text of a number in four characters, as item counters are shown.
std::string four(int n) {
  std::string s = std::to_string(n);
  return s.size() >= 4 ? s : std::string(4 - s.size(), ' ') + s;
}

class Lines {
 public:
  void add(std::vector<std::string> fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "|" : "") + fields[i];
    text_ += line + "\r\n";
    ++count_;
  }
  int count() const { return count_; }
  std::string text() const { return text_; }

 private:
  std::string text_;
  int count_ = 0;
};

void header(Lines& out, const ReturnData& data, const Record& reg, const LcdprSettings& s) {
  const Record* tot = data.single(1);
  // The situation at the period's start is always regular; a final estate return or a departure
  // is the special situation (2 estate, 3 departure), its date ending the period.
  std::string special = "0";
  Date when, end = *Date::ymd(s.baseYear, 12, 31);
  if (yes(tot, "DECFINAL")) {
    special = "2";
    when = yes(tot, "DECJUDI") ? tot->date("DATAPARTI") : tot->date("DATALAVRA");
    end = when;
  } else if (yes(tot, "DECSAIDA")) {
    special = "3";
    when = end = tot->date("DATASAIDA");
  }
  out.add({"0000", "LCDPR", "0013", data.cpf, lcdprText(reg.str("NOMECONTR")), "0", special, ddmmyyyy(when),
           ddmmyyyy(*Date::ymd(s.baseYear, 1, 1)), ddmmyyyy(end)});
}

void address(Lines& out, const Record& reg, const LcdprSettings& s, std::vector<std::string>& problems) {
  const std::string type = str(reg, "TIPOEND"), street = str(reg, "ENDERECO");
  const std::string code =
      s.municipality ? s.municipality(str(reg, "MUNICIPIO"), str(reg, "UF")) : std::string();
  if (code.empty()) problems.push_back("Cidade não encontrada! Verifique o nome");
  const std::string email = str(reg, "EMAIL");
  if (email.empty()) problems.push_back("O e-mail é um campo obrigatório! Preenche-o e refaça esse Arquivo");
  out.add({"0030", lcdprText(type.empty() ? street : type + " " + street), lcdprText(reg.str("NUMERO")),
           lcdprText(reg.str("COMPLEM")), lcdprText(reg.str("BAIRRO")), lcdprText(reg.str("UF")), code,
           digitsOf(reg.str("CEP")), digitsOf(reg.str("DDDTEL")) + digitsOf(reg.str("TELEFO")), lcdprText(email)});
}

void properties(Lines& out, const ReturnData& data, std::vector<std::string>& problems) {
  int count = 0;
  for (const Record& p : data.records(16)) {
    if (!inBrazil(p)) continue;
    ++count;
    const std::string code = std::to_string(p.num("I2R_00").toInt());
    auto need = [&](bool filled, const char* what) {
      if (!filled) problems.push_back(std::string("Falta ") + what + " no imóvel " + code);
    };
    need(!str(p, "I2R_03").empty(), "o CAFIR");
    need(!str(p, "CAEPF").empty(), "o CAEPF");
    need(!str(p, "I2R_01").empty(), "o nome");
    need(!str(p, "I2R_06").empty(), "o endereço");
    need(!str(p, "DISTR_IMR").empty(), "a cidade/distrito");
    need(!str(p, "UF_IMR").empty(), "o Estado (UF)");
    need(!p.num("CEP_IMR").isZero(), "o CEP");
    need(!p.num("I2R_05").isZero(), "a condição de exploração");
    need(!p.num("I2R_04").isZero(), "o % de participação");
    out.add({"0040", zeros(p.num("I2R_00"), 3), "BR", "BRL", lcdprText(p.str("I2R_03")), lcdprText(p.str("CAEPF")),
             digitsOf(p.str("INSCR_ES")), lcdprText(p.str("I2R_01")), lcdprText(p.str("I2R_06")),
             lcdprText(p.str("NUM_IMR")), lcdprText(p.str("COMP_IMR")), lcdprText(p.str("DISTR_IMR")),
             lcdprText(p.str("UF_IMR")), lcdprText(p.str("CODM_IMR")), zeros(p.num("CEP_IMR"), 8),
             zeros(p.num("I2R_05"), 1), percent(p.num("I2R_04"))});
    if (p.num("I2R_04") < Decimal(100) || p.num("I2R_05") != Decimal(1)) {
      need(!p.num("TIPO_CONTR").isZero(), "a condição de exploração do terceiro");
      need(!digitsOf(p.str("CPFPJ_CONT")).empty(), "o CPF/CNPJ do terceiro");
      need(!str(p, "NOME_CONTR").empty(), "o nome do terceiro");
      out.add({"0045", zeros(p.num("I2R_00"), 3), zeros(p.num("TIPO_CONTR"), 1), digitsOf(p.str("CPFPJ_CONT")),
               lcdprText(p.str("NOME_CONTR")), percent(p.num("PERC_CONTR"))});
    }
  }
  if (count == 0) problems.push_back("Nenhum imovel rural cadastrado!");
}

void accounts(Lines& out, const ReturnData& data, std::vector<std::string>& problems) {
  const auto& all = data.records(21);
  int written = 0;
  for (size_t i = 1; i < all.size(); ++i) {  // the first record is the cash account
    const Record& a = all[i];
    const long long code = a.num("COD_CONTA").toInt();
    if (code == 0 || code == 999) continue;
    ++written;
    auto need = [&](bool filled, const char* what) {
      if (!filled) problems.push_back(std::string("Falta ") + what + " no Banco " + std::to_string(code));
    };
    need(!str(a, "NRO_BANCO").empty(), "Nro. do Banco");
    need(!str(a, "NOM_BANCO").empty(), "Nome do Banco");
    need(!a.num("NRO_AGENC").isZero(), "Nro.da Agência");
    need(!a.num("NRO_CONTA").isZero(), "Nro.da Conta");
    out.add({"0050", zeros(code, 3), "BR", lcdprText(a.str("NRO_BANCO")), lcdprText(a.str("NOM_BANCO")),
             zeros(a.num("NRO_AGENC"), 4), zeros(a.num("NRO_CONTA"), 16)});
  }
  if (written == 0) problems.push_back("Falta o cadastro dos Bancos");
}

void entries(Lines& out, const ReturnData& data, const LcdprSettings& s, LcdprFile& f) {
  struct Entry {
    const Record* r;
    int position;
  };
  std::vector<Entry> list;
  int position = 0;
  for (const Record& e : data.records(19)) {
    ++position;
    if (!inBrazil(e)) continue;
    const Date d = e.date("DT_LC");
    const bool receipt = str(e, "TIPOCR") != "D";
    if (d.empty() || d.year() != s.baseYear) {
      f.refused.push_back({position, d, receipt ? "Receita" : "Despesa", e.num("VALOR"), trimBlanks(e.str("DESCR"))});
      continue;
    }
    list.push_back({&e, position});
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const Entry& a, const Entry& b) { return a.r->date("DT_LC") < b.r->date("DT_LC"); });
  Decimal balance;
  int receipts = 0, expenses = 0;
  const std::string none(19, '0');
  for (const Entry& x : list) {
    const Record& e = *x.r;
    const bool receipt = str(e, "TIPOCR") != "D";
    const std::string item = std::string(receipt ? "Receita " : "Despesa ") + "no item " +
                             four(receipt ? ++receipts : ++expenses);
    const Decimal value = e.num("VALOR");
    if (e.num("TIPODOC").isZero()) f.problems.push_back("Falta o tipo documento na " + item);
    if (str(e, "DESCR").empty()) f.problems.push_back("Falta a descrição na " + item);
    if (digitsOf(e.str("ID_PARTIC")).empty()) f.problems.push_back("Falta o CPF/CNPJ na " + item);
    if (value.isZero()) f.problems.push_back("Falta o valor na " + item);
    balance += receipt ? value : -value;
    const long long property = e.num("NROIMO").toInt();
    out.add({"Q100", ddmmyyyy(e.date("DT_LC")), zeros(property == 0 ? 1 : property, 3), zeros(e.num("COD_CONTA"), 3),
             lcdprText(e.str("NUM_DOC")), zeros(e.num("TIPODOC"), 1), lcdprText(e.str("DESCR")),
             digitsOf(e.str("ID_PARTIC")), receipt ? "1" : "2", receipt ? lcdprCents(value) : none,
             receipt ? none : lcdprCents(value), lcdprCents(balance), balance > Decimal() ? "P" : "N"});
  }
}

// Q200: the month's receipts and expenses of the activity record, and the balance accumulated
// from January to the end of the month (the balance the month's last Q100 line ends with).
void months(Lines& out, const Record* activity, const LcdprSettings& s) {
  Decimal balance;
  for (int m = 1; m <= 12; ++m) {
    const std::string mm = zeros(m, 2);
    const Decimal in = activity ? activity->num("I3_" + mm + "OR") : Decimal();
    const Decimal outV = activity ? activity->num("I3_" + mm + "OD") : Decimal();
    balance += in - outV;
    out.add({"Q200", mm + zeros(s.baseYear, 4), lcdprCents(in), lcdprCents(outV), lcdprCents(balance),
             balance > Decimal() ? "P" : "N"});
  }
}

}  // namespace

std::string lcdprCents(Decimal value) {
  return zeros((value.abs() * Decimal(100)).round(0).toInt(), 19);
}

std::string lcdprText(std::string_view text) {
  std::string s = trimBlanks(exchange::CONVCAR(trimBlanks(text)));
  std::replace(s.begin(), s.end(), '|', ' ');
  return s;
}

LcdprFile GERA_LCDPR(const ReturnData& data, const LcdprSettings& s) {
  LcdprFile f;
  f.name = "LCDPR" + zeros(s.exercise % 100, 2) + "-" + data.cpf + ".txt";
  const Record* reg = data.single(9);
  if (!reg) {
    f.problems.push_back("CPF " + data.cpf + " não está cadastrado");
    return f;
  }
  if (!lcdprMode(data)) {
    f.problems = {"Esse arquivo só é gerado para quem usa o", "Livro Caixa Digital do Produtor Rural (LCDPR)"};
    return f;
  }
  const Record* activity = activityRecord(data, true);
  Lines out;
  header(out, data, *reg, s);
  out.add({"0010", yes(activity, "OPT_20") ? "2" : "1"});
  address(out, *reg, s, f.problems);
  properties(out, data, f.problems);
  accounts(out, data, f.problems);
  entries(out, data, s, f);
  months(out, activity, s);
  const Record& a = *activity;
  out.add({"9999", lcdprText(a.str("NOME_CONT")), digitsOf(a.str("CPFCNPJ_CO")), lcdprText(a.str("CRC_CONT")),
           lcdprText(a.str("EMAIL_CONT")), digitsOf(a.str("FONE_CONT")), std::to_string(out.count() + 1)});
  f.lines = out.count();
  f.text = out.text();
  return f;
}

}  // namespace tx::rural
