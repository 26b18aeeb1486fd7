// Number and value of the quotas, and the single-quota automatic-debit rule.
#include "tx/tax/quotas.h"

#include "chain.h"
#include "tx/tax/progressive.h"

namespace tx::tax {

int maxQuotas(const Edition& e, Decimal toPay) {
  long long n = (toPay / e.minimumQuota).toInt();
  if (n > e.maxQuotas) n = e.maxQuotas;
  return n < 1 ? 1 : int(n);
}

QuotaChoice FQTD_QUOTA(const Edition& e, Decimal toPay, int chosen, bool finalWithDate) {
  QuotaChoice q;
  if (toPay <= Decimal()) return q;
  int n = maxQuotas(e, toPay);
  q.count = chosen < 1 || chosen > n ? n : chosen;
  if (finalWithDate && q.count > 1) {
    q.message = {" ATENÇÃO! Não é permitido o", "parcelamento em declaração final"};
    q.count = 1;
  }
  q.value = trunc2(toPay / Decimal(q.count));
  return q;
}

bool VE_QUOT(Decimal toPay, bool final, bool departure) { return toPay > Decimal() && !final && !departure; }

DebitDecision VEJA_UMA_QUOTA(const Edition& e, const std::string& debit, int quotas, Date today, Date delivered) {
  DebitDecision d{debit, {}};
  if (quotas != 1 || debit != "S" || today <= e.lastSingleQuotaDebit) return d;
  if (!delivered.empty() && delivered <= e.lastSingleQuotaDebit) return d;
  d.debit.assign(1, 'N');
  d.message = {"Não é permitido débito automático com uma quota após " + e.lastSingleQuotaDebit.shown()};
  return d;
}

void quotas(Work& w) {
  CalcResult& r = w.r;
  const Decimal toPay = w.I13(36);
  if (toPay <= Decimal()) {
    r.QTD_QUOTA = 0;
    w.I13(37) = Decimal();
    r.DEBITAUT.clear();
    return;
  }
  const bool finalWithDate = w.final && (!w.date("DATAPARTI").empty() || !w.date("DATALAVRA").empty());
  QuotaChoice q = FQTD_QUOTA(w.e, toPay, int(w.num("QTD_QUOTA").toInt()), finalWithDate);
  if (!q.message.empty()) w.note(Notice::FinalSingleQuota, q.message);
  r.QTD_QUOTA = q.count;
  w.I13(37) = q.value;
  DebitDecision d = VEJA_UMA_QUOTA(w.e, w.str("DEBITAUT"), q.count, w.today, w.date("DENTREGA"));
  if (!d.message.empty()) w.note(Notice::SingleQuotaDebit, d.message);
  r.DEBITAUT = d.debit;
}

}  // namespace tx::tax
