// Tax paid, heirs, payments and donations, the children's and elderly funds and the electoral
// donations (impostoPago, herdeiros, pagamentos, doacoes, colecaoEstatuto*, doacoesEleitorais).
#include "declaration_sections.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {
namespace {

std::string two(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

bool named(const Record& p) {
  return !trimBlanks(p.str("I6_1")).empty();
}
int codeOf(const Record& p) {
  return intOf(p.num("I6_3"));
}

// The code the official program knows for a payment code of this system (91 ... 97).
int writtenCode(int code) {
  static const int kRecoded[7] = {60, 61, 62, 66, 70, 76, 99};
  return code >= 91 && code <= 97 ? kRecoded[code - 91] : code;
}

// Modulus-11 check digit, 10 and 11 giving `high` (weights from 2 at the right).
char modulo11(const std::string& digits, int high) {
  int sum = 0, weight = 2;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++weight) sum += (*it - '0') * weight;
  int d = 11 - sum % 11;
  return char('0' + (d > 9 ? high : d));
}

// DVFUNDO: the two check digits of a fund's reference number.
std::string DVFUNDO(std::string_view cnpj) {
  std::string d = digitsOf(cnpj);
  if (d.empty()) return "";
  char first = modulo11(d, 1);
  return std::string(1, first) + modulo11(d + first, 1);
}

// First pass over the payments (totals of the lists).
PaymentSums firstPass(const Sheet& s) {
  PaymentSums k;
  const bool complete = s.calc.USAPADRAO == "N";
  for (const Record& p : s.data.records(6)) {
    int code = codeOf(p);
    Decimal paid = p.num("I6_4"), part = p.num("I6_5");
    if (code == 98) k.electoral += paid;
    if (!named(p) || code == 90 || code == 98) continue;
    ++k.count;
    if (code == 1 || code == 2) k.education += paid;
    if (code >= 8 && code <= 26) k.medical += paid - part;
    if (code == 30 || code == 31) k.alimony += paid;
    if (code == 33 || code == 34) k.alimonyDeed += paid;
    if (code == 36 || code == 38) k.pension += paid;
    if (code == 37) {
      if (paid - part > Decimal()) k.pension += paid - part;
      k.funpresp += paid;
      k.sponsor += part;
    }
    if (!complete) continue;
    if (code == 39) {
      k.childrenGross += paid;
      k.childrenNet += paid - part;
      ++k.childrenCount;
    } else if (code == 49) {
      k.elderlyGross += paid;
      k.elderlyNet += paid - part;
      ++k.elderlyCount;
    } else if (code >= 40 && code <= 46) {
      k.incentive += paid;
      ++k.incentiveCount;
    }
  }
  return k;
}

void fundCollection(Element parent, const Sheet& s, bool children) {
  Element c = parent.child(children ? "colecaoEstatutoCriancaAdolescente" : "colecaoEstatutoIdoso");
  c.L("tipoItens", children ? "serpro.ppgd.irpf.doacaodeclaracao.EstatutoCriancaAdolescente"
                            : "serpro.ppgd.irpf.doacaodeclaracao.EstatutoIdoso")
      .A("totalDeducaoIncentivoBruto", children ? s.pay.childrenGross : s.pay.elderlyGross)
      .A("totalDeducaoIncentivoLiquido", children ? s.pay.childrenNet : s.pay.elderlyNet);
  if ((children ? s.pay.childrenCount : s.pay.elderlyCount) <= 0) return;
  const int code = children ? 39 : 49;
  for (const Record& p : s.data.records(6)) {
    Decimal net = p.num("I6_4") - p.num("I6_5");
    if (codeOf(p) != code || net <= Decimal()) continue;
    std::string name = trimRight(p.str("I6_1")), kind = "M", uf, municipality, municipalityName;
    size_t dash = name.find(" - ");
    if (name.find("Nacional") != std::string::npos) {
      kind = "N";
    } else {
      if (dash != std::string::npos) uf = name.substr(dash + 3, 2);
      if (name.find("Estadual") != std::string::npos) {
        kind = "E";
      } else {
        municipality = p.str("I6_2");
        size_t from = children ? 4 : 6;
        size_t to = dash == std::string::npos ? name.size() : (dash + 3 >= 4 ? dash + 3 - 4 : 0);
        if (to > from) municipalityName = name.substr(from, to - from);
      }
    }
    c.child("item")
        .S("cnpjFundo", p.str("I6_2"))
        .L("dvNumeroReferencia", DVFUNDO(p.str("I6_2")))
        .S("municipio", municipality)
        .T("nomeMunicipio", municipalityName)
        .L("tipoFundo", kind)
        .S("uf", uf)
        .A("valor", net);
  }
}

}  // namespace

