// Income totals from the income table (FI1_T) and the tax of each accumulated-income row.
#include "chain.h"
#include "tx/tax/progressive.h"
#include "tx/tax/rra.h"

namespace tx::tax {

RraRowResult CALC_RAA(const Edition& e, Record& row, bool check) {
  RraRowResult out;
  Field option("TIPOCR"), income("I1_4"), over65("I1_17"), social("I1_6"), alimony("I1_12"), months("I1_21"),
      month("I1_36"), tax("I1_20"), base("I1_25");
  if (option.str(row) != "N") {  // annual adjustment
    tax.set(row, Decimal());
    base.set(row, income.num(row));
    return out;
  }
  Decimal n = months.num(row);
  std::string_view received = month.str(row);
  if (n <= Decimal() || received.empty()) {
    if (check) {
      if (n <= Decimal()) out.messages.push_back("É necessário informar a quantidade de meses");
      if (received.empty()) out.messages.push_back("É necessário informar o mês do recebimento");
    }
    if (n <= Decimal()) return out;  // a row without months is left alone
  }
  Decimal gross = income.num(row) + over65.num(row);
  base.set(row, gross);
  Decimal total = gross - social.num(row) - alimony.num(row);
  tax.set(row, rraTax(e, total, n));
  return out;
}

bool mixedRraOptions(const ReturnData& data) {
  Field kind("I1_1"), option("TIPOCR");
  int annual = 0, exclusive = 0;
  for (const auto& row : data.records(2)) {
    if (kind.str(row) != "A") continue;
    (option.str(row) == "N" ? exclusive : annual)++;
  }
  return annual > 0 && exclusive > 0;
}

void recomputeRraRows(Work& w) {
  Field kind("I1_1");
  for (auto& row : w.data.tables[2])
    if (kind.str(row) == "A") CALC_RAA(w.e, row, false);
  if (mixedRraOptions(w.data))
    w.note(Notice::MixedRraOptions, {"Atenção! Todos os lançamentos devem ter a mesma opção de tributação"});
}

void FI1_T(Work& w) {
  CalcResult& r = w.r;
  for (int n : {1, 2, 5, 6, 10, 17, 25, 27, 28, 34}) w.I13(n) = Decimal();
  for (int n : {1, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 17, 18, 19, 24}) w.I3(n) = Decimal();
  for (int n : {1, 4, 5, 6, 7, 8, 9, 10}) w.I4(n) = Decimal();
  r.NPREVTIT = r.NPREVDEP = r.EXGSUSP = r.otherValues = Decimal();
  r.rraWithheldTitular = r.rraWithheldDependants = Decimal();
  r.dependantsExempt = r.dependantsExclusive = Decimal();
  const int mode = [&] {
    long long m = w.num("CAL_AUTO").toInt();
    return m >= 1 && m <= 4 ? int(m) : 1;
  }();
  const bool leaoSources = mode == 1 || mode == 3;
  if (leaoSources) r.CARNEINSS = r.CARNEDEPEN = Decimal();

  Field kind("I1_1"), owner("I1_11"), payer("I1_3");
  Field v4("I1_4"), v5("I1_5"), v6("I1_6"), v7("I1_7"), v9("I1_9"), v12("I1_12"), v13("I1_13"), v14("I1_14"),
      v15("I1_15"), v16("I1_16"), v17("I1_17"), v18("I1_18"), v19("I1_19"), v20("I1_20"), v23("I1_23"),
      v24("I1_24"), v25("I1_25"), v26("I1_26"), v27("I1_27"), v28("I1_28"), v29("I1_29"), v30("I1_30"),
      v31("I1_31"), v32("I1_32"), v33("I1_33"), v34("I1_34"), v37("I1_37"), v38("I1_38"), v39("I1_39"),
      v43("I1_43"), option("TIPOCR");
  Decimal largest;
  bool havePayer = false;
  for (const auto& row : w.data.tables[2]) {
    std::string_view k = kind.str(row);
    const bool dependant = owner.str(row) == "N";
    if (k == "J" || k == "D") {
      const bool dep = k == "D" || dependant;
      w.I13(dep ? 2 : 1) += v4.num(row);
      w.I13(dep ? 28 : 27) += v5.num(row);
      (dep ? r.NPREVDEP : r.NPREVTIT) += v6.num(row);
      if (v18.num(row) > Decimal()) {  // serious illness: the 13th salary is exempt too
        w.I3(7) += v18.num(row) + v7.num(row);
        w.I13(27) += v39.num(row);
        if (dep) r.dependantsExempt += v18.num(row) + v7.num(row);
      } else {
        w.I4(dep ? 6 : 1) += v7.num(row);
        if (dep) r.dependantsExclusive += v7.num(row);
      }
      if (!dep && (!havePayer || v4.num(row) > largest)) {
        largest = v4.num(row);
        havePayer = true;
        r.CGCPAGADOR = std::string(payer.str(row));
      }
      // Exempt and exclusive lines of every company income row.
      const std::pair<int, Decimal> exempt[] = {
          {1, v29.num(row)},  {3, v30.num(row)},  {5, v15.num(row)},  {6, v17.num(row) + v43.num(row)},
          {8, v37.num(row)},  {9, v16.num(row)},  {10, v23.num(row)}, {12, v31.num(row)},
          {13, v13.num(row)}, {14, v14.num(row)}, {15, v24.num(row)}, {17, v26.num(row)},
          {18, v27.num(row)}, {19, v28.num(row)}, {24, v9.num(row)}};
      for (auto& [line, value] : exempt) {
        w.I3(line) += value;
        if (dep) r.dependantsExempt += value;
      }
      const std::pair<int, Decimal> exclusive[] = {
          {4, v38.num(row)}, {8, v32.num(row)}, {9, v33.num(row)}, {10, v34.num(row)}};
      for (auto& [line, value] : exclusive) {
        w.I4(line) += value;
        if (dep) r.dependantsExclusive += value;
      }
      r.EXGSUSP += v19.num(row) - v20.num(row);
    } else if (k == "P") {
      if (leaoSources) (dependant ? r.CARNEDEPEN : r.CARNEINSS) += v4.num(row);
    } else if (k == "A") {
      if (option.str(row) != "N") {
        w.I13(dependant ? 6 : 5) += v4.num(row);
        w.I13(dependant ? 28 : 27) += v5.num(row);
        w.I13(10) += v6.num(row);
        w.I13(17) += v12.num(row);
        w.I3(6) += v17.num(row);
        if (dependant) r.dependantsExempt += v17.num(row);
      } else {
        Decimal net = v25.num(row) - v5.num(row) - v6.num(row) - v12.num(row);
        if (dependant) {
          w.I4(7) += net;
          r.dependantsExclusive += net;
        } else {
          w.I4(5) += max(net, Decimal());
        }
        w.I13(25) += v20.num(row);
        w.I13(34) += v5.num(row);
        (dependant ? r.rraWithheldDependants : r.rraWithheldTitular) += v5.num(row);
      }
      w.I3(24) += v9.num(row);
      if (dependant) r.dependantsExempt += v9.num(row);
    } else if (k == "V") {
      r.otherValues += v4.num(row);
    }
  }
}

}  // namespace tx::tax
