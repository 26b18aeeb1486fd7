// The model switch and the type letters of income from individuals.
#include "tx/tax/checks.h"

namespace tx::tax {

ModelSwitch MUDA(const std::string& current, bool final, bool departure) {
  ModelSwitch out;
  out.USAPADRAO = current == "N" ? "N" : "S";
  if (final) {
    out.refused = true;
    out.USAPADRAO = "N";
    out.message = {"A declaração final de espólio só pode ser uma completa"};
  } else if (departure) {
    out.refused = true;
    out.USAPADRAO = "N";
    out.message = {"A declaração de saída definitiva só pode ser uma completa"};
  } else {
    out.USAPADRAO = current == "N" ? "S" : "N";
  }
  return out;
}

const char* incentivesOnlyComplete() { return "Abatimentos somente na declaração completa!"; }

LetterCheck CHECK_LETRA(const std::string& letter, int kind, const LetterContext& ctx) {
  LetterCheck out;
  const bool known = letter == "T" || letter == "O" || letter == "A";
  if (kind == 1) {
    if (!known) {
      out.accepted = false;
      out.error = true;
      out.message = {"O caracter " + letter + " digitado está errado", "Preencha com a letra T para Trabalho autonomo",
                     "Preencha com a letra A se o rendimento for Aluguel",
                     "Preencha com a letra O se Outros rendimentos"};
      return out;
    }
    const std::string& o = ctx.occupation;
    if (letter == "T" && (ctx.mode == 2 || ctx.mode == 4) && ctx.nature == "11" &&
        (o == "225" || o == "226" || o == "229" || o == "241" || o == "255"))
      out.message = {"Não deve ser preenchido aqui para Profisionais Liberais",
                     "Com ocupação código " + o + " como é esse contribuinte.",
                     "Use o modo 1 ou 3, pois é preciso o CPF do Beneficiário"};
    return out;
  }
  if (!known && !letter.empty()) {
    out.accepted = false;
    out.error = true;
    out.message = {"O caracter " + letter + " digitado está errado", "Preencha com a letra T para Trabalho autonomo",
                   "Preencha com a letra A para rendimento de Aluguel",
                   "Preencha com a letra O para Outros rendimentos"};
    return out;
  }
  const bool payer = !ctx.payerCpf.empty(), beneficiary = !ctx.beneficiaryCpf.empty();
  if (letter == "O" || letter == "A") {
    const std::string word = letter == "O" ? "outros" : "aluguel";
    if (beneficiary && !payer) {
      out.error = true;
      out.message = {"Para " + word + " não é conveniente ter o CPF do Beneficiário"};
    } else if (payer) {
      out.message = {"Para " + word + " não é conveniente ter o CPF do pagador"};
      if (beneficiary) out.message.push_back("e nem preenchido o CPF do Beneficiário");
    }
  } else if (letter == "T" && !payer) {
    out.message = {"Para Trabalho Autônomo é necessário ter o CPF do pagador"};
  }
  return out;
}

}  // namespace tx::tax
