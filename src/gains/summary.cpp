// SOMA_NTRIB: all alienations recomputed and carried with the worksheets into the summary.
#include "tx/gains/summary.h"

#include <cctype>
#include <map>

#include "tx/gains/rules.h"
#include "tx/store/text.h"

namespace tx::gains {
namespace {

const Decimal kZero;
int intOf(const Record& r, const char* f) { return int(r.num(f).toInt()); }
bool yes(const Record& r, const char* f) { return trimBlanks(r.str(f)) == "S"; }
Decimal pos(Decimal v) { return max(v, kZero); }
std::string month2(const char* p, int m) { return p + std::string(m < 10 ? "0" : "") + std::to_string(m); }

bool isAlienation(const Record& r) {
  int k = intOf(r, "TIPO_BEM");
  return k == 1 || k == 2 || k == 3 || k == 5;
}

std::string upperTrim(std::string s) {
  return upperAscii(trimBlanks(s));
}

// The sale in dollars of a currency alienation; nullopt when neither the dollar value nor the
// rate is known.
std::optional<Decimal> dollarsOf(const Record& r) {
  if (r.num("VALALIUS") > kZero) return r.num("VALALIUS");
  if (r.num("DOLARVEN") > kZero) return (r.num("VAL_ALI") / r.num("DOLARVEN")).round(2);
  return std::nullopt;
}

}  // namespace

bool hasGainRecords(const ReturnData& data) { return !data.records(7).empty(); }

std::vector<AlienationOutcome> recomputeAlienations(ReturnData& data, int baseYear) {
  std::vector<AlienationOutcome> out;
  auto& recs = data.tables[7];
  auto& parcels = data.tables[8];
  // The year's dollar sales of each owner's currency, all its alienations together.
  std::map<std::string, std::optional<Decimal>> dollars;
  for (const Record& r : recs) {
    if (intOf(r, "TIPO_BEM") != 5) continue;
    const std::string key = trimBlanks(r.str("CPFALIEN")) + "|" + upperTrim(r.str("ESPC_BEM"));
    auto d = dollarsOf(r);
    auto it = dollars.find(key);
    if (it == dollars.end()) dollars[key] = d;
    else if (!it->second || !d) it->second = std::nullopt;
    else *it->second += *d;
  }
  for (Record& r : recs) {
    if (!isAlienation(r)) continue;
    AlienationOutcome o;
    o.record = &r;
    const int n = intOf(r, "BEM_NRO");
    for (Record& p : parcels)
      if (intOf(p, "BEM_NRO") == n && intOf(p, "RVAR_NRO") == 0) o.parcels.push_back(&p);
    GainContext ctx;
    ctx.baseYear = baseYear;
    if (intOf(r, "TIPO_BEM") == 5)
      ctx.currencyDollarsOfYear = dollars[trimBlanks(r.str("CPFALIEN")) + "|" + upperTrim(r.str("ESPC_BEM"))];
    o.steps = FCALGAN(r, o.parcels, ctx);
    out.push_back(std::move(o));
  }
  return out;
}

void GainTotals::Group::add(const Record& a) {
  taxPaid += a.num("IMPPAGO") + (intOf(a, "TIPO_BEM") == 3 ? a.num("VAL_PARTE") : kZero);
  exempt += a.num("VAL_NAOTRI");
  taxable += a.num("GAN_TRIV");
  totalTax += a.num("VAL_IMPOSV");
  Decimal ofYear = yes(a, "VEN_PRAZO") ? a.num("VAL_IMPOSP") : a.num("VAL_IMPOSV");
  taxOfYear += ofYear;
  taxable = pos(taxable - ofYear);
  deferred = pos(totalTax - taxOfYear);
}

GainTotals SOMA_NTRIB(const ReturnData& data, int baseYear) {
  GainTotals t;
  const GainRules& rules = gainRules();
  std::map<int, const Record*> byNumber;
  for (const Record& r : data.records(7))
    if (isAlienation(r)) byNumber[intOf(r, "BEM_NRO")] = &r;

  // Costs of the parcels and of the sales of shares and currency.
  for (const Record& p : data.records(8)) {
    if (intOf(p, "RVAR_NRO") != 0) continue;
    auto it = byNumber.find(intOf(p, "BEM_NRO"));
    if (it == byNumber.end()) continue;
    const Record& a = *it->second;
    int type = intOf(p, "TIPO_OPER");
    if (type == 1 || type == 2) continue;
    Decimal cost = type == 3 ? (p.num("MOV_ACAO") * p.num("CM_PONDER")).round(2) : p.num("VALOR_CUST");
    Date d = p.date("DATA_CUST");
    if (!d.empty() && d.year() == baseYear) {
      t.CUSTOANO += cost;
      continue;
    }
    if (trimBlanks(a.str("NATUOPER")).rfind("Permuta", 0) == 0) continue;
    if (!yes(a, "VEN_PRAZO")) t.CUSTOANT += cost;
    else t.CUSTOANT += cost / a.num("VAL_ALI") * a.num("VAL_RECOL");
  }
  for (const auto& [n, ap] : byNumber) {
    const Record& a = *ap;
    bool parcels = false;
    for (const Record& p : data.records(8))
      if (intOf(p, "BEM_NRO") == n && intOf(p, "RVAR_NRO") == 0 && intOf(p, "TIPO_OPER") != 1 &&
          intOf(p, "TIPO_OPER") != 2)
        parcels = true;
    if (parcels) continue;
    if (trimBlanks(a.str("NATUOPER")).rfind("Permuta", 0) == 0) continue;
    Date adq = a.date("DATA_ADQ");
    if (!adq.empty() && adq.year() == baseYear) {
      t.CUSTOANO += a.num("CUS_ATUAL");
      continue;
    }
    if (!yes(a, "VEN_PRAZO")) t.CUSTOANT += a.num("CUS_ATUAL");
    else if (yes(a, "FOIDIFE")) t.CUSTOANT += a.num("VAL_RECOL");
    else t.CUSTOANT += (a.num("VAL_RECOL") / a.num("VAL_ALI") * a.num("CUS_ATUAL")).round(2);
  }
  for (const auto& [n, ap] : byNumber) {
    const Record& a = *ap;
    if (intOf(a, "TIPO_BEM") == 1 && trimBlanks(a.str("NATUOPER")).rfind("Permuta", 0) == 0 &&
        !a.date("DATA_ALI").empty() && a.date("DATA_ALI").year() == baseYear)
      t.CUSTOANT -= a.num("CUS_ATUAL");
  }

  t.variable = CALC_GRV(data);
  t.I13_48 += t.variable.I13_48;

  for (const auto& [n, ap] : byNumber) {
    const Record& a = *ap;
    const Kind kind = Kind(intOf(a, "TIPO_BEM"));
    const bool out = kind == Kind::Movable && abroad(a);
    const bool shares1 = kind == Kind::Shares && intOf(a, "TIPOPART") == 1;
    const Decimal value = a.num("VAL_ALI"), exempt = a.num("VAL_NAOTRI");
    if ((shares1 || out) && yes(a, "VEN_PRAZO"))
      for (int m = 1; m <= 12; ++m) t.I13_48 += a.num(month2("IMP_LEI", m));
    const bool small = smallValueApplies(a);
    switch (kind) {
      case Kind::Property:
        if (small) t.I3_04GCPVC += exempt;
        else if (singlePropertyApplies(a)) t.I3_04UNICC += exempt;
        else t.I3_04REDUC += pos(exempt);
        break;
      case Kind::Movable:
      case Kind::Shares:
        if (small) (out ? t.I3_04EXTRC : t.I3_04GCPVC) += exempt;
        break;
      case Kind::Currency:
        t.I3_04EXTRC += pos(exempt);  // within the year's US$ 5,000
        break;
      default:
        break;
    }
    t.ENTRADGP += a.num("VAL_RECOL");
    const Decimal gain = a.num("GAN_TRIV"), paid = a.num("IMPPAGO");
    if (!yes(a, "VENDAANT")) {
      t.VALFUTUR += pos(value - a.num("VAL_RECOL"));
      t.ISENTNAO += exempt + gain - paid;
      if (kind == Kind::Currency) {
        t.I4_12 += pos(gain - paid);
        t.I13_46 += a.num("IMP_PAGEX");
      } else if (out) {
        t.I4_11 += pos(gain - (paid + a.num("IMP_PAGEX")));
        t.I13_46 += a.num("IMP_PAGEX");
      } else if (shares1) {
        t.I4_02 += pos(gain - (paid + a.num("LEI_11083")));
        t.I13_46 += a.num("LEI_11083");
      } else {
        t.I4_02 += pos(gain - paid);
      }
    } else if (!yes(a, "FOIDIFE")) {
      t.VALFUTUR += a.num("VAL_DIFE") - a.num("VAL_RECOL");
    }
    t.I13_46 += paid;
    if (a.num("VAL_CORR") > kZero) {
      Decimal b;
      if (yes(a, "VEN_PRAZO"))
        for (int m = 1; m <= 12; ++m) b += a.num(month2("VAL_COR", m));
      else b = a.num("VAL_CORR") - a.num("CORR_ANTE");
      if (out) b = (b * a.num("DOLARVEN")).round(2);
      t.TOTCORRET += b;
    }

    // Consolidation by group; each group keeps its own deferred tax.
    if (kind == Kind::Currency) {
      t.currencyGain += a.num("VAL_TRIBU");
      t.currencyTax += a.num("VAL_IMPOSV");
      continue;
    }
    (out ? t.abroad : t.brazil).add(a);
  }
  (void)rules;
  return t;
}

}  // namespace tx::gains
