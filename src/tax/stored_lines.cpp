// Summary lines that other parts of the return fill: capital gains and variable income (from
// the capital-gain table), and the lines typed on the tax screen.
#include "chain.h"
#include "tx/gains/summary.h"

namespace tx::tax {

namespace {

// SOMA_NTRIB and CALC_GRV over the capital-gain table: every alienation recomputed, its totals
// and the worksheets' carried into the summary.
void gainLines(Work& w) {
  CalcResult::GainLines& g = w.r.gains;
  if (!gains::hasGainRecords(w.data)) {
    // A return without capital-gain records keeps what its totals record holds (a return read
    // from the official program's files).
    g.I3_04GCPVC = w.num("I3_04GCPVC");
    g.I3_04UNICC = w.num("I3_04UNICC");
    g.I3_04REDUC = w.num("I3_04REDUC");
    g.I3_04EXTRC = w.num("I3_04EXTRC");
    g.LUCRRVA = w.num("LUCRRVA");
    g.PREJRVA = w.num("PREJRVA");
    g.ENTRADGP = w.num("ENTRADGP");
    g.ISENTNAO = w.num("ISENTNAO");
    g.VALFUTUR = w.num("VALFUTUR");
    g.CUSTOANO = w.num("CUSTOANO");
    g.CUSTOANT = w.num("CUSTOANT");
    g.TOTCORRET = w.num("TOTCORRET");
    w.I3(20) = w.num("I3_20");
    w.I4(2) = w.num("I4_02");
    w.I4(3) = w.num("I4_03");
    w.I4(11) = w.num("I4_11");
    w.I4(12) = w.num("I4_12");
    w.I13(46) = w.num("I13_46");
    w.I13(47) = w.num("I13_47");
    w.I13(48) = w.num("I13_48");
    return;
  }
  gains::recomputeAlienations(w.data, w.e.baseYear);
  gains::GainTotals t = gains::SOMA_NTRIB(w.data, w.e.baseYear);
  g.computed = true;
  g.I3_04GCPVC = t.I3_04GCPVC;
  g.I3_04UNICC = t.I3_04UNICC;
  g.I3_04REDUC = t.I3_04REDUC;
  g.I3_04EXTRC = t.I3_04EXTRC;
  g.LUCRRVA = t.variable.LUCRRVA;
  g.PREJRVA = t.variable.PREJRVA;
  g.ENTRADGP = t.ENTRADGP;
  g.ISENTNAO = t.ISENTNAO;
  g.VALFUTUR = t.VALFUTUR;
  g.CUSTOANO = t.CUSTOANO;
  g.CUSTOANT = t.CUSTOANT;
  g.TOTCORRET = t.TOTCORRET;
  w.I3(20) = t.variable.I3_20;
  w.I4(2) = t.I4_02;
  w.I4(3) = t.variable.I4_03;
  w.I4(11) = t.I4_11;
  w.I4(12) = t.I4_12;
  w.I13(46) = t.I13_46;
  w.I13(47) = t.variable.I13_47;
  w.I13(48) = t.I13_48;
}

}  // namespace

void storedLines(Work& w) {
  gainLines(w);
  const CalcResult::GainLines& g = w.r.gains;
  // The typed parts of exempt line 04 and the parts the capital gains carry.
  w.I3(4) = w.num("I3_04GCPV") + w.num("I3_04UNIC") + w.num("I3_04REDU") + w.num("I3_04EXTR") + g.I3_04GCPVC +
            g.I3_04UNICC + g.I3_04REDUC + g.I3_04EXTRC;
  w.I3(2) = w.num("I3_02");
  w.I3(16) = w.num("I3_16");
  w.I3(21) = w.num("I3_21");
  w.I3(22) = w.num("I3_22");
  w.I3(23) = w.num("I3_23");
  // I13_24 is never computed in this edition: it keeps its stored value.
  w.I13(24) = w.num("I13_24");
  w.I13(31) = w.num("I13_31");
  w.I13(33) = w.num("I13_33");
  w.I13(43) = w.num("I13_43");
}

}  // namespace tx::tax
