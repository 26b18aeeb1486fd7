// tx2022 gains CPF: the capital gains and the variable-income worksheets of one return, worked
// out as the computation stores them, one JSON line per alienation and per worksheet month.
#include <iostream>
#include <string>

#include "tx/entry/return_tables.h"
#include "tx/exchange/return_json.h"
#include "tx/gains/brackets.h"
#include "tx/gains/summary.h"
#include "tx/shell/batch.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

using exchange::isoDate;

class Line {
 public:
  Line& str(const char* name, const std::string& v) { return raw(name, exchange::jsonString(v)); }
  Line& num(const char* name, Decimal v, int decimals = 2) { return raw(name, v.toString(decimals)); }
  Line& integer(const char* name, long long v) { return raw(name, std::to_string(v)); }
  Line& raw(const char* name, const std::string& json) {
    text_ += (text_.empty() ? "{" : ",") + exchange::jsonString(name) + ":" + json;
    return *this;
  }
  std::string done() const { return text_ + "}"; }

 private:
  std::string text_;
};

std::string month2(const char* prefix, int m) { return prefix + std::string(m < 10 ? "0" : "") + std::to_string(m); }

const char* kindName(int kind) {
  switch (kind) {
    case 1: return "imovel";
    case 2: return "movel";
    case 3: return "participacao";
    case 5: return "moeda";
    default: return "";
  }
}

std::string alienationLine(const std::string& cpf, const gains::AlienationOutcome& o) {
  const Record& a = *o.record;
  const gains::GainSteps& s = o.steps;
  Line l;
  l.str("CPF", cpf)
      .integer("BEM_NRO", a.num("BEM_NRO").toInt())
      .integer("TIPO_BEM", a.num("TIPO_BEM").toInt())
      .str("tipo", kindName(int(a.num("TIPO_BEM").toInt())))
      .str("CPFALIEN", a.str("CPFALIEN"))
      .str("DATA_ALI", isoDate(a.date("DATA_ALI")))
      .num("VAL_ALI", a.num("VAL_ALI"))
      .num("VAL_CORR", a.num("VAL_CORR"))
      .num("CUS_ATUAL", a.num("CUS_ATUAL"))
      .num("RESUL_I", s.resultI)
      .num("CUS_TORNA", s.returnCost)
      .num("REDUCAO", a.num("REDUCAO"))
      .num("FATOR1", a.num("FATOR1"))
      .num("FATOR2", a.num("FATOR2"))
      .num("FR1", a.num("FR1"), 8)
      .num("FR2", a.num("FR2"), 8)
      .num("ganho2", s.gain2)
      .num("ganho3", s.gain3)
      .num("ganho4", s.gain4)
      .num("reducaoAplicacao", s.reinvestment)
      .num("reducaoIsencao", s.exemptRest)
      .num("isencaoMoeda", s.currencyExempt)
      .str("pequenoValor", gains::smallValueApplies(a) ? "S" : "N")
      .str("unicoImovel", gains::singlePropertyApplies(a) ? "S" : "N")
      .num("GAN_TRIV", a.num("GAN_TRIV"))
      .num("VAL_NAOTRI", a.num("VAL_NAOTRI"))
      .num("GANHOAN", a.num("GANHOAN"))
      .num("PERIMP", a.num("PERIMP"), 6)
      .num("VAL_IMPOSV", a.num("VAL_IMPOSV"))
      .num("impostoAposCompensacao", s.taxAfterCredits);
  gains::BandTax bands = gains::VALIMP(a.num("GAN_TRIV"), a.num("GANHOAN"), a.date("DATA_ALI"),
                                       a.num("TIPO_BEM") == Decimal(3) && a.num("TIPOPART") == Decimal(3));
  l.str("faixas", bands.progressive ? gains::bandText(bands) : "");
  std::string months = "[";
  for (int m = 1; m <= 12; ++m) {
    if (a.num(month2("REC_MES", m)).isZero()) continue;
    Line ml;
    ml.integer("mes", m)
        .num("REC_MES", a.num(month2("REC_MES", m)))
        .num("VAL_COR", a.num(month2("VAL_COR", m)))
        .num("VAL_A31", a.num(month2("VAL_A31", m)))
        .num("VAL_TRI", a.num(month2("VAL_TRI", m)))
        .num("IMP_DEV", a.num(month2("IMP_DEV", m)))
        .num("IMP_PAG", a.num(month2("IMP_PAG", m)));
    months += (months.size() > 1 ? "," : "") + ml.done();
  }
  l.raw("meses", months + "]")
      .num("VAL_RECOL", a.num("VAL_RECOL"))
      .num("VAL_TRIBU", a.num("VAL_TRIBU"))
      .num("VAL_IMPOSP", a.num("VAL_IMPOSP"))
      .num("IMPPAGO", a.num("IMPPAGO"))
      .str("DATA_PAR", isoDate(a.date("DATA_PAR")));
  std::string warnings = "[";
  for (const auto& w : s.warnings) warnings += (warnings.size() > 1 ? "," : "") + exchange::jsonString(w);
  l.raw("avisos", warnings + "]");
  return l.done();
}

void worksheetLines(std::ostream& out, const std::string& cpf, const gains::Worksheet& w) {
  static const char* names[] = {"", "comum", "daytrade", "fundos"};
  for (int m = 1; m <= 12; ++m) {
    Line l;
    l.str("CPF", cpf).str("pessoa", w.person).str("mercado", names[int(w.market)]).integer("mes", m);
    std::string lines = "{";
    for (int n = 1; n <= w.lines(); ++n) {
      std::string key = (n < 10 ? "0" : "") + std::to_string(n);
      lines += (lines.size() > 1 ? "," : "") + exchange::jsonString(key) + ":" + w.at(n, m).toString(2);
    }
    l.raw("linhas", lines + "}");
    out << l.done() << "\n";
  }
}

}  // namespace

int batchGains(const std::string& cpf, std::ostream& out, std::ostream& err) {
  auto read = readRegisteredReturn(cpf, err);
  if (!read) return 1;
  ReturnData& data = *read;
  for (const auto& o : gains::recomputeAlienations(data)) out << alienationLine(cpf, o) << "\n";
  for (const std::string& person : gains::worksheetPersons(data)) {
    gains::PersonWorksheets p = gains::personWorksheets(data, person);
    if (p.hasOperations) {
      worksheetLines(out, cpf, p.common);
      worksheetLines(out, cpf, p.dayTrade);
    }
    if (p.hasFunds) worksheetLines(out, cpf, p.funds);
  }
  gains::GainTotals t = gains::SOMA_NTRIB(data);
  Line l;
  l.str("CPF", cpf)
      .str("totais", "S")
      .num("I3_04GCPVC", t.I3_04GCPVC)
      .num("I3_04UNICC", t.I3_04UNICC)
      .num("I3_04REDUC", t.I3_04REDUC)
      .num("I3_04EXTRC", t.I3_04EXTRC)
      .num("I3_20", t.variable.I3_20)
      .num("I4_02", t.I4_02)
      .num("I4_03", t.variable.I4_03)
      .num("I4_11", t.I4_11)
      .num("I4_12", t.I4_12)
      .num("I13_46", t.I13_46)
      .num("I13_47", t.variable.I13_47)
      .num("I13_48", t.I13_48)
      .num("impostoDiferidoBrasil", t.brazil.deferred)
      .num("impostoDiferidoExterior", t.abroad.deferred);
  out << l.done() << "\n";
  return 0;
}

}  // namespace tx::shell
