// The summary of the return: other information, the tax computation with the refund account,
// quotas and automatic debit, deductions, funds, the comparison of the two models, electoral
// donations and the definitive departure (resumo ... saida).
#include <cctype>

#include "declaration_sections.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {
namespace {

struct RefundAccount {
  std::string bank, agency, account, digit, operation;
};

// The refund (or debit) account of the register.
RefundAccount refundAccount(const Record& reg) {
  RefundAccount a;
  a.bank = trimBlanks(reg.str("BANCO"));
  std::string agency = trimBlanks(reg.str("AGENCIA")).substr(0, 5);
  if (!agency.empty()) {
    upperAsciiInPlace(agency);
    std::string five = std::to_string(textValue(agency) % 100000);
    five.insert(0, 5 - five.size(), '0');
    a.agency = five[0] == '0' ? five.substr(1) : five.substr(0, 4);
  }
  std::string text = trimBlanks(SEMPONTO(reg.str("CONTACO")));
  if (a.bank == "104") {
    auto at = [&](size_t from, size_t n) {
      return from < text.size() ? text.substr(from, n) : std::string();
    };
    if (text.rfind("001", 0) == 0 || text.rfind("013", 0) == 0) {
      a.operation = text.substr(0, 3);
      a.account = trimBlanks(at(3, 8));
      a.account.erase(0, std::min(a.account.find_first_not_of('0'), a.account.size()));
      a.digit = trimBlanks(at(11, 1));
    } else {
      a.account = trimBlanks(at(0, 12));
      a.digit = trimBlanks(at(12, 1));
    }
  } else if (!text.empty()) {
    a.digit = text.substr(text.size() - 1);
    // "12345-6": the hyphen before the check digit is not part of the account.
    a.account = text.substr(0, text.size() - 1);
    while (!a.account.empty() && (a.account.back() == ' ' || a.account.back() == '-'))
      a.account.pop_back();
  }
  return a;
}

struct Debit {
  std::string automatic = "N", firstQuota;
  bool blankBank = false;
};

// The automatic-debit rules of the quotas on `today`.
Debit quotasDebit(Sheet& s) {
  const int quotas = s.calc.QTD_QUOTA;
  const Date last = s.in.edition->lastSingleQuotaDebit;
  const Date today = s.in.today;
  std::string debit = trimBlanks(s.reg.str("DEBITAUT"));
  if (debit.empty() && quotas > 0 && !(quotas == 1 && today > last) && s.in.askDebit) {
    std::string answer =
        s.in.askDebit({"Nao esta marcado a opcao para o debito automatico", " 1) Marque agora.",
                       " 2) Nao marque.  ", " 3) Nao pergunte mais nessa sessao "});
    if (answer == "1") {
      if (!trimBlanks(s.reg.str("BANCO")).empty() || !trimBlanks(s.reg.str("AGENCIA")).empty()) {
        debit = "S";
        s.out.changes.markDebit = true;
      } else {
        s.notice({"Para o débito automático é necessário o número do Banco/Agência"});
      }
    }
  }
  Debit d;
  if (debit != "S") {
    d.blankBank = quotas > 0;
  } else if (quotas > 0) {
    if (today <= last) {
      d.automatic = "autorizado";
      d.firstQuota = "1";
    } else if (quotas == 1) {
      s.notice({"Não é possível o débito automático da quota única",
                "O dia limite foi " + last.shown(), "Essa quota deverá paga na Agência Bancaria"});
      d.blankBank = true;
    } else {
      std::string text = quotas == 2
                             ? "A segunda quota estará "
                             : "As demais " + std::to_string(quotas - 1) + " quotas estarão";
      s.notice({"Não será possível o débito automático da primeira quota",
                "A primeira quota deverá paga na Agência Bancaria",
                text + " no débito automático."});
      d.automatic = "autorizado";
      d.firstQuota = "0";
    }
  }
  s.out.changes.delivered = today;
  return d;
}

}  // namespace

