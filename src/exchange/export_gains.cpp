// The capital-gains items of movables (bensMoveis), shares and quotas (pSocietarias) and foreign
// currency in cash (especie), from the values the gain computation stored in each alienation.
#include <map>

#include "declaration_sections.h"
#include "tx/gains/alienation.h"
#include "tx/gains/brackets.h"
#include "tx/gains/currencies.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {
namespace {

const Decimal k0;
const Decimal k100(100);
const char* const kZero = "0,00";
const char* const kNoCpf = "   .   .   -  ";
const char* const kNoDate = "  /  /    ";

bool yes(const Record& r, const char* f) { return trimBlanks(r.str(f)) == "S"; }
int numOf(const Record& r, const char* f) { return intOf(r.num(f)); }
std::string month2(const char* p, int m) { return p + std::string(m < 10 ? "0" : "") + std::to_string(m); }
Decimal pos(Decimal v) { return max(v, k0); }
Decimal cut2(Decimal v) { return DESPREZA(v, 15, 2); }
std::string pct(Decimal v) { return CONVNRO(v, NumberForm::Percentage); }
std::string amount(Decimal v) { return CONVNRO(v, NumberForm::Amount); }

// Values by attribute name; the attributes are written in the order of a fixed list, each one
// not given written as its kind's zero.
using Values = std::map<std::string, std::string>;

enum class Zeros { Empty, Fixed };  // "" for amounts and percentages, or "0,00" and "0,000000"

void writeInOrder(Element e, std::initializer_list<const char*> names, const Values& v, Zeros zeros) {
  for (const char* n : names) {
    auto it = v.find(n);
    if (it != v.end()) {
      e.L(n, it->second);
      continue;
    }
    const std::string name = n;
    if (name.rfind("cotacao", 0) == 0) e.L(n, "0,0000");
    else if (zeros == Zeros::Empty) e.L(n, "");
    else e.L(n, name.rfind("percentual", 0) == 0 ? "0,000000" : kZero);
  }
}

// The totals of an item's receipts (colecaoParcelaAlienacao of property and movables).
const auto kReceiptTotals = {"custoAquisicaoProporcionalOrigemMEDolarTotal",
                             "custoAquisicaoProporcionalOrigemNacionalRealTotal",
                             "custoAquisicaoProporcionalTotal",
                             "custoAquisicaoTornaProporcionalOrigemMEDolarTotal",
                             "custoAquisicaoTornaProporcionalOrigemNacionalRealTotal",
                             "custoAquisicaoTornaProporcionalTotal",
                             "custoCorretagemDolarTotal",
                             "custoCorretagemTotal",
                             "ganho1ProporcionalTotal",
                             "ganho5ProporcionalTotal",
                             "ganhoCapital1ProporcionalMEDolarTotal",
                             "ganhoCapital1ProporcionalMERealTotal",
                             "ganhoCapital1ProporcionalNacionalRealTotal",
                             "ganhoCapital1ProporcionalRealTotal",
                             "ganhoCapital2ProporcionalOrigemME",
                             "ganhoCapital2ProporcionalOrigemMN",
                             "ganhoCapital3ProporcionalOrigemME",
                             "ganhoCapital3ProporcionalOrigemMN",
                             "ganhoCapital4ProporcionalOrigemME",
                             "ganhoCapital4ProporcionalOrigemMN",
                             "ganhoCapital5ProporcionalMERealTotal",
                             "ganhoCapital5ProporcionalNacionalRealTotal",
                             "ganhoCapital5ProporcionalRealTotal",
                             "impostoDevido2Total",
                             "impostoDevidoTotal",
                             "impostoPagoExteriorTotal",
                             "impostoPagoTotal",
                             "percentualReducaoAplicacaoOutroImovelOrigemME",
                             "percentualReducaoAplicacaoOutroImovelOrigemMN",
                             "percentualReducaoBemPequenoValorOrigemME",
                             "percentualReducaoBemPequenoValorOrigemMN",
                             "percentualReducaoLei11196FR1OrigemME",
                             "percentualReducaoLei11196FR1OrigemMN",
                             "percentualReducaoLei11196FR2OrigemME",
                             "percentualReducaoLei11196FR2OrigemMN",
                             "percentualReducaoLei7713OrigemME",
                             "percentualReducaoLei7713OrigemMN",
                             "percentualReducaoUnicoImovelOrigemME",
                             "percentualReducaoUnicoImovelOrigemMN",
                             "tipoItens",
                             "valorInformadoReducaoAplicacaoOutroImovel",
                             "valorInformadoReducaoAplicacaoOutroImovelOrigemAmbas",
                             "valorInformadoReducaoAplicacaoOutroImovelOrigemME",
                             "valorInformadoReducaoAplicacaoOutroImovelOrigemMN",
                             "valorLiquidoAlienacaoDolarTotal",
                             "valorLiquidoAlienacaoRealTotal",
                             "valorLiquidoAlienacaoTotal",
                             "valorRecebidoDolarTotal",
                             "valorRecebidoRealTotal",
                             "valorRecebidoTotal",
                             "valorReducaoAplicacaoOutroImovelOrigemAmbas",
                             "valorReducaoAplicacaoOutroImovelOrigemME",
                             "valorReducaoAplicacaoOutroImovelOrigemMN",
                             "valorReducaoBemPequenoValorOrigemME",
                             "valorReducaoBemPequenoValorOrigemMN",
                             "valorReducaoLei11196FR1OrigemME",
                             "valorReducaoLei11196FR1OrigemMN",
                             "valorReducaoLei11196FR2OrigemME",
                             "valorReducaoLei11196FR2OrigemMN",
                             "valorReducaoLei7713OrigemME",
                             "valorReducaoLei7713OrigemMN",
                             "valorReducaoUnicoImovelOrigemME",
                             "valorReducaoUnicoImovelOrigemMN"};

// One month received, as the monthly item of a property names its values.
const auto kMonthItem = {"aliquotaMedia",
                         "cotacaoDolar",
                         "custoAquisicaoProporcional",
                         "custoAquisicaoProporcionalOrigemMEDolar",
                         "custoAquisicaoProporcionalOrigemNacionalReal",
                         "custoAquisicaoTornaProporcional",
                         "custoAquisicaoTornaProporcionalOrigemMEDolar",
                         "custoAquisicaoTornaProporcionalOrigemNacionalReal",
                         "custoCorretagem",
                         "custoCorretagemDolar",
                         "dataRecebimento",
                         "ganhoCapital1Proporcional",
                         "ganhoCapital1ProporcionalOrigemMEDolar",
                         "ganhoCapital1ProporcionalOrigemMEReal",
                         "ganhoCapital1ProporcionalOrigemNacionalReal",
                         "ganhoCapital1ProporcionalTotalReal",
                         "ganhoCapital2Proporcional",
                         "ganhoCapital2ProporcionalME",
                         "ganhoCapital2ProporcionalMN",
                         "ganhoCapital3Proporcional",
                         "ganhoCapital3ProporcionalME",
                         "ganhoCapital3ProporcionalMN",
                         "ganhoCapital4Proporcional",
                         "ganhoCapital4ProporcionalME",
                         "ganhoCapital4ProporcionalMN",
                         "ganhoCapital5Proporcional",
                         "ganhoCapital5ProporcionalME",
                         "ganhoCapital5ProporcionalMN",
                         "ganhoCapital5ProporcionalTotalReal",
                         "ganhoCapitalTotal",
                         "impostoDevido",
                         "impostoDevido2",
                         "impostoPago",
                         "impostoPagoExterior",
                         "irrfLei110332004",
                         "percentualGanho",
                         "percentualGanhoOrigemME",
                         "percentualGanhoOrigemNacional",
                         "percentualReducaoAplicacaoOutroImovel",
                         "percentualReducaoAplicacaoOutroImovelME",
                         "percentualReducaoAplicacaoOutroImovelMN",
                         "percentualReducaoBemPequenoValor",
                         "percentualReducaoBemPequenoValorME",
                         "percentualReducaoBemPequenoValorMN",
                         "percentualReducaoLei11196FR1",
                         "percentualReducaoLei11196FR1ME",
                         "percentualReducaoLei11196FR1MN",
                         "percentualReducaoLei11196FR2",
                         "percentualReducaoLei11196FR2ME",
                         "percentualReducaoLei11196FR2MN",
                         "percentualReducaoLei7713",
                         "percentualReducaoLei7713ME",
                         "percentualReducaoLei7713MN",
                         "percentualReducaoUnicoImovel",
                         "percentualReducaoUnicoImovelME",
                         "percentualReducaoUnicoImovelMN",
                         "ultimaParcela",
                         "valorAjuste",
                         "valorAlienacaoOrigemMEDolar",
                         "valorAlienacaoOrigemNacionalDolar",
                         "valorAlienacaoOrigemNacionalReal",
                         "valorInformadoReducaoAplicacaoOutroImovel",
                         "valorInformadoReducaoAplicacaoOutroImovelAmbas",
                         "valorInformadoReducaoAplicacaoOutroImovelME",
                         "valorInformadoReducaoAplicacaoOutroImovelMN",
                         "valorLiquidoAlienacao",
                         "valorLiquidoAlienacaoDolar",
                         "valorLiquidoAlienacaoReal",
                         "valorRecebido",
                         "valorRecebidoDolar",
                         "valorRecebidoReal",
                         "valorReducaoAplicacaoOutroImovel",
                         "valorReducaoAplicacaoOutroImovelME",
                         "valorReducaoAplicacaoOutroImovelMN",
                         "valorReducaoBemPequenoValor",
                         "valorReducaoBemPequenoValorME",
                         "valorReducaoBemPequenoValorMN",
                         "valorReducaoLei11196FR1",
                         "valorReducaoLei11196FR1ME",
                         "valorReducaoLei11196FR1MN",
                         "valorReducaoLei11196FR2",
                         "valorReducaoLei11196FR2ME",
                         "valorReducaoLei11196FR2MN",
                         "valorReducaoLei7713",
                         "valorReducaoLei7713ME",
                         "valorReducaoLei7713MN",
                         "valorReducaoUnicoImovel",
                         "valorReducaoUnicoImovelME",
                         "valorReducaoUnicoImovelMN"};

const auto kApuracao = {"cotacaoDolarOrigemME",
                        "cotacaoDolarOrigemNacional",
                        "custoAquisicao",
                        "custoAquisicaoOrigemMEDolar",
                        "custoAquisicaoOrigemNacionalReal",
                        "custoCorretagem",
                        "custoCorretagemDolar",
                        "custoCorretagemOrigemMEDolar",
                        "custoCorretagemOrigemNacionalDolar",
                        "ganhoCapital1",
                        "ganhoCapital1OrigemMEDolar",
                        "ganhoCapital1OrigemMEReal",
                        "ganhoCapital1OrigemNacionalReal",
                        "ganhoCapitalTotalExterior",
                        "percentualCustoAquisicaoOrigemME",
                        "percentualCustoAquisicaoOrigemMN",
                        "valorAlienacao",
                        "valorAlienacaoDolar",
                        "valorAlienacaoOrigemMEDolar",
                        "valorAlienacaoOrigemNacionalDolar",
                        "valorLiquidoAlienacao",
                        "valorLiquidoAlienacaoDolar",
                        "valorLiquidoAlienacaoOrigemMEDolar",
                        "valorLiquidoAlienacaoOrigemNacionalDolar",
                        "valorLiquidoAlienacaoOrigemNacionalReal"};

// "dd/mm/20yy" of a month received; "01" when the day was not typed (`noDay` then set).
std::string receiptDate(const Record& a, int m, int year, bool& noDay) {
  int day = numOf(a, month2("DIA_REC", m).c_str());
  if (day == 0) noDay = true;
  char when[16];
  std::snprintf(when, sizeof when, "%02d/%02d/%04d", day ? day : 1, m, year);
  return when;
}

const char* lastInstalment(const Record& a, int m) {
  return !a.date("DATA_PAR").empty() && a.date("DATA_PAR").month() == m ? "1" : "0";
}

std::string gainNumber(const Sheet& s) {
  char n[16];
  std::snprintf(n, sizeof n, "%2d", (s.out.NROGAN + 1) % 100);
  return n;
}

// The attributes a final estate return gives every item: the decision date, the due date and
// the motive of the transmission.
struct EstateDates {
  std::string decided, due, motive;
};
EstateDates estateDates(const Sheet& s) {
  const bool final = s.tot.str("DECFINAL") == "S";
  const bool decision = final && yes(s.tot, "DECJUDI");
  return {decision ? dateForm(s.tot.date("DATADECIS")) : " /  /  ",
          final ? s.in.edition->filingDeadline.shown() : " /  /  ", final ? (decision ? "1" : "0") : "1"};
}

// Natures of a movable: code -> natureza.
std::string movableNature(int code) {
  switch (code) {
    case 11: return "9";
    case 12: return "12";
    case 13: return "17";
    case 14: return "15";
    case 15: return "16";
    default: break;
  }
  static const char* const codes[] = {"1", "1", "3", "4", "13", "5", "6", "7", "8", "11", "10"};
  return code >= 0 && code <= 10 ? codes[code] : "1";
}

// The consolidation of one item (the blank CPF and dates, then the eight values).
void itemConsolidation(Element c, const Record& a, bool withheld) {
  c.L("cpf", kNoCpf).L("dataFimPermanencia", kNoDate).L("dataInicioPermanencia", kNoDate);
  const Decimal lei = withheld ? a.num("LEI_11083") : k0;
  const bool instalments = yes(a, "VEN_PRAZO");
  if (yes(a, "VENDAANT")) {
    const Decimal deferred = a.num("IMP_DIFE");
    c.A("impostoDevidoAnoAtual", a.num("VAL_IMPOSP"))
        .A("impostoDiferidoAnosAnteriores", deferred)
        .A("impostoDiferidoAnosPosteriores", withheld ? deferred - a.num("IMPPAGO") : a.num("VAL_IMPOSV") - a.num("VAL_IMPOSP"))
        .A("impostoReferenteAlienacaoAnoAtual", k0)
        .A("impostoTotal", withheld ? deferred : a.num("VAL_IMPOSV"))
        .A("totalImpostoPago", a.num("IMPPAGO"))
        .A("totalRendIsentosNaoTributaveis", k0)
        .A("totalRendSujeitosTributacao", k0);
  } else {
    const Decimal total = a.num("VAL_TRIBU").isZero() ? k0 : a.num("VAL_IMPOSV");
    const Decimal ofYear = (instalments ? a.num("VAL_IMPOSP") : total) - lei;
    c.A("impostoDevidoAnoAtual", ofYear)
        .A("impostoDiferidoAnosAnteriores", a.num("IMP_DIFE"))
        .A("impostoDiferidoAnosPosteriores", instalments ? total - a.num("VAL_IMPOSP") : k0)
        .A("impostoReferenteAlienacaoAnoAtual", total + a.num("IMP_DIFE"))
        .A("impostoTotal", total)
        .A("totalImpostoPago", a.num("IMPPAGO"))
        .A("totalRendIsentosNaoTributaveis", a.num("VAL_NAOTRI"))
        .A("totalRendSujeitosTributacao", a.num("GAN_TRIV") - a.num("IMPPAGO"));
  }
  if (withheld) c.A("valorIRF", lei);
  else c.L("valorIRF", kZero);
}

void fixedAdjustment(Element adj) {
  adj.L("aliquotaMedia", "0,00000").L("faixasCalculoImposto", "");
  for (const char* n : {"ganhoCapitalTotal", "iRRFLei110332004", "impostoDevido", "impostoDevido2",
                        "impostoDevidoNoBrasilRelativoParcelasAnteriores", "impostoDevidoRelativoParcelasAnteriores",
                        "impostoPago", "impostoPagoExterior", "saldoImpostoDevido", "saldoImpostoDevidoNoBrasil",
                        "totalImpostoPagoExteriorPassivelCompensacao"})
    adj.L(n, kZero);
}

std::string bandsOf(const Record& a) {
  gains::BandTax bands = gains::VALIMP(a.num("GAN_TRIV"), a.num("GANHOAN"), a.date("DATA_ALI"));
  return bands.progressive ? gains::bandText(bands) : "";
}

// GCAP_MOVEL: one movable good or right, in Brazil or abroad.
bool GCAP_MOVEL(Element parent, Sheet& s, const GainFrame& f, const Record& a) {
  const int year = s.in.edition->baseYear;
  if (!a.date("DATA_ALI").empty() && a.date("DATA_ALI").year() > year) {
    s.notice({"GCAP de bem móvel com data posterior ao ano Base", "Não será transferido para a Receita"});
    return false;
  }
  const bool out = gains::abroad(a);
  const bool small = gains::smallValueApplies(a);
  const bool instalments = yes(a, "VEN_PRAZO");
  const std::string nature = movableNature(numOf(a, "CODNATUR"));
  const Decimal brokerage = a.num("VAL_CORR"), sellRate = a.num("DOLARVEN"), buyRate = a.num("DOLARAQU");
  const Decimal dollars = a.num("VALALIUS"), net = dollars - brokerage;
  const Decimal aquiBr = a.num("AQUI_BR"), aquiUs = a.num("AQUI_US");
  const gains::OriginSplit split = gains::originSplit(a);
  const Decimal nationalCostReal = cut2(aquiBr * buyRate);
  const Decimal gcapUs = a.num("GCAP_US"), gcapBr = a.num("GCAP_BR");
  const EstateDates estate = estateDates(s);

  Element item = parent.child("item");
  char code[8];
  std::snprintf(code, sizeof code, "%04d", numOf(a, "BEM_NRO"));
  item.L("alienacaoAPrazo", instalments ? "1" : "0")
      .L("alienacaoAPrazoMovelAux", "")
      .L("alienacaoAnoAnterior", "")
      .L("alienacaoParcial", a.num("GANHOAN").isZero() ? "0" : "1")
      .L("bemGrandeValor", small ? "0" : "")
      .L("bemGrandeValorOperacao", small ? "0" : "")
      .L("codigoOperacao", code)
      .A("corretagemAnosAnteriores", a.num("CORR_ANTE"))
      .L("cotacaoDolarDataAlienacao", out ? CONVNRO(sellRate, NumberForm::Rate) : "0,0000")
      .C("cpf", a.str("CPFALIEN"))
      .A("custoCorretagem", brokerage)
      .D("dataAlienacao", a.date("DATA_ALI"))
      .D("dataFimPermanencia", f.to)
      .D("dataInicioPermanencia", f.from)
      .D("dataRecebimentoUltimaParcela", a.date("DATA_PAR"))
      .L("dataTransitoJulgado", estate.decided)
      .L("dataVencimentoTCM", estate.due)
      .A("ganhoCapitalAlienacaoAnterior", a.num("GANHOAN"))
      .L("inCobranca", "1")
      .L("motivoTransmissaoCausaMortisDecisaoJudicial", estate.motive)
      .L("natureza", nature)
      .T("nomePaisDeclarante", f.country)
      .L("numeroItem", "")
      .L("paisAcordo", a.num("IMP_PAGEX") > k0 ? trimBlanks(a.str("CODEXTE")) : "")
      .L("paisResidencia", "105")
      .L("recebimentoUltimaParcelaAnoAnterior", "")
      .L("residenteBrasil", "")
      .L("temUltimaParcela", instalments && !a.date("DATA_PAR").empty() ? "1" : "0");
  if (out)
    item.A("valorAlienacao", k0)
        .A("valorAlienacaoDolar", dollars)
        .A("valorAlienacaoReal", (dollars * sellRate).round(2))
        .A("valorCorretagemDolar", brokerage)
        .A("valorCorretagemReal", (brokerage * sellRate).round(2))
        .A("valorImpostoExteriorReal", a.num("IMP_PAGEX"));
  else
    item.A("valorAlienacao", a.num("VAL_ALI"))
        .A("valorAlienacaoDolar", k0)
        .A("valorAlienacaoReal", k0)
        .A("valorCorretagemDolar", k0)
        .A("valorCorretagemReal", brokerage)
        .A("valorImpostoExteriorReal", k0);
  const Decimal earlier = yes(a, "VENDAANT") ? a.num("VAL_ANTE") - a.num("VAL_DIFE") : k0;
  item.A("valorLiquidoRecebidoAnosAnteriores", earlier).A("valorRecebidoAnosAnteriores", earlier);

  // 1. the good, its acquisition and purchasers.
  Element good = item.child("bemMovel");
  const std::string description = trimBlanks(a.str("ESPC_BEM"));
  good.L("bemAdquiridoNoBrasil", out ? "0" : "1")
      .T("especificacao", description.empty() ? "..." : description)
      .L("sujeitoRegistroPublico", out || yes(a, "SUJREG") ? "1" : "0");
  Element acq = good.child("aquisicao");
  if (out) {
    const char* origin = aquiBr > k0 && aquiUs > k0 ? "3" : aquiBr > k0 ? "1" : "2";
    acq.R("cotacaoDolarDataAquisicao", buyRate)
        .A("custoAquisicao", k0)
        .A("custoAquisicaoOrigemMEDolar", aquiUs)
        .A("custoAquisicaoOrigemNacionalDolar", aquiBr)
        .A("custoAquisicaoOrigemNacionalReal", (aquiBr * buyRate).round(2))
        .A("custoAquisicaoTotalDolar", aquiUs + aquiBr)
        .D("dataAquisicao", a.date("DATA_ADQ"))
        .L("origemRendimentos", origin)
        .A("percentualCustoAquisicaoOrigemME", split.foreign.round(2))
        .A("percentualCustoAquisicaoOrigemNacional", split.national.truncate(2));
  } else {
    acq.L("cotacaoDolarDataAquisicao", "0,0000")
        .A("custoAquisicao", a.num("CUS_ATUAL"))
        .A("custoAquisicaoOrigemMEDolar", k0)
        .A("custoAquisicaoOrigemNacionalDolar", k0)
        .A("custoAquisicaoOrigemNacionalReal", k0)
        .D("dataAquisicao", a.date("DATA_ADQ"))
        .L("origemRendimentos", "")
        .A("percentualCustoAquisicaoOrigemME", k0)
        .A("percentualCustoAquisicaoOrigemNacional", k0);
  }
  const bool noPurchaser = nature == "9" || nature == "15" || nature == "17";
  if (noPurchaser) {
    good.child("adquirentes").L("tipoItens", "serpro.ppgd.irpf.gcap.adquirente.Adquirente");
  } else if (!writePurchasers(good, a)) {
    s.notice({"Erro no preenchimento dos campos ", " CPF e Nome do(s) adquirente(s)",
              "Gcap nro " + gainNumber(s) + " - Bem Movel ", "Transferência interrompida. Confira o preenchimento!"});
    return false;
  }

  // 2. and 3. the computation and its final form.
  Values ap, fin;
  if (out) {
    const bool interest = nature == "17";
    const Decimal whole = gcapUs + gcapBr;
    const Decimal saleNationalReal = cut2(a.num("ALIE_BR") * sellRate);
    ap["cotacaoDolarOrigemME"] = ap["cotacaoDolarOrigemNacional"] = CONVNRO(sellRate, NumberForm::Rate);
    ap["custoAquisicaoOrigemMEDolar"] = amount(aquiUs);
    ap["custoAquisicaoOrigemNacionalReal"] = amount(nationalCostReal);
    ap["custoCorretagemDolar"] = amount(brokerage);
    ap["custoCorretagemOrigemMEDolar"] = amount((brokerage * split.foreign / k100).round(2));
    ap["custoCorretagemOrigemNacionalDolar"] = amount((brokerage * split.national / k100).round(2));
    ap["ganhoCapital1OrigemMEDolar"] = amount(interest ? k0 : pos(a.num("ALIE_US") - aquiUs));
    ap["ganhoCapital1OrigemMEReal"] = amount(interest ? k0 : gcapUs);
    ap["ganhoCapital1OrigemNacionalReal"] = amount(interest ? whole : gcapBr);
    ap["ganhoCapitalTotalExterior"] = amount(whole);
    ap["percentualCustoAquisicaoOrigemME"] = amount(split.foreign.round(2));
    ap["percentualCustoAquisicaoOrigemMN"] = amount(split.national.truncate(2));
    ap["valorAlienacaoDolar"] = amount(dollars);
    ap["valorAlienacaoOrigemNacionalDolar"] =
        amount(interest ? dollars : (dollars * split.national / k100).round(2));
    ap["valorLiquidoAlienacaoDolar"] = amount(net);
    ap["valorLiquidoAlienacaoOrigemMEDolar"] = amount(a.num("ALIE_US"));
    ap["valorLiquidoAlienacaoOrigemNacionalDolar"] = amount(interest ? a.num("ALIE_US") : a.num("ALIE_BR"));
    ap["valorLiquidoAlienacaoOrigemNacionalReal"] = amount(interest ? whole : saleNationalReal);
    for (const char* n : {"custoAquisicaoOrigemMEDolar", "custoAquisicaoOrigemNacionalReal", "ganhoCapital1OrigemMEDolar",
                          "ganhoCapital1OrigemMEReal", "ganhoCapital1OrigemNacionalReal",
                          "valorLiquidoAlienacaoOrigemMEDolar", "valorLiquidoAlienacaoOrigemNacionalDolar",
                          "valorLiquidoAlienacaoOrigemNacionalReal"})
      fin[n] = ap[n];
    fin["valorAlienacaoOrigemMEDolar"] = amount(dollars);
    fin["valorAlienacaoOrigemNacionalDolar"] = amount(a.num("ALIE_BR"));
  } else {
    ap["custoAquisicao"] = amount(a.num("CUS_ATUAL"));
    ap["custoCorretagem"] = amount(brokerage);
    ap["ganhoCapital1"] = amount(a.num("GAN_TRIV"));
    ap["valorAlienacao"] = amount(a.num("VAL_ALI"));
    ap["valorLiquidoAlienacao"] = amount(a.num("VAL_ALI") - brokerage);
  }
  writeInOrder(item.child("apuracao"), kApuracao, ap, Zeros::Empty);
  writeInOrder(item.child("apuracaoFinal"), kApuracao, fin, Zeros::Empty);

  // 4. the months received.
  Element col = item.child("colecaoParcelaAlienacao");
  Values tot{{"tipoItens", "serpro.ppgd.irpf.gcap.alienacao.ParcelaAlienacaoBem"}};
  bool noDay = false;
  std::vector<Values> months;
  if (instalments && out) {
    Decimal foreignCosts, nationalCosts, brokerages, foreignGains, nationalGains;
    for (int m = 1; m <= 12; ++m) {
      const Decimal D = a.num(month2("REC_USA", m));
      if (D <= k0) continue;
      const Decimal B = a.num(month2("VAL_COR", m)), r = a.num(month2("VAL_USA", m));
      const Decimal q = net.isZero() ? k0 : ((D - B) / net).round(9);
      const Decimal costBr = (aquiBr * q).round(2), costUs = min((aquiUs * q).round(2), aquiUs);
      const Decimal costBrReal = cut2(costBr * buyRate);
      const Decimal partUs = D * split.foreign / k100, partBr = D * split.national / k100;
      const Decimal gainUsDollars = partUs - costUs - B;
      const Decimal gainBr = cut2(partBr * r) - costBrReal;
      const Decimal gainUs = (gainUsDollars * r).round(2);
      const Decimal taxable = pos(gainUs + gainBr);
      const Decimal tax = a.num(month2("IMP_DEV", m)), abroadPaid = a.num(month2("IMP_LEI", m));
      foreignCosts += costUs;
      nationalCosts += costBrReal;
      brokerages += B;
      foreignGains += partUs - costUs - (B * split.foreign / k100);
      nationalGains += gainBr;
      Values v;
      v["aliquotaMedia"] = CONVNRO(a.num("PERIMP"), NumberForm::Rate);
      v["cotacaoDolar"] = CONVNRO(r, NumberForm::Rate);
      v["custoAquisicaoProporcionalOrigemMEDolar"] = amount(costUs);
      v["custoAquisicaoProporcionalOrigemNacionalReal"] = amount(costBrReal);
      v["custoCorretagem"] = kZero;
      v["custoCorretagemDolar"] = amount(B);
      v["dataRecebimento"] = receiptDate(a, m, year, noDay);
      v["ganhoCapital1ProporcionalOrigemMEDolar"] = amount(gainUsDollars.round(2));
      v["ganhoCapital1ProporcionalOrigemMEReal"] = amount(gainUs);
      v["ganhoCapital1ProporcionalOrigemNacionalReal"] = amount(gainBr);
      v["ganhoCapital1ProporcionalTotalReal"] = amount(taxable);
      v["impostoDevido"] = amount(tax);
      v["impostoDevido2"] = amount(tax - abroadPaid);
      v["impostoPago"] = amount(a.num(month2("IMP_PAG", m)));
      v["impostoPagoExterior"] = amount(abroadPaid);
      v["ultimaParcela"] = lastInstalment(a, m);
      v["valorAlienacaoOrigemNacionalDolar"] = amount(partBr.round(2));
      v["valorAlienacaoOrigemNacionalReal"] = amount(cut2(partBr * r));
      v["valorLiquidoAlienacaoDolar"] = amount(D - B);
      v["valorRecebidoDolar"] = amount(D);
      months.push_back(std::move(v));
    }
    tot["custoAquisicaoProporcionalOrigemMEDolarTotal"] = amount(foreignCosts);
    tot["custoAquisicaoProporcionalOrigemNacionalRealTotal"] = amount(nationalCosts);
    tot["custoCorretagemDolarTotal"] = amount(brokerages);
    tot["ganhoCapital1ProporcionalMEDolarTotal"] = amount((foreignGains - brokerages).round(2));
    tot["ganhoCapital1ProporcionalMERealTotal"] = tot["ganhoCapital1ProporcionalRealTotal"] =
        amount(a.num("VAL_TRIBU"));
    tot["ganhoCapital1ProporcionalNacionalRealTotal"] = amount(nationalGains);
    tot["impostoDevido2Total"] = tot["impostoDevidoTotal"] = amount(a.num("VAL_IMPOSP"));
    tot["impostoPagoTotal"] = amount(a.num("IMPPAGO"));
    tot["valorLiquidoAlienacaoDolarTotal"] = amount(a.num("VAL_RECUS") - brokerages);
    tot["valorRecebidoDolarTotal"] = amount(a.num("VAL_RECUS"));
  } else if (instalments) {
    const Decimal received = a.num("VAL_RECOL"), whole = a.num("VAL_ALI") - brokerage;
    tot["custoAquisicaoProporcionalTotal"] = amount((received * a.num("CUS_ATUAL") / whole).round(2));
    tot["custoCorretagemTotal"] = amount(brokerage);
    tot["ganho1ProporcionalTotal"] = amount((received - received * a.num("CUS_ATUAL") / whole).round(2));
    tot["impostoDevidoTotal"] = amount(a.num("VAL_IMPOSP"));
    tot["impostoPagoTotal"] = amount(a.num("IMPPAGO"));
    tot["valorInformadoReducaoAplicacaoOutroImovel"] = CONVNRO(a.num("PERART31"), NumberForm::Rate);
    tot["valorLiquidoAlienacaoTotal"] = tot["valorRecebidoTotal"] = amount(received);
    for (int m = 1; m <= 12; ++m) {
      const Decimal V = a.num(month2("REC_MES", m));
      if (V <= k0) continue;
      const Decimal taxable = a.num(month2("VAL_TRI", m)), tax = a.num(month2("IMP_DEV", m));
      Values v;
      v["aliquotaMedia"] = pct(a.num("PERIMP"));
      v["custoAquisicaoProporcional"] = amount(V - taxable);
      v["custoCorretagem"] = v["custoCorretagemDolar"] = kZero;
      v["dataRecebimento"] = receiptDate(a, m, year, noDay);
      v["ganhoCapital1Proporcional"] = amount(taxable);
      v["impostoDevido"] = v["impostoDevido2"] = amount(tax);
      v["impostoPago"] = amount(a.num(month2("IMP_PAG", m)));
      v["ultimaParcela"] = lastInstalment(a, m);
      v["valorLiquidoAlienacao"] = v["valorRecebido"] = amount(V);
      months.push_back(std::move(v));
    }
  }
  writeInOrder(col, kReceiptTotals, tot, Zeros::Fixed);
  for (const Values& v : months) writeInOrder(col.child("item"), kMonthItem, v, out ? Zeros::Empty : Zeros::Fixed);
  if (noDay) s.notice({"G. Bem Móvel nro." + std::to_string(numOf(a, "BEM_NRO")), "Mes sem dia marcado assumido dia 01"});

  // 5. to 7. the tax, the adjustment and the consolidation of the good.
  item.child("calculoImposto")
      .L("aliquotaMedia", pct(a.num("PERIMP")))
      .L("faixasCalculoImposto", bandsOf(a))
      .A("ganhoCapitalTotal", a.num("GAN_TRIV"))
      .L("iRRFLei110332004", kZero)
      .A("impostoDevido", a.num("VAL_IMPOSV"))
      .A("impostoDevido2", a.num("VAL_IMPOSV"))
      .A("impostoPago", a.num("IMPPAGO"))
      .L("totalImpostoPagoExteriorPassivelCompensacao", kZero);
  Element adj = item.child("ajuste");
  if (out) {
    const Decimal due = instalments ? a.num("VAL_IMPOSP") : a.num("VAL_IMPOSV");
    adj.L("aliquotaMedia", pct(a.num("PERIMP")))
        .L("faixasCalculoImposto", "")
        .A("ganhoCapitalTotal", a.num("VAL_TRIBU"))
        .L("iRRFLei110332004", kZero)
        .A("impostoDevido", due)
        .A("impostoDevido2", due);
    const Date last = a.date("DATA_PAR");
    if (!last.empty()) {
      const Decimal T = a.num(month2("IMP_DEV", last.month()));
      adj.A("impostoDevidoNoBrasilRelativoParcelasAnteriores", a.num("VAL_IMPOSP") - T)
          .A("impostoDevidoRelativoParcelasAnteriores", a.num("VAL_IMPOSP") - T)
          .A("impostoPago", a.num("IMPPAGO"))
          .A("impostoPagoExterior", a.num("VAL_PARTE"))
          .A("saldoImpostoDevido", T)
          .A("saldoImpostoDevidoNoBrasil", T);
    } else {
      for (const char* n : {"impostoDevidoNoBrasilRelativoParcelasAnteriores", "impostoDevidoRelativoParcelasAnteriores",
                            "impostoPago", "impostoPagoExterior", "saldoImpostoDevido", "saldoImpostoDevidoNoBrasil"})
        adj.L(n, kZero);
    }
    adj.L("totalImpostoPagoExteriorPassivelCompensacao", kZero);
  } else {
    fixedAdjustment(adj);
  }
  itemConsolidation(item.child("consolidacao"), a, false);
  ++s.out.NROGAN;
  return true;
}

// The kind letter of a participation from the first five letters of its text.
char participationLetter(const Record& a) {
  const std::string t = trimBlanks(a.str("NATUOPER")).substr(0, 5);
  static const std::pair<const char*, char> letters[] = {{"Acoes", 'A'}, {"Quota", 'Q'}, {"FII (", 'F'}, {"Fundo", 'P'},
                                                         {"FI.Co", 'C'}, {"FInve", 'E'}, {"Outro", 'O'}};
  for (const auto& [prefix, letter] : letters)
    if (t == prefix) return letter;
  return 'Q';
}

// GCAP_PARTSOC: one alienation of shares or quotas.
bool GCAP_PARTSOC(Element parent, Sheet& s, const GainFrame& f, const Record& a,
                  const std::vector<const Record*>& ops) {
  const int year = s.in.edition->baseYear;
  if (!a.date("DATA_ALI").empty() && a.date("DATA_ALI").year() > year) {
    s.notice({"GCAP Participação societária com data posterior ao ano Base", "Ele não será transferido para a Receita"});
    return false;
  }
  const bool small = gains::smallValueApplies(a), instalments = yes(a, "VEN_PRAZO");
  const char letter = participationLetter(a);
  std::string acquisitionKind = "3";
  if (letter == 'O') acquisitionKind = "4";
  else if (letter == 'A' && !ops.empty()) acquisitionKind = std::to_string(numOf(*ops.front(), "TIPO_ACAO"));
  Decimal acquired, sold;
  for (const Record* op : ops) (numOf(*op, "TIPO_OPER") == 3 ? sold : acquired) += op->num("MOV_ACAO");
  const int op = numOf(a, "COD_OPER");
  static const char* const natures[] = {"14", "14", "12", "13", "11"};
  const EstateDates estate = estateDates(s);
  const Decimal value = a.num("VAL_ALI"), brokerage = a.num("VAL_CORR"), lei = a.num("LEI_11083");

  Element item = parent.child("item");
  char code[8];
  std::snprintf(code, sizeof code, "%04d", numOf(a, "BEM_NRO"));
  const Decimal earlier = yes(a, "VENDAANT") ? a.num("VAL_ANTE") - a.num("VAL_DIFE") : k0;
  item.L("alienacaoAPrazo", instalments ? "1" : "0")
      .L("alienacaoAPrazoPartSocAux", "")
      .L("alienacaoAnoAnterior", "")
      .L("alienacaoParcial", a.num("GANHOAN").isZero() ? "0" : "1")
      .L("bemGrandeValor", small ? "0" : "")
      .L("bemGrandeValorOperacao", small ? "0" : "")
      .L("codigoOperacao", code)
      .L("corretagemAnosAnteriores", kZero)
      .L("cotacaoDolarDataAlienacao", "0,0000")
      .C("cpf", a.str("CPFALIEN"))
      .A("custoCorretagem", brokerage)
      .D("dataAlienacao", a.date("DATA_ALI"))
      .D("dataFimPermanencia", f.to)
      .D("dataInicioPermanencia", f.from)
      .D("dataRecebimentoUltimaParcela", a.date("DATA_PAR"))
      .L("dataTransitoJulgado", estate.decided)
      .L("dataVencimentoTCM", estate.due)
      .A("ganhoCapitalAlienacaoAnterior", a.num("GANHOAN"))
      .L("motivoTransmissaoCausaMortisDecisaoJudicial", estate.motive)
      .L("natureza", op >= 0 && op <= 4 ? natures[op] : "14")
      .S("nomePaisDeclarante", f.country)
      .L("numeroItem", "")
      .L("paisResidencia", "105")
      .L("recebimentoUltimaParcelaAnoAnterior", "")
      .L("residenteBrasil", "")
      .L("temUltimaParcela", instalments && !a.date("DATA_PAR").empty() ? "1" : "0")
      .L("territorioParaisoFiscal", "")
      .A("valorAlienacao", value)
      .A("valorLiquidoRecebidoAnosAnteriores", earlier)
      .A("valorRecebidoAnosAnteriores", earlier);

  // 1. the company.
  item.child("participacaoSocietaria")
      .S("cnpj", documentMask(trimBlanks(a.str("CGC_SOCIE"))))
      .L("especie", std::string(1, letter))
      .T("municipio", s.in.municipality ? s.in.municipality(a.str("CID_SOCIE"), a.str("EST_SOCIE")) : "")
      .T("nome", trimBlanks(a.str("ESPC_BEM")).substr(0, 60))
      .S("uf", a.str("EST_SOCIE"));
  // 2. the computation.
  item.child("apuracao")
      .A("custoAquisicao", a.num("CUS_ATUAL"))
      .A("custoCorretagem", brokerage)
      .A("ganhoCapital1", a.num("GAN_TRIV"))
      .A("valorAlienacao", value)
      .A("valorLiquidoAlienacao", value - brokerage);
  // 3. the months received.
  Element col = item.child("colecaoParcelaAlienacao");
  const Decimal received = a.num("VAL_RECOL"), taxable = a.num("VAL_TRIBU"), taxP = a.num("VAL_IMPOSP");
  if (instalments)
    col.A("custoAquisicaoProporcionalTotal", received - taxable)
        .L("custoCorretagemTotal", kZero)
        .A("ganhoProporcionalTotal", taxable)
        .A("impostoDevido2Total", taxP - lei)
        .A("impostoDevidoTotal", taxP)
        .A("impostoPagoTotal", taxP)
        .A("irrfLei110332004Total", lei);
  else
    for (const char* n : {"custoAquisicaoProporcionalTotal", "custoCorretagemTotal", "ganhoProporcionalTotal",
                          "impostoDevido2Total", "impostoDevidoTotal", "impostoPagoTotal", "irrfLei110332004Total"})
      col.L(n, kZero);
  col.L("tipoItens", "serpro.ppgd.irpf.gcap.alienacao.ParcelaAlienacao");
  if (instalments) col.A("valorLiquidoAlienacaoTotal", received).A("valorRecebidoTotal", received);
  else col.L("valorLiquidoAlienacaoTotal", kZero).L("valorRecebidoTotal", kZero);
  bool noDay = false;
  if (instalments)
    for (int m = 1; m <= 12; ++m) {
      const Decimal V = a.num(month2("REC_MES", m));
      if (V <= k0) continue;
      const Decimal mt = a.num(month2("VAL_TRI", m)), tax = a.num(month2("IMP_DEV", m));
      const Decimal withheld = a.num(month2("IMP_LEI", m));
      Element it = col.child("item");
      it.R("aliquotaMedia", a.num("PERIMP"))
          .A("custoAquisicaoProporcional", V - mt)
          .L("custoAquisicaoTornaProporcional", kZero)
          .L("custoCorretagem", kZero)
          .L("dataRecebimento", receiptDate(a, m, year, noDay))
          .A("ganhoCapital1Proporcional", mt);
      for (const char* n : {"ganhoCapital2Proporcional", "ganhoCapital3Proporcional", "ganhoCapital4Proporcional",
                            "ganhoCapital5Proporcional", "ganhoCapitalTotal"})
        it.L(n, kZero);
      it.A("impostoDevido", tax)
          .A("impostoDevido2", tax - withheld)
          .A("impostoPago", a.num(month2("IMP_PAG", m)))
          .A("irrfLei110332004", withheld)
          .R("percentualGanho", a.num("PER_TRI"));
      for (const char* n : {"percentualReducaoAplicacaoOutroImovel", "percentualReducaoBemPequenoValor",
                            "percentualReducaoLei11196FR1", "percentualReducaoLei11196FR2", "percentualReducaoLei7713",
                            "percentualReducaoUnicoImovel"})
        it.L(n, "0,000000");
      it.L("ultimaParcela", lastInstalment(a, m))
          .L("valorInformadoReducaoAplicacaoOutroImovel", kZero)
          .A("valorLiquidoAlienacao", V)
          .A("valorRecebido", V);
      for (const char* n : {"valorReducaoAplicacaoOutroImovel", "valorReducaoBemPequenoValor", "valorReducaoLei11196FR1",
                            "valorReducaoLei11196FR2", "valorReducaoLei7713", "valorReducaoUnicoImovel"})
        it.L(n, kZero);
    }
  if (noDay)
    s.notice({"G. Participação nro." + std::to_string(numOf(a, "BEM_NRO")), "Mes sem dia marcado assumido dia 01"});
  // 4. the acquisition: the average cost of the quotas.
  Element acq = item.child("colecaoParcelaAquisicaoParticipacaoSocietaria");
  const Decimal average = acquired.isZero() ? k0 : a.num("CUS_ATUAL") / acquired;
  acq.A("custoAquisicaoTotal", a.num("CUS_ATUAL"))
      .R("custoMedioTotal", average)
      .I("quantidadeQuotasTotal", acquired.truncate(0))
      .L("tipoItens", "serpro.ppgd.irpf.gcap.psocietarias.ParcelaAquisicaoParticipacaoSocietaria");
  Element ai = acq.child("item");
  ai.L("cotacaoDolar", "0,0000")
      .A("custoAquisicao", a.num("CUS_ATUAL"))
      .L("custoAquisicaoOrigemMEDolar", kZero)
      .L("custoAquisicaoOrigemNacionalDolar", kZero)
      .L("custoAquisicaoOrigemNacionalReal", kZero)
      .L("custoAquisicaoTotalDolar", kZero)
      .R("custoMedio", average)
      .L("data", kNoDate)
      .L("especieAquisicao", acquisitionKind)
      .L("indice", "0")
      .L("percentualCustoTotal", "0,000000")
      .L("percentualCustoTotalDolar", "0,000000")
      .L("percentualCustoTotalReal", "0,000000")
      .I("quantidadeQuotas", sold.truncate(0));
  Element alien = ai.child("participacaoSocietariaAlienada");
  alien.L("custoMedioInicial", "0,000000").L("estoqueInicial", kZero).L("saldoInicial", kZero);
  alien.child("operacoesParticipacaoSocietaria")
      .L("custoMedioInicial", "0,000000")
      .L("estoqueInicial", kZero)
      .L("saldoInicial", kZero)
      .L("tipoItens", "serpro.ppgd.irpf.gcap.psocietarias.OperacaoParticipacaoSocietaria")
      .L("totalQtdAdquirida", kZero)
      .L("totalQtdAlienada", kZero)
      .L("ultimoCustoMedioTransportado", "0,000000");
  // 5. the purchasers.
  if (!writePurchasers(item, a)) {
    s.notice({"Erro no preenchimento dos campos", " CPF e Nome do(s) adquirente(s)",
              " Gcap nro " + gainNumber(s) + "- Participacao societária ",
              "Transferência interrompida. Confira o preenchimento!"});
    return false;
  }
  // 6. to 8. the tax, the adjustment and the consolidation.
  item.child("calculoImposto")
      .L("aliquotaMedia", pct(a.num("PERIMP")))
      .L("faixasCalculoImposto", bandsOf(a))
      .A("ganhoCapitalTotal", a.num("GAN_TRIV"))
      .A("iRRFLei110332004", lei)
      .A("impostoDevido", a.num("VAL_IMPOSV"))
      .A("impostoDevido2", a.num("VAL_IMPOSV") - lei)
      .A("impostoPago", a.num("IMPPAGO"))
      .L("totalImpostoPagoExteriorPassivelCompensacao", kZero);
  fixedAdjustment(item.child("ajuste"));
  itemConsolidation(item.child("consolidacao"), a, true);
  ++s.out.NROGAN;
  return true;
}

// GCAP_ESPECIE: one alienation of foreign currency in cash with its operations; false when it
// is left out (dated after the base year).
bool GCAP_ESPECIE(Element parent, Sheet& s, const GainFrame& f, const Record& a,
                  const std::vector<const Record*>& ops) {
  if (!a.date("DATA_ALI").empty() && a.date("DATA_ALI").year() > s.in.edition->baseYear) {
    s.notice({"GCAP em Especie com data posterior ao ano Base", "Ele não será transferido para a Receita"});
    return false;
  }
  Decimal S, P, V;
  const Record* first = nullptr;
  for (const Record* op : ops) {
    switch (numOf(*op, "TIPO_OPER")) {
      case 1:
        S += op->num("MOV_ACAO");
        if (!first) first = op;
        break;
      case 2: P += op->num("MOV_ACAO"); break;
      case 3: V += op->num("MOV_ACAO"); break;
      default: break;
    }
  }
  const Decimal initialValue = first ? first->num("VALOR_CUST") : k0;
  const Decimal initialQty = first ? first->num("MOV_ACAO") : k0;
  Element item = parent.child("item");
  item.C("cpf", a.str("CPFALIEN"))
      .R("custoMedioInicial", S.isZero() ? k0 : initialValue / S)
      .D("dataFimPermanencia", f.to)
      .D("dataInicioPermanencia", f.from)
      .A("estoqueInicial", S)
      .L("moeda", gains::currencyCode(a.str("ESPC_BEM")))
      .T("paisDeclarante", f.country)
      .A("saldoInicial", initialValue);
  Element list = item.child("operacoesEspecie");
  list.R("custoMedioInicial", S.isZero() ? k0 : initialValue / S)
      .A("estoqueInicial", initialQty)
      .A("saldoInicial", initialValue)
      .L("tipoItens", "serpro.ppgd.irpf.gcap.especie.OperacaoEspecie")
      .A("totalGanhoCapital", a.num("VAL_TRIBU"))
      .A("totalQtdAdquirida", P)
      .A("totalQtdAlienada", V);
  Decimal balance;
  for (const Record* op : ops) {
    const int type = numOf(*op, "TIPO_OPER");
    if (type != 2 && type != 3) continue;
    const Decimal qty = op->num("MOV_ACAO"), stock = op->num("SALDO_ACAO");
    Element it = list.child("item");
    if (type == 2) {
      balance += op->num("VALOR_CUST");
      it.A("custoAlienacao", k0)
          .R("custoMedio", stock.isZero() ? k0 : op->num("CMED_COEF") / stock)
          .D("data", op->date("DATA_CUST"))
          .A("estoque", stock)
          .A("ganhoCapital", k0)
          .L("niAdquirente", "")
          .L("nomeAdquirente", "")
          .A("quantidade", qty)
          .A("saldo", balance)
          .L("tipo", "1")
          .A("valor", op->num("VALOR_CUST"));
    } else {
      const Decimal sale = V.isZero() ? k0 : (qty / V * a.num("VAL_ALI")).round(2);
      const Decimal cost = (qty * op->num("CM_PONDER")).round(2);
      balance = pos(balance - cost);
      it.A("custoAlienacao", cost)
          .R("custoMedio", op->num("CM_PONDER"))
          .D("data", op->date("DATA_CUST"))
          .A("estoque", stock)  // the computation stores the stock left after the sale
          .A("ganhoCapital", sale - cost)
          .S("niAdquirente", documentMask(trimBlanks(a.str("CPFADQ"))))
          .T("nomeAdquirente", a.str("NOME_ADQ"))
          .A("quantidade", qty)
          .A("saldo", balance)
          .L("tipo", "2")
          .A("valor", sale);
    }
  }
  ++s.out.NROGAN;
  return true;
}

}  // namespace

bool writeOtherGainItems(const OtherGainParents& to, Sheet& s, const GainFrame& f) {
  const auto operationsOf = [&](const Record& a) {
    std::vector<const Record*> ops;
    for (const Record& c : s.data.records(8))
      if (c.num("BEM_NRO") == a.num("BEM_NRO") && c.num("RVAR_NRO").isZero() && numOf(c, "TIPO_OPER") >= 1)
        ops.push_back(&c);
    return ops;
  };
  for (const Record& r : s.data.records(7)) {
    switch (numOf(r, "TIPO_BEM")) {
      case 2:
        if (!GCAP_MOVEL(to.movables, s, f, r)) return false;
        break;
      case 3:
        if (!GCAP_PARTSOC(to.shares, s, f, r, operationsOf(r))) return false;
        break;
      case 5:
        (void)GCAP_ESPECIE(to.currency, s, f, r, operationsOf(r));  // a later currency sale is only left out
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace tx::exchange::detail
