// Asset and debt totals (FI7_T, FI8_T) and the variation of wealth (FI10_1).
#include "chain.h"

namespace tx::tax {

void FI7_T(Work& w) {
  Field before("I7_3"), after("I7_4");
  Decimal a, b;
  for (const auto& row : w.data.tables[4]) {
    a += before.num(row);
    b += after.num(row);
  }
  w.I13(39) = a;
  w.I13(40) = b;
}

void FI8_T(Work& w) {
  Field before("I8_3"), after("I8_4"), paid("I8_7");
  Decimal a, b, p;
  for (const auto& row : w.data.tables[5]) {
    a += before.num(row);
    b += after.num(row);
    p += paid.num(row);
  }
  w.I13(41) = a;
  w.I13(42) = b;
  w.I13(51) = p;
}

void FI10_1(Work& w) {
  CalcResult& r = w.r;
  const Decimal BA = w.I13(39), BB = w.I13(40), DA = w.I13(41), DB = w.I13(42);
  r.I10_1 = max((BB + DA) - (BA + DB), Decimal());
  const Decimal dB = BB - BA, dD = DB - DA;
  const Decimal zero;
  if (dB >= zero && dD >= zero) {
    r.EMPREST = max(dD - dB, zero);
    r.I10_2 = zero;
  } else if (dB < zero && dD >= zero) {
    r.EMPREST = dD;
    r.I10_2 = -dB;
  } else if (dB < zero && dD < zero) {
    r.EMPREST = zero;
    r.I10_2 = max(-dB + dD, zero);
  } else {
    r.EMPREST = r.I10_2 = zero;
  }
}

}  // namespace tx::tax