void writePayments(Element classe, Sheet& s) {
  classe.child("impostoPago")
      .A("carneLeaoDependentes", s.I13(30))
      .A("carneLeaoTitular", s.I13(29))
      .A("impostoComplementar", s.I13(31))
      .A("impostoDevidoComRendExterior", s.I13(26))
      .A("impostoDevidoSemRendExterior", Decimal())
      .A("impostoPagoExterior", s.tot.num("IR_EXTER"))
      .A("impostoRetidoFonte", s.I13(33))
      .A("impostoRetidoFonteDependentes", s.I13(28))
      .A("impostoRetidoFonteTitular", s.I13(27))
      .A("limiteImpPagoExterior", s.I13(32));

  Element heirs = classe.child("herdeiros");
  heirs.L("tipoItens", "serpro.ppgd.irpf.herdeiros.Herdeiro");
  for (const Record& p : s.data.records(3))
    if (intOf(p.num("CODIDEPEN")) == 100 && !trimBlanks(p.str("NOMEDEPEN")).empty())
      heirs.child("item").S("niHerdeiro", p.str("CPFHERDE")).T("nome", p.str("NOMEDEPEN"));

  s.pay = firstPass(s);
  Element list = classe.child("pagamentos");
  list.L("tipoItens", "serpro.ppgd.irpf.pagamentos.Pagamento")
      .L("totalContribEmpregadoDomestico", "0,00")
      .A("totalContribuicaoFAPI", s.pay.pension)
      .A("totalContribuicaoFunpresp", s.pay.funpresp)
      .A("totalDeducoesInstrucao", s.pay.education)
      .A("totalDespesasMedicas", s.pay.medical)
      .A("totalPensao", s.pay.alimony)
      .A("totalPensaoCartoral", s.pay.alimonyDeed)
      .N("ultimoIndiceGerado", Decimal(std::max(0, s.pay.count - 1)));
  int number = 0, written = 0;
  for (const Record& p : s.data.records(6)) {
    ++number;
    const int code = codeOf(p);
    if (!named(p)) {
      s.notice(
          {"ATENÇÃO! Falta nome do beneficiado nos Pagamentos Efetuados! Item " + two(number)});
      continue;
    }
    if (code == 0) {
      s.notice({"ATENÇÃO! Código em branco (0) nos Pagamentos Efetuados!Item " + two(number)});
      continue;
    }
    if (p.num("I6_4").isZero()) {
      s.notice({"ATENÇÃO! Falta valor nos Pagamentos Efetuados!Item " + two(number)});
      continue;
    }
    if (code == 90 || code == 98 || (code >= 39 && code <= 49) || code == 80 || code == 81 ||
        code == 89)
      continue;
    const int out = writtenCode(code);
    const int link = intOf(p.num("I6_6"));
    const Person* who = link == 0 ? nullptr : s.person(link);
    std::string type = link == 0 ? "T" : (who && (who->code == 98 || who->code == 99)) ? "A" : "D";
    std::string personCpf = who && out >= 1 && out <= 34 ? who->cpf : "";
    list.child("item")
        .L("codigo", two(out))
        .L("contribuicaoEntePatrocinador",
           code == 37 ? CONVNRO(s.pay.sponsor, NumberForm::Amount) : "0,00")
        .L("cpfAlimentando", type == "A" && (out < 30 || out > 34) ? cpfMask(personCpf) : "")
        .L("cpfDependente", type == "D" ? cpfMask(personCpf) : "")
        .T("dependenteOuAlimentando", who ? who->name : "")
        .T("descricao", p.str("I6_9"))
        .N("indice", Decimal(++written))
        .S("niBeneficiario", p.str("I6_2"))
        .L("nitEmpregadoDomestico", "")
        .T("nomeBeneficiario", SEMPONTO(p.str("I6_1")))
        .A("parcelaNaoDedutivel", out < 30 ? p.num("I6_5") : Decimal())
        .L("tipo", type)
        .A("valorPago", p.num("I6_4"));
  }

  Element gifts = classe.child("doacoes");
  gifts.L("tipoItens", "serpro.ppgd.irpf.doacoes.Doacao")
      .A("totalDeducaoIncentivo", s.pay.incentive)
      .N("ultimoIndiceGerado", Decimal(s.pay.incentiveCount));
  int index = 0;
  for (const Record& p : s.data.records(6)) {
    const int code = codeOf(p);
    if (!((code >= 40 && code <= 48) || code == 80 || code == 81 || code == 89)) continue;
    gifts.child("item")
        .N("codigo", Decimal(code == 89 ? 99 : code))
        .N("indice", Decimal(++index))
        .T("niBeneficiario", p.str("I6_2"))
        .T("nomeBeneficiario", SEMPONTO(p.str("I6_1")))
        .A("parcelaNaoDedutivel", Decimal())
        .A("valorPago", p.num("I6_4"));
  }
}

void writeFunds(Element parent, Sheet& s) {
  fundCollection(parent, s, true);
  fundCollection(parent, s, false);
}

void writeElectoral(Element parent, Sheet& s) {
  Element e = parent.child("doacoesEleitorais");
  e.L("tipoItens", "serpro.ppgd.irpf.eleicoes.DoacaoEleitoral").A("totalDoacoes", s.pay.electoral);
  for (const Record& p : s.data.records(6))
    if (codeOf(p) == 98)
      e.child("item")
          .S("cnpj", p.str("I6_2"))
          .T("nome", SEMPONTO(p.str("I6_1")))
          .A("valor", p.num("I6_4"));
}

}  // namespace tx::exchange::detail
