// SOMA_RUR: the monthly receipts and expenses of the activity in Brazil from its cash book.
#include "tx/rural/monthly_totals.h"

#include <string>

#include "tx/store/text.h"

namespace tx::rural {
namespace {

std::string monthName(int m, const char* kind) {
  return std::string("I3_") + (m < 10 ? "0" : "") + std::to_string(m) + kind;
}

}  // namespace

bool inBrazil(const Record& r) { return trimBlanks(r.str("ATV_BRASIL")) != "N"; }

const Record* activityRecord(const ReturnData& data, bool brazil) {
  for (const Record& r : data.records(15))
    if (inBrazil(r) == brazil) return &r;
  return nullptr;
}

Record* activityRecord(ReturnData& data, bool brazil) {
  auto it = data.tables.find(15);
  if (it == data.tables.end()) return nullptr;
  for (Record& r : it->second)
    if (inBrazil(r) == brazil) return &r;
  return nullptr;
}

bool lcdprMode(const ReturnData& data) {
  const Record* a = activityRecord(data, true);
  return a && a->num("TIPO_LANCA") == Decimal(2);
}

MonthlyTotals SOMA_RUR(const ReturnData& data) {
  const bool whole = lcdprMode(data);
  std::vector<Decimal> shares;  // the properties of Brazil, numbered from 1 in table order
  for (const Record& p : data.records(16))
    if (inBrazil(p)) shares.push_back(p.num("I2R_04"));
  MonthlyTotals t;
  for (const Record& e : data.records(19)) {
    if (!inBrazil(e)) continue;
    const Date d = e.date("DT_LC");
    if (d.empty()) continue;
    Decimal v = e.num("VALOR");
    const long long property = e.num("NROIMO").toInt();
    if (!whole && property >= 1 && property <= static_cast<long long>(shares.size()))
      v = (v * shares[size_t(property - 1)] / Decimal(100)).round(2);
    const std::string kind = trimBlanks(e.str("TIPOCR"));
    if (kind == "C") t.receipts[size_t(d.month() - 1)] += v;
    else if (kind == "D") t.expenses[size_t(d.month() - 1)] += v;
  }
  return t;
}

bool applyMonthlyTotals(ReturnData& data) {
  const MonthlyTotals t = SOMA_RUR(data);
  Record* a = activityRecord(data, true);
  if (!a) return false;
  for (int m = 1; m <= 12; ++m) {
    a->set(monthName(m, "OR"), t.receipts[size_t(m - 1)]);
    a->set(monthName(m, "OD"), t.expenses[size_t(m - 1)]);
  }
  return true;
}

}  // namespace tx::rural
