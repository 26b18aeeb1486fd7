// Result of the rural activity in Brazil and abroad (CALC2, CALC_PREJU): I13_07, I3_11.
#include "chain.h"
#include <cstdio>
#include "tx/tax/progressive.h"

namespace tx::tax {

void CALC2(Work& w) {
  CalcResult& r = w.r;
  w.I13(7) = w.I3(11) = r.PREJRUR = r.AMORUR = r.EMPRUR = Decimal();
  r.rural.clear();
  if (w.str("TEMRURAL") != "S") return;  // without rural activity every total is 0

  Field brazilFlag("ATV_BRASIL"), opt("OPT_20"), optAbroad("OPT_20E");
  Field f01("I4R_01"), f02("I4R_02"), f03("I4R_03"), f04("I4R_04"), f05("I4R_05"), f06("I4R_06"), f07("I4R_07"),
      f08("I5_08"), f09("I5_09"), f10("I5_10"), f610("I6_10");
  static const std::vector<std::string> revenueNames = [] {
    std::vector<std::string> v;
    for (int m = 1; m <= 12; ++m) v.push_back("I3_" + monthField("", m) + "OR");
    return v;
  }();
  static const std::vector<std::string> expenseNames = [] {
    std::vector<std::string> v;
    for (int m = 1; m <= 12; ++m) v.push_back("I3_" + monthField("", m) + "OD");
    return v;
  }();
  std::vector<Field> revenue, expenses;
  for (int m = 0; m < 12; ++m) {
    revenue.emplace_back(revenueNames[m]);
    expenses.emplace_back(expenseNames[m]);
  }
  Decimal losses, advances;
  for (auto& rec : w.data.tables[15]) {
    RuralActivityResult a;
    a.brazil = brazilFlag.str(rec) == "S";
    if (a.brazil) {
      for (int m = 0; m < 12; ++m) {
        a.I4R_01 += revenue[m].num(rec);
        a.I4R_02 += expenses[m].num(rec);
      }
      a.I4R_03 = a.I4R_01 - a.I4R_02;
    } else {
      // Abroad the expenses line holds the result in dollars.
      a.I4R_01 = f01.num(rec);
      a.I4R_02 = f02.num(rec);
      a.I4R_03 = round2(a.I4R_02 * w.params.dollarRate);
    }
    a.I4R_04 = f04.num(rec);
    a.I4R_06 = trunc2(a.I4R_01 * w.e.simplifiedRate);
    const bool option20 = (a.brazil ? opt.str(rec) : optAbroad.str(rec)) == "S";
    if (option20) {
      a.I4R_07 = a.I4R_06;
      a.I4R_05 = a.I5_08 = Decimal();
      a.lossOfYear = a.I4R_03 < Decimal() ? -a.I4R_03 : Decimal();
    } else {
      if (a.I4R_03 < a.I4R_04) {
        a.I5_08 = a.I4R_04 - a.I4R_03;
        a.I4R_05 = max(a.I4R_04 - a.I5_08, Decimal());
      } else {
        a.I5_08 = Decimal();
        a.I4R_05 = a.I4R_04;
      }
      a.I4R_07 = max(a.I4R_03 - a.I4R_05, Decimal());
      a.lossOfYear = max(a.I5_08 - a.I4R_04, Decimal());
    }
    const Decimal i509 = f09.num(rec), i510 = f10.num(rec);
    a.I6_10 = max(a.I4R_03 + i509 - (i510 + a.I4R_07), Decimal());
    for (auto [f, v] : {std::pair{&f01, a.I4R_01}, {&f02, a.I4R_02}, {&f03, a.I4R_03}, {&f05, a.I4R_05},
                        {&f06, a.I4R_06}, {&f07, a.I4R_07}, {&f08, a.I5_08}, {&f610, a.I6_10}})
      f->set(rec, v);
    w.I13(7) += a.I4R_07;
    w.I3(11) += a.I6_10;
    losses += a.lossOfYear;
    advances += i509;
    r.rural.push_back(a);
  }
  r.PREJRUR = max(losses - advances, Decimal());

  // Debts of the activity: a fall is amortisation, a rise new loans.
  Field start("I9R_2"), end("I9R_3");
  Decimal a, b;
  for (const auto& row : w.data.tables[18]) {
    a += start.num(row);
    b += end.num(row);
  }
  if (b < a) r.AMORUR = a - b;
  else r.EMPRUR = b - a;
}

}  // namespace tx::tax
