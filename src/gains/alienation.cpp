// The computation of one alienation of the capital-gain table: property (Law 7.713 reductions,
// factors FR1 and FR2, exemptions), movables in Brazil and abroad, shares and quotas and foreign
// currency in cash (moving weighted average cost), and the months of an instalment sale.
#include "tx/gains/alienation.h"

#include <string>

#include "tx/gains/brackets.h"
#include "tx/gains/rules.h"
#include "tx/store/text.h"

namespace tx::gains {
namespace {

const Decimal kZero;
const Decimal k100(100);

Decimal cut2(Decimal v) { return DESPREZA(v, 15); }
Decimal pos(Decimal v) { return max(v, kZero); }
bool yes(const Record& r, const char* f) { return trimBlanks(r.str(f)) == "S"; }
int intOf(const Record& r, const char* f) { return int(r.num(f).toInt()); }

std::string month2(int m) { return (m < 10 ? "0" : "") + std::to_string(m); }
std::string fieldOf(const char* prefix, int m) { return prefix + month2(m); }

// Months between a and b as the rule counts them, a taken from 01/01/1996 at the earliest.
int monthsBetween(Date a, Date b) {
  if (a < gainRules().factorsCountFrom) a = gainRules().factorsCountFrom;
  int years = b.year() - a.year();
  return 12 * (years > 0 ? years : 0) + (b.month() - a.month()) + 1;
}

// 1 - 1 / rate^months, worked in 18 decimals and cut to `decimals` (the rule's cut: rounded at
// decimals + 2, then the last two dropped). Negative for a negative count.
Decimal factor(Decimal rate, int months, int decimals) {
  using I = __int128;
  const I one = I(1000000000000000000LL);  // 10^18
  I rateUnits = rate.units() / 10000;      // rate in 10^-4 (1.0060 -> 10060)
  I x = one;
  int n = months < 0 ? -months : months;
  for (int i = 0; i < n; ++i) x = x * rateUnits / 10000;
  I inv = months < 0 ? x : (one * one) / x;  // 1/rate^n, or rate^n for a date after the sale
  I f = one - inv;                           // 18 decimals
  // Round at decimals + 2, then drop two places; Decimal holds 8.
  I step = 1;
  for (int i = 0; i < 18 - (decimals + 2); ++i) step *= 10;
  I q = f / step, r = f % step;
  if (r * 2 >= step) ++q;
  else if (r * 2 <= -step) --q;
  q /= 100;
  for (int i = decimals; i < 8; ++i) q *= 10;
  return Decimal::fromUnits(q);
}

struct Parcel {
  Record* rec = nullptr;  // nullptr: the alienation's own cost and date
  Decimal cost;
  Date date;
};

// The Law 7.713 share of the result, the factors and the parcels' amounts.
void propertyReductions(Record& a, const std::vector<Record*>& parcels, GainSteps& s) {
  const bool out = abroad(a);
  const Date sale = a.date("DATA_ALI");
  std::vector<Parcel> list;
  if (yes(a, "PARCOMPRA"))
    for (Record* p : parcels)
      if (intOf(*p, "TIPO_OPER") == 0) list.push_back({p, p->num("VALOR_CUST"), p->date("DATA_CUST")});
  const bool withParcels = !list.empty();
  if (!withParcels) {
    list.push_back({nullptr, a.num("CUS_ATUAL"), a.date("DATA_ADQ")});
    for (Record* p : parcels)
      if (intOf(*p, "TIPO_OPER") == 0) { list.front().rec = p; break; }
  }
  Decimal total;
  for (const Parcel& p : list) total += p.cost;
  if (withParcels) a.set("CUS_ATUAL", total);

  // Result I; an exchange with a return payment apportions the cost.
  const Decimal value = a.num("VAL_ALI"), brokerage = a.num("VAL_CORR"), cost = a.num("CUS_ATUAL");
  if (intOf(a, "CODNATUR") == 11) {
    Decimal net = value - brokerage;
    s.returnCost = (cost * (net / (cost + net))).round(2);
    s.resultI = pos(net - s.returnCost);
  } else {
    s.resultI = pos(value - (cost + brokerage));
  }

  Decimal reduction, f1Sum, f2Sum, singleFr1, singleFr2;
  for (const Parcel& p : list) {
    Decimal share = withParcels ? (p.cost / total * k100).truncate(6) : k100;
    int pct = FPER_RED(p.date, out);
    Factors f = CALC_RED(p.date, sale, out);
    if (f.afterSale) s.warnings.push_back("Data invalida. Posterior ao mes da venda");
    if (!p.date.empty() && !sale.empty()) {
      if (!a.date("DATA_ADQ").empty() && p.date < a.date("DATA_ADQ") && withParcels)
        s.warnings.push_back("Atenção " + p.date.shown() + "é menor que a data de aquisição!");
      if (p.date > sale)
        s.warnings.push_back("Atenção " + p.date.shown() + " é maior que a data da venda!");
    }
    Decimal parcelReduction = pct > 0 ? cut2(share / k100 * s.resultI * Decimal(pct) / k100) : kZero;
    Decimal r2 = pos(share / k100 * s.resultI);
    Decimal keep = Decimal(100 - pct) / k100;
    Decimal a1 = cut2(cut2(r2 * f.fr1) * keep);
    Decimal a2 = cut2(cut2((r2 - cut2(r2 * f.fr1)) * f.fr2) * keep);
    reduction += parcelReduction;
    f1Sum += a1;
    f2Sum += a2;
    singleFr1 = f.fr1;
    singleFr2 = f.fr2;
    if (p.rec) {
      Record& r = *p.rec;
      r.set("PER_CUST", withParcels ? share : k100);
      r.set("PER_RED", Decimal(pct));
      r.set("PER_RED1", f.fr1);
      r.set("PER_RED2", f.fr2);
      r.set("VALOR_REDU", parcelReduction);
      r.set("CUST_UNI", r2.round(2));
      r.set("RESUL_2", a1);
      r.set("RESUL_3", a2);
    }
  }
  s.gain2 = s.resultI - reduction;
  s.gain3 = s.gain2 - f1Sum;
  Decimal fr1 = singleFr1, fr2 = singleFr2;
  if (withParcels) {
    fr1 = (f1Sum / s.gain2).truncate(8);
    fr2 = (f2Sum / s.gain3).truncate(8);
  }
  f2Sum = cut2(s.gain3 * fr2);
  s.gain4 = s.gain3 - f2Sum;
  a.set("REDUCAO", reduction);
  a.set("FATOR1", f1Sum);
  a.set("FATOR2", f2Sum);
  a.set("FR1", fr1);
  a.set("FR2", fr2);
}

// Moving weighted average over the operations of shares or currency: purchases raise the stock
// and its cost, a sale takes current average x quantity out of both. Returns the cost of the
// quantities sold; the date of the last sale becomes the alienation date.
Decimal averageCost(Record& a, const std::vector<Record*>& ops, GainSteps& s, const char* what) {
  Decimal stock, stockCost, average, soldCost;
  Date lastSale;
  bool warned = false;
  for (Record* op : ops) {
    int type = intOf(*op, "TIPO_OPER");
    Decimal qty = op->num("MOV_ACAO");
    if (type == 3) {
      if (qty > stock && !warned) {
        s.warnings.push_back(std::string("Atenção! Venda maior que a quantidade de ") + what + " existentes.");
        warned = true;
      }
      Decimal cost = (qty * average).round(2);
      soldCost += cost;
      stock = pos(stock - qty);
      stockCost = stock.isZero() ? kZero : pos(stockCost - cost);
      if (!op->date("DATA_CUST").empty()) lastSale = op->date("DATA_CUST");
    } else {
      stock += qty;
      stockCost += op->num("VALOR_CUST");
      average = (stockCost / stock).truncate(6);
    }
    op->set("SALDO_ACAO", stock);
    op->set("CMED_COEF", stockCost.round(4));
    op->set("CM_PONDER", average);
  }
  if (!lastSale.empty()) a.set("DATA_ALI", lastSale);
  return soldCost;
}

void movableAbroad(Record& a, GainSteps& s) {
  const Decimal br = a.num("AQUI_BR"), us = a.num("AQUI_US");
  const Decimal buyRate = a.num("DOLARAQU"), sellRate = a.num("DOLARVEN");
  const OriginSplit split = originSplit(a);
  const Decimal cporbr = split.national, cporus = split.foreign;
  Decimal net = a.num("VALALIUS") - a.num("VAL_CORR");
  Decimal alieBr = net * cporbr / k100, alieUs = net * cporus / k100;
  Decimal gcapUs = cut2(pos(alieUs - us) * sellRate);
  Decimal saleBr = cut2(alieBr * sellRate), costBr = cut2(br * buyRate);
  Decimal gcapBr = pos(saleBr - costBr);
  a.set("ALIE_BR", alieBr.round(2));
  a.set("ALIE_US", alieUs.round(2));
  a.set("GCAP_US", gcapUs);
  a.set("GCAP_BR", gcapBr);
  a.set("CUS_ATUAL", costBr + (us * buyRate).round(2));
  if (trimBlanks(a.str("CODEXTE")).empty()) a.set("IMP_PAGEX", kZero);
  s.resultI = gcapUs + gcapBr;
}

}  // namespace

int FPER_RED(Date date, bool out) {
  const GainRules& r = gainRules();
  if (out || date.empty()) return 0;
  int y = date.year();
  if (y > r.reductionLastYear) return 0;
  if (y <= r.reductionFullYear) return 100;
  return (r.reductionLastYear + 1 - y) * 5;
}

Factors CALC_RED(Date acquired, Date sale, bool out) {
  const GainRules& r = gainRules();
  Factors f;
  if (out || acquired.empty() || sale.empty()) return f;
  if (sale < r.fr1From) {
    f.fr2 = factor(r.fr2Monthly, monthsBetween(acquired, sale), 6);
  } else if (sale <= r.fr1Until) {
    f.fr1 = factor(r.fr1Monthly, monthsBetween(acquired, sale), 6);
  } else if (acquired.year() > 2005) {
    f.fr2 = factor(r.fr2Monthly, monthsBetween(acquired, sale), 8);
  } else {
    f.fr1 = factor(r.fr1Monthly, monthsBetween(acquired, r.fr1Until), 8);
    f.fr2 = factor(r.fr2Monthly, monthsBetween(*Date::ymd(2005, 12, 1), sale), 8);
  }
  if (f.fr1.isNegative() || f.fr2.isNegative()) f = Factors{kZero, kZero, true};
  return f;
}

OriginSplit originSplit(const Record& a) {
  const Decimal br = a.num("AQUI_BR"), us = a.num("AQUI_US");
  if ((br + us).isZero()) return {};
  const Decimal national = (br / (br + us) * k100).round(9);
  return {national, k100 - national};
}

bool abroad(const Record& a) { return trimBlanks(a.str("BEMBRASIL")) == "N"; }

bool inInstalments(const Record& a) { return yes(a, "VEN_PRAZO") || yes(a, "VENDAANT"); }

Decimal smallValueLimit(const Record& a) {
  const GainRules& r = gainRules();
  return intOf(a, "TIPO_BEM") == 3 && intOf(a, "TIPOPART") == 1 ? r.smallValueShares : r.smallValue;
}

bool smallValueApplies(const Record& a) {
  if (!yes(a, "PEQ_VALOR")) return false;
  Kind k = Kind(intOf(a, "TIPO_BEM"));
  if (k == Kind::Currency || k == Kind::Worksheet) return false;
  Decimal compared = a.num("VAL_ALI");
  if (k == Kind::Movable && abroad(a)) {
    if (intOf(a, "CODNATUR") == 13) return false;  // credit of interest
    Decimal rate = a.num("DOLARVEN");
    compared = cut2(a.num("VALALIUS") * rate) - cut2(a.num("VAL_CORR") * rate);
  }
  return compared <= smallValueLimit(a);
}

bool singlePropertyApplies(const Record& a) {
  if (Kind(intOf(a, "TIPO_BEM")) != Kind::Property || smallValueApplies(a)) return false;
  Decimal v = a.num("VAL_ALI");
  return yes(a, "UNIC_IMOV") && trimBlanks(a.str("USU_440")) == "N" && v > gainRules().smallValue &&
         v <= gainRules().singlePropertyLimit;
}

GainSteps FCALGAN(Record& a, const std::vector<Record*>& parcels, const GainContext& ctx) {
  GainSteps s;
  const Kind kind = Kind(intOf(a, "TIPO_BEM"));
  const Decimal value = a.num("VAL_ALI");
  // Flags the limits do not allow.
  if (yes(a, "PEQ_VALOR") && !smallValueApplies(a)) {
    a.set("PEQ_VALOR", std::string("N"));
    s.warnings.push_back("O valor da alienação é superior ao limite de pequeno valor: a isenção não se aplica");
  }
  if (kind == Kind::Property && yes(a, "UNIC_IMOV") && value > gainRules().singlePropertyLimit)
    a.set("USU_440", std::string("S"));
  const bool small = smallValueApplies(a), single = singlePropertyApplies(a);
  if (small || single || trimBlanks(a.str("USA_ART31")) == "N" || abroad(a)) {
    a.set("VAL_PARTE", kZero);
    a.set("PERART31", kZero);
  } else if (a.num("PERART31").isZero() && a.num("VAL_PARTE") > kZero && value > kZero) {
    a.set("PERART31", min(a.num("VAL_PARTE") / value * k100, k100).round(6));
  }

  Decimal exempt;
  bool fund = false;
  switch (kind) {
    case Kind::Property: {
      propertyReductions(a, parcels, s);
      Decimal legal = a.num("REDUCAO") + a.num("FATOR1") + a.num("FATOR2");
      const Decimal art31 = a.num("PERART31");
      if (art31 > kZero) {
        s.reinvestment = cut2(pos(s.gain4) * art31 / k100);
        exempt = legal + s.reinvestment;
      } else if (small || single) {
        s.exemptRest = pos(s.gain4);
        exempt = s.resultI;
      } else {
        exempt = legal;
      }
      break;
    }
    case Kind::Movable:
      if (abroad(a)) movableAbroad(a, s);
      else s.resultI = pos(value - (a.num("CUS_ATUAL") + a.num("VAL_CORR")));
      s.gain2 = s.gain3 = s.gain4 = s.resultI;
      if (small) s.exemptRest = exempt = s.resultI;
      break;
    case Kind::Shares:
    case Kind::Currency: {
      std::vector<Record*> ops;
      for (Record* p : parcels)
        if (intOf(*p, "TIPO_OPER") >= 1) ops.push_back(p);
      if (!ops.empty())
        a.set("CUS_ATUAL", averageCost(a, ops, s, kind == Kind::Shares ? "Ações" : "Moedas"));
      s.resultI = pos(value - (a.num("CUS_ATUAL") + a.num("VAL_CORR")));
      s.gain2 = s.gain3 = s.gain4 = s.resultI;
      if (kind == Kind::Shares) {
        fund = intOf(a, "TIPOPART") == 3;
        if (small) s.exemptRest = exempt = s.resultI;
      } else if (ctx.currencyDollarsOfYear && *ctx.currencyDollarsOfYear <= gainRules().currencyExemptDollars) {
        s.currencyExempt = exempt = s.resultI;
      }
      break;
    }
    case Kind::Worksheet:
      return s;
  }

  Decimal taxable = pos(s.resultI - exempt);
  if (kind == Kind::Property) taxable = (small || single) ? kZero : pos(s.gain4 - s.reinvestment);
  if (s.resultI.isZero()) taxable = exempt = kZero;
  if (yes(a, "VENDAANT")) exempt = kZero;
  BandTax t = VALIMP(taxable, a.num("GANHOAN"), a.date("DATA_ALI"), fund);
  a.set("GAN_TRIV", taxable);
  a.set("VAL_NAOTRI", exempt);
  a.set("VAL_IMPOSV", t.tax);
  a.set("PERIMP", t.rate);
  Decimal net = value - a.num("VAL_CORR");
  a.set("PER_TRI", taxable > kZero && net > kZero ? (taxable / net * k100).round(6) : kZero);
  if (kind == Kind::Shares) s.taxAfterCredits = pos(t.tax - a.num("LEI_11083"));
  else if (kind == Kind::Movable && abroad(a)) s.taxAfterCredits = pos(t.tax - a.num("IMP_PAGEX"));
  else s.taxAfterCredits = t.tax;

  const Date sale = a.date("DATA_ALI");
  if (!sale.empty() && sale.year() > ctx.baseYear && !yes(a, "VENDAANT"))
    s.warnings.push_back("Alienação com data posterior ao ano-base " + std::to_string(ctx.baseYear));

  // The months of the year.
  Decimal received, taxableYear, taxYear, paid;
  if (inInstalments(a)) {
    const Decimal due = yes(a, "VENDAANT") ? a.num("VAL_ANTE") : value;
    int lastMonth = 0;
    for (int m = 1; m <= 12; ++m) {
      const std::string A31 = fieldOf("VAL_A31", m);
      Decimal v = a.num(fieldOf("REC_MES", m));
      Decimal applied = a.num(A31);
      if (applied > v) {
        s.warnings.push_back("Erro no valor da aplicação em outro imóvel: o valor está maior que a parcela recebida!");
        Decimal b = a.num(fieldOf("VAL_COR", m));
        a.set(A31, b > kZero ? v - b : v);
      }
      if (v > kZero && !sale.empty() && !yes(a, "VENDAANT") && m < sale.month() && sale.year() == ctx.baseYear)
        s.warnings.push_back("Atenção! Valor lançando em mês anterior a venda");
      MonthGain g = monthGain(a, m, s);
      a.set(fieldOf("VAL_TRI", m), g.taxable);
      a.set(fieldOf("IMP_DEV", m), g.tax);
      received += v;
      taxableYear += g.taxable;
      taxYear += g.tax;
      paid += a.num(fieldOf("IMP_PAG", m));
      if (v > kZero) lastMonth = m;
    }
    if (received > due && due > kZero)
      s.warnings.push_back(std::string("A parcela recebida está maior do que o valor ") +
                           (yes(a, "VENDAANT") ? "a Receber" : "da Alienação"));
    if (lastMonth && due > kZero && received >= due) {
      int d = intOf(a, fieldOf("DIA_REC", lastMonth).c_str());
      auto last = d ? Date::ymd(ctx.baseYear, lastMonth, d) : std::nullopt;
      if (!last) s.warnings.push_back("Falta colocar o dia da última parcela");
      else {
        a.set("DATA_PAR", *last);
        if (!sale.empty() && *last < sale) s.warnings.push_back("Data da parcela final está menor que a da venda");
      }
    }
  } else {
    for (int m = 1; m <= 12; ++m)
      for (const char* f : {"REC_MES", "VAL_COR", "VAL_A31", "VAL_TRI", "IMP_DEV", "IMP_PAG"})
        a.set(fieldOf(f, m), kZero);
    if (!sale.empty() && sale.year() == ctx.baseYear) {
      int m = sale.month();
      a.set(fieldOf("REC_MES", m), value);
      a.set(fieldOf("VAL_COR", m), a.num("VAL_CORR"));
      a.set(fieldOf("VAL_A31", m), a.num("VAL_PARTE"));
      a.set(fieldOf("VAL_TRI", m), taxable);
      a.set(fieldOf("IMP_DEV", m), t.tax);
      a.set(fieldOf("IMP_PAG", m), a.num("IMPPAGO"));
      if (a.num(fieldOf("DIA_REC", m)).isZero()) a.set(fieldOf("DIA_REC", m), Decimal(sale.day()));
    }
    received = value;
    taxableYear = taxable;
    taxYear = t.tax;
    paid = a.num("IMPPAGO");
  }
  a.set("VAL_RECOL", received);
  a.set("VAL_TRIBU", taxableYear);
  a.set("VAL_IMPOSP", taxYear);
  a.set("IMPPAGO", paid);
  a.set("GAN_TRIP", taxableYear);
  return s;
}

MonthGain monthGain(const Record& a, int m, const GainSteps& s) {
  MonthGain g;
  g.received = a.num(fieldOf("REC_MES", m));
  if (g.received <= kZero) return g;
  g.brokerage = a.num(fieldOf("VAL_COR", m));
  g.applied = a.num(fieldOf("VAL_A31", m));
  const Decimal whole = a.num("VAL_ALI") - a.num("VAL_CORR");
  g.net = pos(g.received - g.brokerage);
  g.cost = g.net * a.num("CUS_ATUAL") / whole;
  g.gain1 = pos(g.net - g.cost);
  g.law7713 = (g.gain1 * (a.num("REDUCAO") / s.resultI).round(8)).round(2);
  g.gain2 = pos(g.gain1 - g.law7713);
  g.fr1 = (g.gain2 * a.num("FR1")).round(2);
  g.gain3 = pos(g.gain2 - g.fr1);
  g.fr2 = (g.gain3 * a.num("FR2")).round(2);
  g.gain4 = pos(g.gain3 - g.fr2);
  const Decimal art31 = a.num("PERART31");
  if (g.applied > kZero) {
    Decimal expected = g.gain4 * art31 / k100;
    g.appliedReduction = expected.round(0) == g.applied.round(0) ? g.applied
                                                                   : cut2(g.gain4 * (g.applied / g.net));
  }
  g.taxable = (smallValueApplies(a) || singlePropertyApplies(a) || s.currencyExempt > kZero)
                  ? kZero
                  : pos(g.gain4 - g.appliedReduction);
  g.tax = cut2(g.taxable * a.num("PERIMP") / k100);
  return g;
}

std::vector<std::string> settleExemptions(Record& a, const ExemptionAnswers& ans, int propertiesListed) {
  std::vector<std::string> said;
  const Decimal v = a.num("VAL_ALI");
  const Kind kind = Kind(intOf(a, "TIPO_BEM"));
  // Small value: only an explicit "no, the month's sales of that nature were not above the
  // limit" grants it.
  if (v > smallValueLimit(a) || kind == Kind::Currency) {
    a.set("PEQ_VALOR", std::string("N"));
  } else if (ans.sameNatureAbove == false) {
    a.set("PEQ_VALOR", std::string("S"));
    a.set("USA_ART31", std::string("N"));
    a.set("USU_440", std::string("S"));
  } else {
    a.set("PEQ_VALOR", std::string("N"));
    if (ans.sameNatureAbove == true) a.set("OUTRAVEN", std::string("S"));
  }
  if (kind != Kind::Property) return said;
  // The only property: granted by "yes, the only one" and "no other alienation in 5 years".
  if (trimBlanks(a.str("PEQ_VALOR")) == "S") return said;
  if (propertiesListed > 1 && !ans.onlyProperty) a.set("UNIC_IMOV", std::string("N"));
  if (ans.onlyProperty) a.set("UNIC_IMOV", std::string(*ans.onlyProperty ? "S" : "N"));
  bool grant = ans.onlyProperty == true && ans.otherAlienation5y == false && v > gainRules().smallValue &&
               v <= gainRules().singlePropertyLimit;
  if (ans.onlyProperty == true && propertiesListed > 1)
    said.push_back("Consta na Declaração de Bens a existência de " + std::to_string(propertiesListed) +
                   " imóveis portanto não deveria ser utilizada essa opcão para o ganho de capital.");
  if (ans.otherAlienation5y) a.set("OUTRAVEN", std::string(*ans.otherAlienation5y ? "S" : "N"));
  a.set("USU_440", std::string(grant ? "N" : "S"));
  if (grant) {
    a.set("USA_ART31", std::string("N"));
  } else {
    // The reinvestment: only an explicit yes keeps the applied amount.
    if (ans.reinvests != true) {
      a.set("USA_ART31", std::string("N"));
      a.set("VAL_PARTE", kZero);
      a.set("PERART31", kZero);
    } else {
      a.set("USA_ART31", std::string("S"));
    }
  }
  return said;
}

Purchasers purchasersOf(const std::string& text) {
  Purchasers p;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string piece = trimBlanks(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!piece.empty()) (piece.find_first_of("0123456789") != std::string::npos ? p.numbers : p.names).push_back(piece);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return p;
}

}  // namespace tx::gains
