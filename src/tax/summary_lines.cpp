// The summary lines of the tax chain, one routine per line: I13_08 ... I13_35 and the balance.
#include "chain.h"
#include "money_text.h"
#include "tx/tax/progressive.h"

namespace tx::tax {

void setupTaxMonths(Work& w) {
  w.r.taxMonths = 12;
  w.r.partialYear = w.final || w.departure;
  if (w.final) {
    Date d = w.date("DATAPARTI");
    if (d.empty()) d = w.date("DATALAVRA");
    if (!d.empty() && w.str("INDSOBRE") != "S") {
      w.r.taxMonths = d.month();
    } else if (d.empty()) {
      w.note(Notice::FinalWithoutDate, {"Na declaração final o cálculo do Imposto",
                                        "depende da data Partilha ou Lavratura",
                                        "O cálculo apresentado corresponde ao mês 12"});
    }
  } else if (w.departure) {
    Date out = w.date("DATASAIDA");
    if (out.empty()) {
      w.note(Notice::DepartureWithoutDate, {"Na declaração de saída o cálculo do Imposto",
                                            "depende da data da saída. Informe-a",
                                            "O cálculo apresentado corresponde ao mês 12"});
    } else {
      int m = out.month();
      Date since = w.date("DATADECIS");
      if (!since.empty()) m = out.month() - since.month() + 1;
      // A non-residence date after the departure would leave no month: one month at least.
      w.r.taxMonths = m < 1 ? 1 : (m > 12 ? 12 : m);
    }
  }
}

void SOMA_TRIBENAO(Work& w) {
  Decimal exempt, exclusive;
  for (int n = 1; n <= 24; ++n) exempt += w.I3(n);
  for (int n = 1; n <= 12; ++n) exclusive += w.I4(n);
  w.I13(44) = exempt;
  w.I13(45) = exclusive;
}

void FI13_08(Work& w) {
  w.I13(8) = w.I13(1) + w.I13(2) + w.I13(3) + w.I13(4) + w.I13(5) + w.I13(6) + w.I13(7) + w.I13(49) + w.I13(50);
}

void FI13_11(Work& w) { w.I13(11) = min(w.r.I13_11T, round2(w.e.pensionCapRate * w.I13(8))); }

void FI13_12(Work& w) { w.I13(12) = w.e.dependantYear * Decimal(w.r.N_DEPEN); }

void FI13_19(Work& w) {
  Decimal t;
  for (int n = 9; n <= 18; ++n) t += w.I13(n);
  w.I13(19) = t;
}

namespace {
Decimal simplifiedDiscount(const Edition& e, Decimal income) {
  return min(trunc2(income * e.simplifiedRate), e.simplifiedCap);
}
}  // namespace

void FI13_20(Work& w) {
  CalcResult& r = w.r;
  r.DESPADRAO = simplifiedDiscount(w.e, w.I13(8));
  // The two models side by side: complete with its incentives and the employer's INSS,
  // simplified with the standard discount.
  Decimal completeTax = w.tax(max(w.I13(8) - w.I13(19), Decimal()));
  Decimal C = completeTax - min(incentiveSplit(w.data, w.e, completeTax).deduction, completeTax) - w.I13(24);
  Decimal S = w.tax(max(w.I13(8) - r.DESPADRAO, Decimal()));
  Decimal discount;
  if (w.complete) {
    discount = w.I13(19);
    if (S < C) {
      if (w.final)
        w.note(Notice::BetterSimplified, {"Na declaração Final somente uma quota e completa"});
      else if (w.departure)
        w.note(Notice::BetterSimplified, {"Na declaração de Saida so uma quota e completa"});
      else
        w.note(Notice::BetterSimplified, {"ATENÇÃO! É mais vantajoso usar o formulário simples"});
    }
  } else {
    discount = w.I13(8).isZero() ? Decimal() : r.DESPADRAO;
    if (S > C && w.I13(8) > Decimal())
      w.note(Notice::BetterComplete, {"  ATENÇAO!!  ", " Melhor opção", "  Formulario ", "   Completo  "});
  }
  w.I13(20) = max(w.I13(8) - discount, Decimal());
}

void FI13_21(Work& w) { w.I13(21) = w.tax(w.I13(20)); }

IncentiveSplit incentiveSplit(ReturnData& data, const Edition& e, Decimal taxDue) {
  IncentiveSplit out;
  auto& pays = data.tables[6];
  Field code("I6_3"), paid("I6_4");
  Decimal R = round2(e.incentiveRate * taxDue);
  auto consume = [&](Record& row, Decimal& limit) {
    Decimal amount = paid.num(row), nonDeductible;
    if (limit > amount) {
      limit -= amount;
    } else {
      nonDeductible = amount - limit;
      limit = Decimal();
    }
    out.nonDeductible.emplace_back(&row, nonDeductible);
    return amount - nonDeductible;
  };
  for (auto& row : pays) {
    long long c = code.num(row).toInt();
    if (c >= 40 && c <= 44) out.deduction += consume(row, R);
  }
  for (auto& row : pays) {
    long long c = code.num(row).toInt();
    if (c == 39 || c == 49) out.deduction += consume(row, R);
  }
  Decimal limit45 = round2(e.onePercentRate * taxDue), limit46 = limit45;
  for (auto& row : pays) {
    long long c = code.num(row).toInt();
    if (c == 45) consume(row, limit45);
    if (c == 46) consume(row, limit46);
  }
  out.deduction = min(out.deduction, max(taxDue, Decimal()));
  return out;
}

void FI13_22(Work& w) {
  if (!w.complete) {
    w.I13(22) = Decimal();
    return;
  }
  IncentiveSplit s = incentiveSplit(w.data, w.e, w.I13(21));
  Field nonDeductible("I6_5");
  for (auto& [row, value] : s.nonDeductible) nonDeductible.set(*row, value);
  w.I13(22) = s.deduction;
}

void FI13_23(Work& w) { w.I13(23) = w.complete ? w.I13(21) - w.I13(22) : w.I13(21); }

void FI13_26(Work& w) {
  w.I13(26) = w.I13(23) + w.I13(25);
  if (w.complete) w.I13(26) = max(w.I13(26) - w.I13(24), Decimal());
}

void FI13_32(Work& w) {
  const Decimal foreign = w.I13(49) + w.I13(50);
  if (foreign <= Decimal()) return;  // without income from abroad nothing changes
  const Edition& e = w.e;
  Decimal W, N;
  Decimal Y = w.I13(8) - foreign;
  if (!w.complete) {
    // Here the 20 % is taken as it is, not cut to cents as the discount of the return is.
    W = w.tax(max(w.I13(8) - min(w.I13(8) * e.simplifiedRate, e.simplifiedCap), Decimal()));
    N = w.tax(max(Y - min(Y * e.simplifiedRate, e.simplifiedCap), Decimal()));
  } else {
    W = w.I13(26);
    Decimal deductions = w.I13(9) + w.I13(10) + min(w.r.I13_11T, round2(e.pensionCapRate * Y)) + w.I13(12) +
                         w.I13(13) + w.I13(14) + w.I13(15) + w.I13(16) + w.I13(17) + w.I13(18);
    Decimal t = w.tax(max(Y - deductions, Decimal()));
    N = t - min(w.r.I13_22T, round2(e.incentiveRate * t));
  }
  Decimal limit = W - N;
  Decimal typed = w.num("IR_EXTER");
  if (limit <= Decimal()) {
    w.I13(32) = Decimal();
  } else if (typed <= limit) {
    w.I13(32) = typed;
  } else {
    if (w.params.taxScreenCurrent && w.num("I13_32") != limit)
      w.note(Notice::AbroadLimit,
             {"O imposto pago no exterior " + moneyBr(typed) + " não pode execeder ",
              "a diferença entre o imposto devido com e sem esses rendimentos.     ",
              "Ir devido com o Rendimento Exterior:" + moneyBr(W),
              "Ir devido sem o Rendimento Exterior:" + moneyBr(N),
              "      O limite Legal assumido é de.....:" + moneyBr(limit)});
    w.I13(32) = limit;
  }
}

void FI13_35(Work& w) {
  Decimal t;
  for (int n = 27; n <= 34; ++n) t += w.I13(n);
  w.I13(35) = t;
}

void FI13_3526(Work& w) {
  CalcResult& r = w.r;
  r.IMPPGRE = w.I13(26) - w.I13(35);
  w.I13(36) = max(r.IMPPGRE, Decimal());
  w.I13(38) = max(-r.IMPPGRE, Decimal());
}

void effectiveRate(Work& w) {
  CalcResult& r = w.r;
  const Decimal income = w.I13(8);
  Decimal rate;
  if (w.I13(36) > Decimal()) {
    rate = (w.I13(36) + w.I13(35)) / income * Decimal(100);
    r.balanceLabel = w.complete ? "    Imposto a PAGAR" : "Imposto  a  PAGAR";
  } else if (w.I13(38) > Decimal()) {
    rate = w.I13(38) >= w.I13(35) ? w.I13(35) / income * Decimal(100)
                                  : (w.I13(35) - w.I13(38)) / income * Decimal(100);
    r.balanceLabel = w.complete ? "Imposto a Restituir" : "Imposto  a  Restituir";
  } else {
    rate = w.I13(35) / income * Decimal(100);  // a zero divisor gives 0
    r.balanceLabel = w.complete ? "Sem saldo de Imposto" : "Imposto  a  PAGAR";
  }
  r.effectiveRate = income.isZero() ? Decimal() : trunc2(rate);
}

}  // namespace tx::tax
