// Deduction limits applied while payment, income and donation values are typed.
#include "tx/tax/limits.h"

#include "money_text.h"
#include "tx/tax/progressive.h"

namespace tx::tax {

PaymentAmountCheck FDOAPAG(const Edition& e, int code, Decimal amount, Decimal officialSocialSecurity) {
  PaymentAmountCheck out;
  if (code >= 1 && code <= 6) {
    out.setNonDeductible = true;
    out.nonDeductible = amount > e.educationCap ? amount - e.educationCap : Decimal();
  } else if ((code == 36 || code == 38) && officialSocialSecurity.isZero()) {
    out.warning = {"Atenção! As contribuições de previdência complementar cujo o ônus ",
                   "seja do próprio contribuinte fica condicionado a contribuição para",
                   "a previdência oficial, exceto se já aposentado. Na previdência dos",
                   "dependentes menores de 16 anos só podem ser deduzidas se o titular",
                   "contribuir a P. Oficial e se maior de 16 o próprio dependente deve",
                   "recolher a Previdência. Lei 10.887 de 18/06/04 artigo 13.   "};
  } else if (code == 37) {
    out.warning = {"Lance nessa Coluna o pago pelo contribuinte.   ",
                   "na Coluna Não Dedutível a Contribuição feita   ",
                   "do ente público patrocinador, mesmo sendo igual."};
  }
  out.recomputeIncentives = code >= 39 && code <= 46;
  return out;
}

NonDeductibleCheck FCONFNDEDU(int code, Decimal value, Decimal paid) {
  NonDeductibleCheck out{value, false, {}};
  if (code == 37) {
    out.message = {"Lance nesse campo o valor limite do patrocinador"};
  } else if (code > 34) {
    out.message = {"Valores não dedutíveis só deve ser preenchido para convênios",
                   "hospitalares ou médicos quando o contribuinte é reembolsado. ",
                   "Esse campo será preenchido pelo programa nas situações onde",
                   "os valores ultrapassam o limite permitido"};
    out.value = Decimal();
  } else if (code >= 8 && code <= 28 && value > paid) {
    out.refused = true;
    out.message = {"O valor não dedutível ou reembolsado", "não pode ser maior que o valor pago "};
    out.value = Decimal();
  }
  return out;
}

Over65Limit over65Limit(const Edition& e, Date birth, bool dependant) {
  Over65Limit out;
  const std::string who = dependant ? "dependente" : "contribuinte";
  if (birth.empty()) {
    if (dependant) {
      out.refusal = {"Falta data do nascimento do dependente."};
      return out;
    }
  }
  // Calendar age on the last day of the base year: born 31/12/1956 is 65 on 31/12/2021.
  const Date yearEnd = *Date::ymd(e.baseYear, 12, 31);
  if (birth.empty() || birth.ageOn(yearEnd) < 65) {
    out.refusal = {"O " + who + " tem menos de 65 anos", "e não pode usar desse benefício!"};
    return out;
  }
  out.eligible = true;
  if (birth.year() == e.baseYear - 65) {
    const int m = birth.month();
    out.limit = e.over65Month * Decimal(13 - m);
    out.thirteenthLimit = round2(out.limit / Decimal(13));
    out.note = "Obs. O limite é menor pois o " + who + " fez 65 anos no mês " + std::to_string(m);
  } else {
    out.limit = e.over65Year;
    out.thirteenthLimit = e.over65Month;
  }
  return out;
}

Over65Check LIMIT3(const Edition& e, const Over65Input& in) {
  Over65Check out;
  out.limit = over65Limit(e, in.birth, in.dependant);
  if (!out.limit.eligible) {
    out.refusal = out.limit.refusal;
    return out;
  }
  if (!in.dependant && in.nature != "61") {
    out.natureQuestion = {"ATENÇÃO! Esse campo só pode ser usado por", " aposentados, reformados ou pensionistas.",
                          "A situação é essa mesmo com o código errado? "};
    if (in.answerNature == "N") return out;
  }
  Decimal limit = out.limit.limit;
  const Decimal total = in.value + in.others;
  if (total <= limit) {
    out.keep = in.value;
    return out;
  }
  if (in.dependant && in.dependantCode == 31) {
    limit = min(limit, e.over65Year);
    out.refusal = {"O dependente " + in.cpf + " tem o rendimento maior que",
                   "o limite R$ " + moneyBr(limit) + " permitido para ser dependente.",
                   "Ele não pode ser dependente e deve ser retirado dessa declaração"};
    return out;
  }
  const Decimal E = total - limit;
  out.setThirteenth = true;
  out.thirteenth = out.limit.thirteenthLimit;
  out.excessQuestion = {"O limite para esse ano é de R$ " + moneyBr(limit) + " e o excedente",
                        "de R$ " + moneyBr(E + e.over65Month) + " deve ser " + " rendimento tributável",
                        "Deseja que o programa faça isso?", out.limit.note};
  if (in.answerExcess == "S") {
    out.keep = max(in.value - E, Decimal());
    if (E == e.over65Month) out.newRowThirteenth = E;
    else out.newRowTaxable = E;
  } else {
    out.keep = max(limit - in.others, Decimal());
  }
  return out;
}

std::vector<std::string> LIM_13ROISEN(const Edition& e, Decimal value) {
  if (value <= e.over65Month) return {};
  return {"o Valor máximo desse rendimento é R$ R$ " + moneyBr(e.over65Month, 10)};
}

RraOver65Check VER_APOSRAA(const Edition& e, Decimal value, Decimal titularCompanyOver65, const std::string& answer) {
  RraOver65Check out;
  out.exempt = value;
  if (titularCompanyOver65 + value > e.over65Year) {
    out.option.assign(1, 'N');
    out.message = {"Já existe nos Ren. P.Jurídica Isento ¨65 anos lançado!",
                   "O valor só pode ser lançado na opção rendimento isento.",
                   "O programa vai trocar a opção Ajuste anual escolhida."};
    return out;
  }
  if (value > e.over65Month) {
    long long k = (value / e.over65Month).toInt();
    if (k > 13) k = 13;
    out.question = {"O limite isento 65 anos de R$ " + moneyBr(e.over65Month) + " foi ultrapassado.",
                    "Mantendo a opção pelo Ajuste Anual o valor " + moneyBr(value - e.over65Month) +
                        " será somada ao tributado.",
                    "Pode-se porém repetir " + std::to_string(k) + " x " + moneyBr(e.over65Month) + " como A.Anual.",
                    "Mantém a opção Ajuste Anual ?"};
    if (answer == "S") {
      out.addTaxable = value - e.over65Month;
      out.exempt = e.over65Month;
    } else {
      out.option.assign(1, 'N');
    }
  }
  return out;
}

Decimal LIMDOA(const Edition& e, int fund, Decimal taxOnBase, const ReturnData& data) {
  const Decimal A = trunc2(e.incentiveRate * taxOnBase), B = trunc2(e.directFundRate * taxOnBase);
  Decimal incentives, children, elderly, directChildren, directElderly;
  Field code("I6_3"), paid("I6_4"), part("I6_5");
  for (const auto& row : data.records(6)) {
    const long long c = code.num(row).toInt();
    const Decimal net = paid.num(row) - part.num(row);
    if (c >= 41 && c <= 43) incentives += net;
    else if (c == 40) children += net;
    else if (c == 44) elderly += net;
    else if (c == 39) directChildren += net;
    else if (c == 49) directElderly += net;
  }
  const Decimal left = A - incentives - children - elderly - directChildren - directElderly;
  const Decimal own = fund == 1 ? directChildren : directElderly;
  return max(min(max(B - own, Decimal()), left), Decimal());
}

std::vector<std::string> VELIMD(Decimal value, Decimal available) {
  if (value > available) return {"Valor acima do limite da doação! Confira."};
  return {};
}

}  // namespace tx::tax
