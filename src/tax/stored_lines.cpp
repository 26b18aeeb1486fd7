// Summary lines that other parts of the return fill (capital gains, variable income, typed).
#include "chain.h"

namespace tx::tax {

void storedLines(Work& w) {
  // Typed on the tax screen, or left by the capital-gain and variable-income computations.
  w.I3(2) = w.num("I3_02");
  w.I3(4) = w.num("I3_04GCPV") + w.num("I3_04UNIC") + w.num("I3_04REDU") + w.num("I3_04EXTR") +
            w.num("I3_04GCPVC") + w.num("I3_04UNICC") + w.num("I3_04REDUC") + w.num("I3_04EXTRC");
  w.I3(16) = w.num("I3_16");
  w.I3(20) = w.num("I3_20");
  w.I3(21) = w.num("I3_21");
  w.I3(22) = w.num("I3_22");
  w.I3(23) = w.num("I3_23");
  w.I4(2) = w.num("I4_02");
  w.I4(3) = w.num("I4_03");
  w.I4(11) = w.num("I4_11");
  w.I4(12) = w.num("I4_12");
  // I13_24 is never computed in this edition: it keeps its stored value.
  w.I13(24) = w.num("I13_24");
  w.I13(31) = w.num("I13_31");
  w.I13(33) = w.num("I13_33");
  w.I13(46) = w.num("I13_46");
  w.I13(47) = w.num("I13_47");
  w.I13(48) = w.num("I13_48");
  w.I13(43) = w.num("I13_43");
}

}  // namespace tx::tax
