// Cash consistency of the return (VE_SALDO): sources against uses, and the alert.
#include "chain.h"
#include "tx/tax/balance_detail.h"
#include "tx/tax/progressive.h"

namespace tx::tax {

void VE_SALDO(Work& w) {
  CalcResult& r = w.r;
  const Decimal zero;
  Decimal receita = w.num("I9_3") + r.I10_2 + r.EMPREST + r.EMPRUR + w.num("OUTREC") + r.gains.ENTRADGP -
                    r.gains.ISENTNAO + r.EXGSUSP + w.I13(8) + w.I13(44) + w.I13(45) - w.I4(3) + r.gains.LUCRRVA +
                    w.I13(34);
  if (w.str("SOMAG") != "N") receita += r.gains.VALFUTUR;
  Decimal despesa = w.num("IMPOANTER") + w.I13(35) + w.I13(46) + w.I13(47) + w.I13(48) + r.I10_1 + r.AMORUR +
                    r.gains.PREJRVA + w.num("PREJVEN1") + r.PREJRUR + w.num("DESPNAO") + w.num("OUTRDES") +
                    r.gains.CUSTOANO + r.gains.CUSTOANT;
  despesa += cashDeductions(r, w.complete, w.str("SO_SIMPLES"));
  r.RECEITA = receita;
  r.DESPESA = despesa;
  r.SALDO = max(receita - despesa, *Decimal::parse("-99999999.99"));
  Decimal index = receita.isZero() ? zero : round2(r.SALDO / receita * Decimal(100));
  r.INDGAS = min(max(index, *Decimal::parse("-99.99")), Decimal(999));

  const Decimal alert = cashAlert(w.imp01, w.e);
  r.cashProblem = r.SALDO <= zero || r.INDGAS < alert;
  if (r.cashProblem) {
    if (w.complete) w.note(Notice::CashProblem, {"PROBLEMA NO CAIXA!"});
    else w.note(Notice::CashProblem, {"  ATENÇAO!!  ", " PROBLEMAS   ", "  NO CAIXA   "});
  }
}

}  // namespace tx::tax
