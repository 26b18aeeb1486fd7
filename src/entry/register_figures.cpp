// The register list's footer and the corrected tax or refund.
#include "tx/entry/register_figures.h"

#include <cstdio>

namespace tx::entry {

RegisterFooter registerFooter(const std::vector<RegisterRow>& rows) {
  RegisterFooter f;
  for (const auto& r : rows) {
    ++f.total;
    f.delivered += r.delivered;
    f.rural += r.rural;
    f.simple += r.USAPADRAO == "S";
    f.complete += r.USAPADRAO == "N";
  }
  int both = f.simple + f.complete;
  if (both > 0) {
    f.pctSimple = (Decimal(f.simple) * Decimal(100) / Decimal(both)).round(2);
    f.pctComplete = (Decimal(f.complete) * Decimal(100) / Decimal(both)).round(2);
  }
  return f;
}

std::string RegisterFooter::text() const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%4d Decla. %d Entregues %6s%% Simples %6s%% Compl  %d %d %d simp. %d comp.", total,
                delivered, pctSimple.toString(2).c_str(), pctComplete.toString(2).c_str(), delivered, rural, simple,
                complete);
  return buf;
}

Correction correctedAmount(Decimal IMPPGRE, int QTD_QUOTA, Decimal selicPercent) {
  Correction c;
  Decimal base;
  if (IMPPGRE < Decimal()) {
    c.RESTITU = -IMPPGRE;
    base = c.RESTITU;
  } else {
    c.IMPOSTO = (IMPPGRE / Decimal(QTD_QUOTA > 0 ? QTD_QUOTA : 1)).round(2);
    base = c.IMPOSTO;
  }
  c.CORRIGI = (base + base * selicPercent / Decimal(100)).round(2);
  return c;
}

std::string masked(const std::string& clear) { return clear.empty() ? std::string() : std::string(8, '*'); }

}  // namespace tx::entry
