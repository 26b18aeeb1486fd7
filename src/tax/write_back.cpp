// Stores the computed summary into the return's records, as a final save does.
#include <cstdio>

#include "tx/store/layouts.h"
#include "tx/tax/calc.h"

namespace tx::tax {

void writeTotals(const CalcResult& r, Record& rec) {
  for (const auto& [name, value] : r.summaryLines()) rec.set(name, value);
  rec.set("QTD_QUOTA", Decimal(r.QTD_QUOTA));
  rec.set("CARNEINSS", r.CARNEINSS);
  rec.set("CARNEDEPEN", r.CARNEDEPEN);
  rec.set("DESPADRAO", r.DESPADRAO);
  rec.set("DESPDECLA", r.DESPDECLA);
  rec.set("EMPREST", r.EMPREST);
  rec.set("EMPRUR", r.EMPRUR);
  rec.set("AMORUR", r.AMORUR);
  rec.set("PREJRUR", r.PREJRUR);
  rec.set("PREVIDENC", r.I13_11T);
  if (r.gains.computed) {
    const CalcResult::GainLines& g = r.gains;
    for (const auto& [name, value] :
         {std::pair{"I3_04GCPVC", g.I3_04GCPVC}, {"I3_04UNICC", g.I3_04UNICC}, {"I3_04REDUC", g.I3_04REDUC},
          {"I3_04EXTRC", g.I3_04EXTRC}, {"LUCRRVA", g.LUCRRVA}, {"PREJRVA", g.PREJRVA}, {"ENTRADGP", g.ENTRADGP},
          {"ISENTNAO", g.ISENTNAO}, {"VALFUTUR", g.VALFUTUR}, {"CUSTOANO", g.CUSTOANO}, {"CUSTOANT", g.CUSTOANT},
          {"TOTCORRET", g.TOTCORRET}})
      rec.set(name, value);
  }
  const CarneLeao& L = r.leao;
  rec.set("TOTTRABT", L.TOTTRABT);
  rec.set("TOTALUGT", L.TOTALUGT);
  rec.set("TOTOUTRT", L.TOTOUTRT);
  rec.set("TOTTRABD", L.TOTTRABD);
  rec.set("TOTALUGD", L.TOTALUGD);
  rec.set("TOTOUTRD", L.TOTOUTRD);
}

void writeRegister(const CalcResult& r, Record& rec) {
  rec.set("USAPADRAO", r.USAPADRAO);
  rec.set("IMPPGRE", r.IMPPGRE);
  for (int n : {20, 24, 27, 28, 35, 44, 45}) {
    char name[8];
    std::snprintf(name, sizeof name, "I13_%02d", n);
    rec.set(name, r.I13[n]);
  }
  rec.set("EXGSUSP", r.EXGSUSP);
  rec.set("QTD_QUOTA", Decimal(r.QTD_QUOTA));
  rec.set("DEBITAUT", r.DEBITAUT);
  rec.set("SALDO", r.SALDO);
  rec.set("INDGAS", r.INDGAS);
  if (!r.CGCPAGADOR.empty()) rec.set("CGCPAGADOR", r.CGCPAGADOR);
  Decimal tribBr, ntribBr, prejBr, tribEx, ntribEx, prejEx;
  for (const auto& a : r.rural) {
    (a.brazil ? tribBr : tribEx) += a.I4R_07;
    (a.brazil ? ntribBr : ntribEx) += a.I6_10;
    (a.brazil ? prejBr : prejEx) += a.lossOfYear;
  }
  rec.set("TRIB_BR", tribBr);
  rec.set("NTRIB_BR", ntribBr);
  rec.set("PREJU_BR", prejBr);
  rec.set("TRIB_EX", tribEx);
  rec.set("NTRIB_EX", ntribEx);
  rec.set("PREJU_EX", prejEx);
}

void writeBack(const CalcResult& r, ReturnData& data) {
  if (&data != &r.data) data = r.data;
  Record* imp01 = data.single(1);
  if (!imp01) {
    if (const Layout* l = layoutFor(1)) {
      data.tables[1].emplace_back(l);
      imp01 = data.single(1);
      if (const Record* reg = data.single(9)) imp01->set("CPF", reg->str("CPF"));
    }
  }
  if (imp01) writeTotals(r, *imp01);
  if (Record* reg = data.single(9)) writeRegister(r, *reg);
}

}  // namespace tx::tax