void writeSummary(Element classe, Sheet& s) {
  Element resumo = classe.child("resumo");
  resumo.child("outrasInformacoes")
      .A("bensDireitosExercicioAnterior", s.I13(39))
      .A("bensDireitosExercicioAtual", s.I13(40))
      .A("depositosJudiciais", s.judicialDepositsDependants)
      .A("dividasOnusReaisExercicioAnterior", s.I13(41))
      .A("dividasOnusReaisExercicioAtual", s.I13(42))
      .A("impostoDevidoGCAP", s.I13(46))
      .A("impostoDevidoGCME", Decimal())
      .A("impostoDevidoRendaVariavel", s.I13(47))
      .A("impostoDiferidoGCAP", s.I13(46))
      .A("impostoPagoGCAP", s.I13(46))
      .A("impostoPagoME", Decimal())
      .A("impostoPagoSobreRendaVariavel", s.I13(47))
      .A("informacoesConjuge", s.I13(43))
      .A("rendIsentosNaoTributaveis", s.I13(44))
      .A("rendIsentosTributacaoExclusiva", s.I13(45))
      .A("rendTributaveisExigibilidadeSuspensa", s.I13(44))
      .A("totalDoacoesCampanhasEleitorais", s.pay.electoral)
      .A("totalImpostoRetidoNaFonte", s.I13(27) + s.I13(28));

  const int quotas = s.calc.QTD_QUOTA;
  Debit debit = quotasDebit(s);
  RefundAccount acc = refundAccount(s.reg);
  if (debit.blankBank) acc = RefundAccount{};
  const bool caixa = trimBlanks(s.reg.str("BANCO")) == "104";
  Element calc = resumo.child("calculoImposto");
  calc.S("agencia", acc.agency)
      .L("aliquotaEfetiva", "0,00")
      .S("banco", acc.bank)
      .A("baseCalculo", s.I13(20))
      .A("carneLeaoDependentes", s.I13(30))
      .A("carneLeaoTitular", s.I13(29))
      .S("contaCredito", acc.account)
      .A("deducaoIncentivo", s.I13(22))
      .A("descontoSimplificado", s.calc.DESPADRAO)
      .L("dvAgencia", "")
      .S("dvContaCredito", acc.digit)
      .A("imposto", s.I13(21))
      .A("impostoComplementar", s.I13(31))
      .A("impostoDevido", s.I13(23))
      .A("impostoDevidoI", s.I13(23) - s.I13(24))
      .A("impostoDevidoII", s.I13(23) - s.I13(24))
      .A("impostoDevidoRRA", s.I13(25))
      .A("impostoPagoExterior", s.I13(32))
      .A("impostoRestituir", s.I13(38))
      .A("impostoRetidoFonteDependentes", s.I13(28))
      .A("impostoRetidoFonteLei11033", s.I13(33))
      .A("impostoRetidoFonteTitular", s.I13(27))
      .A("impostoRetidoRRA", s.I13(34))
      .S("operacao", acc.operation)
      .A("rendAcmDependentes", s.I13(6))
      .A("rendAcmTitular", s.I13(5))
      .A("rendPFEXTRecebidoDependentes", s.I13(4) + s.I13(50))
      .A("rendPFEXTRecebidoTitular", s.I13(3) + s.I13(49))
      .A("rendPJRecebidoDependentes", s.I13(2))
      .A("rendPJRecebidoTitular", s.I13(1))
      .A("resultadoTributavelAR", s.I13(7))
      .A("saldoImpostoPagar", Decimal(quotas))
      .L("tipoConta", quotas > 0 ? "" : std::to_string(intOf(s.reg.num("TIPOCONTA")) % 10))
      .L("tipoContaCEF", caixa ? "2" : "")
      .A("totalContribEmpregadoDomestico", s.I13(24))
      .A("totalImpostoPago", s.I13(35))
      .A("totalResultadosTributaveis", s.I13(8));
  calc.child("parcelamento")
      .L("debitoAutomatico", debit.automatic)
      .L("indicadorPrimeiraQuota", debit.firstQuota)
      .I("numQuotas", Decimal(quotas))
      .A("valorQuota", s.I13(37));
  IDENTIF(calc.child("identificadorDec"), s);

  resumo.child("rendimentosTributaveisDeducoes")
      .A("dependentes", s.I13(12))
      .A("despesasInstrucao", s.I13(13))
      .A("despesasMedicas", s.I13(14))
      .A("livroCaixa", s.I13(18))
      .A("pensaoAlimenticia", s.I13(15))
      .A("pensaoAlimenticiaRRA", s.I13(17))
      .A("pensaoCartoral", s.I13(16))
      .A("previdenciaFAPI", s.I13(11))
      .A("previdenciaOficial", s.I13(9))
      .A("previdenciaOficialRRA", s.I13(10))
      .A("rendRecebidoAcmDependentes", s.I13(6))
      .A("rendRecebidoAcmTitular", s.I13(5))
      .A("rendRecebidoPFEXTDependentes", s.I13(4) + s.I13(50))
      .A("rendRecebidoPFEXTTitular", s.I13(3) + s.I13(49))
      .A("rendRecebidoPJDependentes", s.I13(2))
      .A("rendRecebidoPJTitular", s.I13(1))
      .A("rendTributavelAR", s.I13(7))
      .A("totalDeducoes", s.I13(19))
      .A("totalRendimentos", s.I13(8));
  IDENTIF(resumo.child("identificadorDeclaracao"), s);

  writeFunds(classe, s);
  classe.child("comparativo")
      .A("baseCalcCompleta", s.I13(20))
      .A("baseCalcSimplificada", s.I13(8) - s.calc.DESPADRAO)
      .A("impRestituirCompleta", s.I13(38))
      .A("impRestituirSimplificada", s.I13(31))
      .A("saldoPagarCompleta", s.I13(36))
      .A("saldoPagarSimplificada", s.I13(31))
      .A("totalRendTribCompleta", s.I13(8))
      .A("totalRendTribSimplificada", s.I13(8));
  writeElectoral(classe, s);
  const Record& t = s.tot;
  classe.child("saida")
      .S("cpfProcurador", t.str("CPFINVENT"))
      .D("dtCondicaoNaoResidente", t.date("DATASAIDA"))
      .D("dtCondicaoResidente", t.date("DATADECIS"))
      .T("endProcurador", t.str("ENDINVENT").substr(0, 70))
      .T("nomeProcurador", t.str("NOMINVENT"));
}

}  // namespace tx::exchange::detail
