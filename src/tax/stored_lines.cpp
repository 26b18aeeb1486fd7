// Summary lines that other parts of the return fill (capital gains, variable income, typed).
#include "chain.h"

namespace tx::tax {

void storedLines(Work& w) {
  // Typed on the tax screen, or left by the capital-gain and variable-income computations.
  w.I3(2) = w.num("I3_02");
  w.I3(4) = w.num("I3_04GCPV") + w.num("I3_04UNIC") + w.num("I3_04REDU") + w.num("I3_04EXTR") +
            w.num("I3_04GCPVC") + w.num("I3_04UNICC") + w.num("I3_04REDUC") + w.num("I3_04EXTRC");
  w.I3(16) = w.num("I3_16");
  for (int n : {20, 21, 22, 23}) w.I3(n) = w.num(("I3_" + std::to_string(n)).c_str());
  w.I4(2) = w.num("I4_02");
  w.I4(3) = w.num("I4_03");
  w.I4(11) = w.num("I4_11");
  w.I4(12) = w.num("I4_12");
  // I13_24 is never computed in this edition: it keeps its stored value.
  for (int n : {24, 31, 33, 46, 47, 48}) w.I13(n) = w.num(("I13_" + std::to_string(n)).c_str());
  w.I13(43) = w.num("I13_43");
}

}  // namespace tx::tax
