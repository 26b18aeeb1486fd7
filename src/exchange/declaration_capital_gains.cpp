// The capital-gains section (gcap): the property items from the values the gain computation
// works out (the same functions as the summary and the statements), the consolidations by group,
// or the fixed empty section of a return without capital-gain records (SEMGANHO).
#include "declaration_sections.h"
#include "tx/gains/alienation.h"
#include "tx/gains/brackets.h"
#include "tx/gains/rules.h"
#include "tx/gains/summary.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {
namespace {

const char* const kZero = "0,00";
const char* const kNoCpf = "   .   .   -  ";
const char* const kNoDate = "  /  /    ";
const Decimal k0;

void zeroTotals(Element e, std::initializer_list<const char*> names) {
  for (const char* n : names) e.L(n, kZero);
}

bool yes(const Record& r, const char* f) { return trimBlanks(r.str(f)) == "S"; }
int numOf(const Record& r, const char* f) { return intOf(r.num(f)); }
std::string month2(const char* p, int m) { return p + std::string(m < 10 ? "0" : "") + std::to_string(m); }
Element& P(Element& e, const char* name, Decimal v) { return e.L(name, CONVNRO(v, NumberForm::Percentage)); }

// Natures of a property alienation: code (0 counts as 1) -> natureza.
const char* natureza(int code) {
  static const char* const codes[] = {"1", "1", "3", "4", "13", "5", "6", "7", "8", "11", "10", "2", "12"};
  return code >= 0 && code <= 12 ? codes[code] : "1";
}

// GCAP_IMOV: one property alienation.
bool GCAP_IMOV(Element parent, Sheet& s, const GainFrame& f, const Record& stored, const std::vector<const Record*>& costs) {
  const int year = s.in.edition->baseYear;
  if (!stored.date("DATA_ALI").empty() && stored.date("DATA_ALI").year() > year) {
    s.notice({"GCAP de imóvel com data posterior ao ano Base", "Não será transferido para a Receita"});
    return false;
  }
  // The intermediate gains, worked out again by the computation itself.
  Record a = stored;
  std::vector<Record> copies;
  for (const Record* c : costs) copies.push_back(*c);
  std::vector<Record*> parcels;
  for (Record& c : copies) parcels.push_back(&c);
  gains::GainSteps g = gains::FCALGAN(a, parcels, {year, std::nullopt});
  const bool small = gains::smallValueApplies(a), single = gains::singlePropertyApplies(a);
  const bool withParcels = yes(a, "PARCOMPRA") && !costs.empty();
  const bool instalments = yes(a, "VEN_PRAZO");
  const Decimal gain5 = single || small ? k0 : g.gain4 - g.reinvestment;
  const Decimal value = a.num("VAL_ALI"), net = value - a.num("VAL_CORR");

  Element item = parent.child("item");
  item.L("alienacaoAPrazo", instalments ? "1" : "0")
      .L("alienacaoAPrazoImovelAux", "")
      .L("alienacaoAnoAnterior", "")
      .L("alienacaoParcial", a.num("GANHOAN").isZero() ? "0" : "1")
      .L("bemGrandeValor", small ? "0" : "")
      .L("bemGrandeValorOperacao", small ? "0" : "");
  char code[8];
  std::snprintf(code, sizeof code, "%04d", numOf(a, "BEM_NRO"));
  item.L("codigoOperacao", code)
      .L("corretagemAnosAnteriores", kZero)
      .L("cotacaoDolarDataAlienacao", "0,0000")
      .C("cpf", a.str("CPFALIEN"))
      .A("custoCorretagem", a.num("VAL_CORR"))
      .D("dataAlienacao", a.date("DATA_ALI"))
      .D("dataFimPermanencia", f.to)
      .D("dataInicioPermanencia", f.from)
      .D("dataRecebimentoUltimaParcela", a.date("DATA_PAR"));
  const bool final = s.tot.str("DECFINAL") == "S";
  const bool decision = final && yes(s.tot, "DECJUDI");
  item.L("dataTransitoJulgado", decision ? dateForm(s.tot.date("DATADECIS")) : " /  /  ")
      .L("dataVencimentoTCM", final ? tax::edition2022().filingDeadline.shown() : " /  /  ")
      .A("ganhoCapitalAlienacaoAnterior", a.num("GANHOAN"))
      .L("inCobranca", "1")
      .L("motivoTransmissaoCausaMortisDecisaoJudicial", final ? (decision ? "1" : "0") : "1")
      .L("natureza", natureza(numOf(a, "CODNATUR")))
      .T("nomePaisDeclarante", f.country)
      .L("numeroItem", "")
      .L("paisAcordo", "")
      .L("recebimentoUltimaParcelaAnoAnterior", "")
      .L("residenteBrasil", "")
      .L("temUltimaParcela", instalments && !a.date("DATA_PAR").empty() ? "1" : "0")
      .A("valorAlienacao", value)
      .A("valorAlienacaoDolar", k0)
      .A("valorAlienacaoReal", k0)
      .A("valorAplicado", a.num("VAL_PARTE"))
      .A("valorCorretagemDolar", k0)
      .A("valorCorretagemReal", k0)
      .A("valorImpostoExteriorReal", k0);
  const Decimal earlier = yes(a, "VENDAANT") ? a.num("VAL_ANTE") - a.num("VAL_DIFE") : k0;
  item.A("valorLiquidoRecebidoAnosAnteriores", earlier).A("valorRecebidoAnosAnteriores", earlier);

  // 1. the good, its acquisition, address and purchasers.
  Element good = item.child("bemImovel");
  const std::string description = trimBlanks(a.str("ESPC_BEM"));
  good.L("bemAdquiridoNoBrasil", "1").T("especificacao", description.empty() ? "..." : description);
  Element acq = good.child("aquisicao");
  acq.L("cotacaoDolarDataAquisicao", "0,0000")
      .A("custoAquisicao", withParcels ? k0 : a.num("CUS_ATUAL"))
      .A("custoAquisicaoOrigemMEDolar", k0)
      .A("custoAquisicaoOrigemNacionalDolar", k0)
      .A("custoAquisicaoOrigemNacionalReal", k0)
      .A("custoAquisicaoTorna", g.returnCost)
      .A("custoAquisicaoTornaOrigemMEDolar", k0)
      .A("custoAquisicaoTornaOrigemMNDolar", k0)
      .A("custoAquisicaoTornaOrigemMNReal", k0)
      .A("custoAquisicaoTotalDolar", k0)
      .D("dataAquisicao", a.date("DATA_ADQ"))
      .L("houveReforma", withParcels ? "1" : "0")
      .L("origemRendimentos", "")
      .A("percentualCustoAquisicaoOrigemME", k0)
      .A("percentualCustoAquisicaoOrigemNacional", k0);
  Element pa = acq.child("parcelasAquisicao");
  pa.A("percentualCustoAquisicaoOrigemME", k0)
      .A("percentualCustoAquisicaoOrigemNacional", k0)
      .L("tipoItens", "serpro.ppgd.irpf.gcap.aquisicao.ParcelaAquisicao")
      .A("totalCustoAquisicao", a.num("CUS_ATUAL"))
      .A("totalCustoAquisicaoDolar", k0)
      .A("totalCustoAquisicaoOrigemMEDolar", k0)
      .A("totalCustoAquisicaoOrigemMNDolar", k0)
      .A("totalCustoAquisicaoOrigemMNReal", k0);
  if (withParcels)
    for (size_t i = 0; i < copies.size(); ++i) {
      Element c = pa.child("item");
      c.L("cotacaoDolar", "0,0000")
          .A("custoAquisicao", copies[i].num("VALOR_CUST"))
          .A("custoAquisicaoOrigemMEDolar", k0)
          .A("custoAquisicaoOrigemNacionalDolar", k0)
          .A("custoAquisicaoOrigemNacionalReal", k0)
          .A("custoAquisicaoTotalDolar", k0)
          .D("data", copies[i].date("DATA_CUST"))
          .L("indice", std::to_string(i));
      P(c, "percentualCustoTotal", copies[i].num("PER_CUST"));
      c.L("percentualCustoTotalDolar", "0,000000").L("percentualCustoTotalReal", "0,000000");
    }
  const std::string number = trimBlanks(a.str("NUMIMO"));
  good.child("endereco")
      .T("bairro", a.str("BAIRIMO"))
      .L("bairroEx", "")
      .S("cep", a.str("CEPIMO"))
      .L("cidadeEx", "")
      .L("codigoPostalEx", "")
      .T("complemento", a.str("COMPIMO"))
      .L("complementoEx", "")
      .T("logradouro", a.str("ENDEIMO"))
      .L("logradouroEx", "")
      .L("municipio", s.in.municipality ? s.in.municipality(a.str("MUNICIMO"), a.str("UFIMO")) : "")
      .T("numero", number.empty() ? "SN" : number)
      .L("numeroEx", "")
      .L("paisEx", "")
      .T("tipoLogradouro", a.str("RUAIMO"))
      .S("uf", a.str("UFIMO"));
  if (!writePurchasers(good, a)) {
    char n[16];
    std::snprintf(n, sizeof n, "%2d", (s.out.NROGAN + 1) % 100);
    s.notice({"Erro no preenchimento dos campos ", "CPF e Nome do(s) adquirente(s)",
              std::string("Gcap nro ") + n + " -  Bem Imóvel ", "Transferência interrompida. Confira o preenchimento!"});
    return false;
  }

  // 2. the computation.
  Element ap = item.child("apuracao");
  const Decimal law = g.resultI.isZero() ? k0 : a.num("REDUCAO") / g.resultI * Decimal(100);
  ap.L("cotacaoDolarOrigemME", "0,0000")
      .L("cotacaoDolarOrigemNacional", "0,0000")
      .A("custoAquisicao", a.num("CUS_ATUAL"))
      .A("custoAquisicaoOrigemMEDolar", k0)
      .A("custoAquisicaoOrigemNacionalReal", k0)
      .A("custoAquisicaoTorna", g.returnCost)
      .A("custoAquisicaoTornaOrigemMEDolar", k0)
      .A("custoAquisicaoTornaOrigemMNReal", k0)
      .A("custoCorretagem", a.num("VAL_CORR"))
      .A("custoCorretagemDolar", k0)
      .A("custoCorretagemOrigemMEDolar", k0)
      .A("custoCorretagemOrigemNacionalDolar", k0)
      .A("ganhoCapital1", g.resultI)
      .A("ganhoCapital1OrigemMEDolar", k0)
      .A("ganhoCapital1OrigemMEReal", k0)
      .A("ganhoCapital1OrigemNacionalReal", k0);
  for (auto [name, v] : {std::pair{"ganhoCapital2", g.gain2}, {"ganhoCapital3", g.gain3}, {"ganhoCapital4", g.gain4},
                         {"ganhoCapital5", gain5}})
    ap.A(name, v).A((std::string(name) + "OrigemMEReal").c_str(), k0).A((std::string(name) + "OrigemMNReal").c_str(), k0);
  ap.A("ganhoCapitalTotalExterior", k0)
      .A("percentualCustoAquisicaoOrigemME", k0)
      .A("percentualCustoAquisicaoOrigemMN", k0);
  P(ap, "percentualReducaoAplicacaoOutroImovel", a.num("PERART31"));
  ap.L("percentualReducaoAplicacaoOutroImovelOrigemME", "0,000000")
      .L("percentualReducaoAplicacaoOutroImovelOrigemMN", "0,000000")
      .L("percentualReducaoBemPequenoValor", small ? "100,000000" : "0,000000")
      .L("percentualReducaoBemPequenoValorOrigemME", "0,000000")
      .L("percentualReducaoBemPequenoValorOrigemMN", "0,000000");
  P(ap, "percentualReducaoLei11196FR1", a.num("FR1") * Decimal(100));
  ap.A("percentualReducaoLei11196FR1OrigemME", k0).A("percentualReducaoLei11196FR1OrigemMN", k0);
  P(ap, "percentualReducaoLei11196FR2", a.num("FR2") * Decimal(100));
  ap.A("percentualReducaoLei11196FR2OrigemME", k0).A("percentualReducaoLei11196FR2OrigemMN", k0);
  P(ap, "percentualReducaoLei7713", law);
  P(ap, "percentualReducaoLei7713OrigemME", law);
  P(ap, "percentualReducaoLei7713OrigemMN", law);
  if (single) {
    P(ap, "percentualReducaoUnicoImovel", Decimal(100));
    P(ap, "percentualReducaoUnicoImovelOrigemME", Decimal(100));
    P(ap, "percentualReducaoUnicoImovelOrigemMN", Decimal(100));
  } else {
    ap.A("percentualReducaoUnicoImovel", k0)
        .L("percentualReducaoUnicoImovelOrigemME", "0,000000")
        .L("percentualReducaoUnicoImovelOrigemMN", "0,000000");
  }
  ap.A("valorAlienacao", value)
      .A("valorAlienacaoDolar", k0)
      .A("valorAlienacaoOrigemMEDolar", k0)
      .A("valorAlienacaoOrigemNacionalDolar", k0)
      .A("valorLiquidoAlienacao", net)
      .A("valorLiquidoAlienacaoDolar", k0)
      .A("valorLiquidoAlienacaoOrigemMEDolar", k0)
      .A("valorLiquidoAlienacaoOrigemNacionalDolar", k0)
      .A("valorLiquidoAlienacaoOrigemNacionalReal", k0)
      .A("valorReducaoAplicacaoOutroImovel", g.reinvestment)
      .A("valorReducaoAplicacaoOutroImovelOrigemME", k0)
      .A("valorReducaoAplicacaoOutroImovelOrigemMN", k0)
      .A("valorReducaoBemPequenoValor", small ? g.gain4 : k0)
      .A("valorReducaoBemPequenoValorOrigemME", k0)
      .A("valorReducaoBemPequenoValorOrigemMN", k0)
      .A("valorReducaoLei11196FR1", a.num("FATOR1"))
      .A("valorReducaoLei11196FR1OrigemME", k0)
      .A("valorReducaoLei11196FR1OrigemMN", k0)
      .A("valorReducaoLei11196FR2", a.num("FATOR2"))
      .A("valorReducaoLei11196FR2OrigemME", a.num("FATOR2"))
      .A("valorReducaoLei11196FR2OrigemMN", a.num("FATOR2"))
      .A("valorReducaoLei7713", a.num("REDUCAO"))
      .A("valorReducaoLei7713OrigemME", k0)
      .A("valorReducaoLei7713OrigemMN", k0)
      .A("valorReducaoUnicoImovel", single ? g.gain4 : k0)
      .A("valorReducaoUnicoImovelOrigemME", k0)
      .A("valorReducaoUnicoImovelOrigemMN", k0);
  Element pc = ap.child("parcelasCustoAquisicao");
  pc.L("tipoItens", "serpro.ppgd.irpf.gcap.apuracao.ParcelaApuracaoCustoAquisicao");
  if (withParcels)
    for (size_t i = 0; i < copies.size(); ++i) {
      const Record& c = copies[i];
      Element it = pc.child("item");
      it.D("data", c.date("DATA_CUST")).L("indice", std::to_string(i));
      P(it, "percentualCustoTotal", c.num("PER_CUST"));
      it.L("percentualCustoTotalDolar", "0,000000").L("percentualCustoTotalReal", "0,000000");
      P(it, "percentualReducaoLei11196FR1", c.num("PER_RED1") * Decimal(100));
      P(it, "percentualReducaoLei11196FR2", c.num("PER_RED2") * Decimal(100));
      P(it, "percentualReducaoLei7713", c.num("PER_RED"));
      it.A("valorPassivelReducao", c.num("CUST_UNI")).A("valorPassivelReducaoOrigemME", k0).A("valorPassivelReducaoOrigemMN", k0);
    }

  // 3. the final computation, fixed.
  Element fin = item.child("apuracaoFinal");
  for (const pugi::xml_attribute& at : ap.node().attributes()) {
    std::string n = at.name(), v = at.value();
    std::string fixed = n.rfind("cotacao", 0) == 0 ? "0,0000"
                        : n.rfind("percentual", 0) == 0 && n.find("CustoAquisicao") == std::string::npos ? "0,000000"
                                                                                                           : kZero;
    fin.L(n.c_str(), fixed);
  }
  fin.child("parcelasCustoAquisicao").L("tipoItens", "serpro.ppgd.irpf.gcap.apuracao.ParcelaApuracaoCustoAquisicao");

  // 4. the questions.
  Element q = item.child("perguntas");
  std::string residential, mp252, other, owns;
  const bool upTo35 = value <= gains::smallValueLimit(a);
  if (s.reg.str("EBRASIL") == "N") {
  } else if (single) {
    other = "0";
    owns = "0";
  } else if (upTo35 && small) {
  } else if (upTo35) {
    residential = yes(a, "USA_ART31") ? "1" : "0";
    other = "1";
  } else {
    residential = yes(a, "USA_ART31") ? "1" : "0";
    mp252 = a.num("PERART31").isZero() ? "0" : a.num("PERART31") == Decimal(100) ? "1" : "P";
    owns = yes(a, "UNIC_IMOV") && value <= gains::gainRules().singlePropertyLimit ? "0" : "";
  }
  q.L("imovelResidencial", residential)
      .L("imovelResidencialAux", "")
      .L("mP252", mp252)
      .L("mP252Aux", "")
      .L("outraAlienacao", other)
      .L("outraAlienacaoAux", "")
      .L("propriedadeOutroImovel", owns)
      .L("propriedadeOutroImovelAux", "");

  // 5. the months received.
  Element col = item.child("colecaoParcelaAlienacao");
  const Decimal received = a.num("VAL_RECOL");
  Decimal brokerage, taxDue, taxPaid, applied;
  for (int m = 1; m <= 12; ++m) {
    brokerage += a.num(month2("VAL_COR", m));
    taxDue += a.num(month2("IMP_DEV", m));
    taxPaid += a.num(month2("IMP_PAG", m));
    applied += a.num(month2("VAL_A31", m));
  }
  const Decimal K = a.num("CUS_ATUAL") / net, Q = (received / net).round(6);
  col.A("custoAquisicaoProporcionalOrigemMEDolarTotal", k0)
      .A("custoAquisicaoProporcionalOrigemNacionalRealTotal", k0)
      .A("custoAquisicaoProporcionalTotal", ((received - brokerage) * K).round(2))
      .A("custoAquisicaoTornaProporcionalOrigemMEDolarTotal", k0)
      .A("custoAquisicaoTornaProporcionalOrigemNacionalRealTotal", k0)
      .A("custoAquisicaoTornaProporcionalTotal", (g.returnCost * Q).round(2))
      .A("custoCorretagemDolarTotal", k0)
      .A("custoCorretagemTotal", brokerage)
      .A("ganho1ProporcionalTotal", (received - brokerage - (received - brokerage) * K).round(2))
      .A("ganho5ProporcionalTotal", ((received - brokerage) * a.num("PER_TRI") / Decimal(100)).round(2));
  for (const char* n : {"ganhoCapital1ProporcionalMEDolarTotal", "ganhoCapital1ProporcionalMERealTotal",
                        "ganhoCapital1ProporcionalNacionalRealTotal", "ganhoCapital1ProporcionalRealTotal",
                        "ganhoCapital2ProporcionalOrigemME", "ganhoCapital2ProporcionalOrigemMN",
                        "ganhoCapital3ProporcionalOrigemME", "ganhoCapital3ProporcionalOrigemMN",
                        "ganhoCapital4ProporcionalOrigemME", "ganhoCapital4ProporcionalOrigemMN",
                        "ganhoCapital5ProporcionalMERealTotal", "ganhoCapital5ProporcionalNacionalRealTotal",
                        "ganhoCapital5ProporcionalRealTotal"})
    col.L(n, kZero);
  col.A("impostoDevido2Total", k0)
      .A("impostoDevidoTotal", taxDue)
      .L("impostoPagoExteriorTotal", kZero)
      .A("impostoPagoTotal", taxPaid);
  for (const char* n : {"percentualReducaoAplicacaoOutroImovelOrigemME", "percentualReducaoAplicacaoOutroImovelOrigemMN"})
    col.L(n, "0,000000");
  col.L("percentualReducaoBemPequenoValorOrigemME", small ? "100,000000" : "0,000000")
      .L("percentualReducaoBemPequenoValorOrigemMN", small ? "100,000000" : "0,000000");
  for (const char* n : {"percentualReducaoLei11196FR1OrigemME", "percentualReducaoLei11196FR1OrigemMN",
                        "percentualReducaoLei11196FR2OrigemME", "percentualReducaoLei11196FR2OrigemMN",
                        "percentualReducaoLei7713OrigemME", "percentualReducaoLei7713OrigemMN"})
    col.L(n, "0,000000");
  P(col, "percentualReducaoUnicoImovelOrigemME", single ? Decimal(100) : k0);
  P(col, "percentualReducaoUnicoImovelOrigemMN", single ? Decimal(100) : k0);
  col.L("tipoItens", "serpro.ppgd.irpf.gcap.alienacao.ParcelaAlienacaoBem").A("valorInformadoReducaoAplicacaoOutroImovel", applied);
  for (const char* n : {"valorInformadoReducaoAplicacaoOutroImovelOrigemAmbas", "valorInformadoReducaoAplicacaoOutroImovelOrigemME",
                        "valorInformadoReducaoAplicacaoOutroImovelOrigemMN", "valorLiquidoAlienacaoDolarTotal",
                        "valorLiquidoAlienacaoRealTotal"})
    col.A(n, k0);
  col.A("valorLiquidoAlienacaoTotal", received - brokerage)
      .L("valorRecebidoDolarTotal", kZero)
      .L("valorRecebidoRealTotal", kZero)
      .A("valorRecebidoTotal", received);
  for (const char* n : {"valorReducaoAplicacaoOutroImovelOrigemAmbas", "valorReducaoAplicacaoOutroImovelOrigemME",
                        "valorReducaoAplicacaoOutroImovelOrigemMN", "valorReducaoBemPequenoValorOrigemME",
                        "valorReducaoBemPequenoValorOrigemMN", "valorReducaoLei11196FR1OrigemME",
                        "valorReducaoLei11196FR1OrigemMN", "valorReducaoLei11196FR2OrigemME",
                        "valorReducaoLei11196FR2OrigemMN", "valorReducaoLei7713OrigemME", "valorReducaoLei7713OrigemMN",
                        "valorReducaoUnicoImovelOrigemME", "valorReducaoUnicoImovelOrigemMN"})
    col.A(n, k0);
  bool noDay = false;
  if (instalments)
    for (int m = 1; m <= 12; ++m) {
      gains::MonthGain mg = gains::monthGain(a, m, g);
      if (mg.received <= k0) continue;
      int day = numOf(a, month2("DIA_REC", m).c_str());
      if (day == 0) noDay = true;
      char when[16];
      std::snprintf(when, sizeof when, "%02d/%02d/%04d", day ? day : 1, m, year);
      Element it = col.child("item");
      it.L("aliquotaMedia", CONVNRO(a.num("PERIMP"), NumberForm::Rate))
          .L("cotacaoDolar", "0,0000")
          .A("custoAquisicaoProporcional", numOf(a, "CODNATUR") == 11 ? k0 : mg.cost.round(2))
          .A("custoCorretagem", mg.brokerage)
          .L("dataRecebimento", when)
          .A("ganhoCapital1Proporcional", mg.gain1)
          .A("ganhoCapital2Proporcional", mg.gain2)
          .A("ganhoCapital3Proporcional", mg.gain3)
          .A("ganhoCapital4Proporcional", mg.gain4)
          .A("ganhoCapital5Proporcional", mg.taxable)
          .A("impostoDevido", a.num(month2("IMP_DEV", m)))
          .A("impostoDevido2", a.num(month2("IMP_DEV", m)))
          .A("impostoPago", a.num(month2("IMP_PAG", m)))
          .A("valorInformadoReducaoAplicacaoOutroImovel", mg.applied)
          .A("valorLiquidoAlienacao", mg.received - mg.brokerage)
          .A("valorRecebido", mg.received)
          .A("valorReducaoAplicacaoOutroImovel", mg.appliedReduction)
          .A("valorReducaoLei11196FR1", mg.fr1)
          .A("valorReducaoLei11196FR2", mg.fr2)
          .A("valorReducaoLei7713", mg.law7713)
          .A("valorReducaoUnicoImovel", single ? mg.gain4 : k0)
          .L("ultimaParcela", !a.date("DATA_PAR").empty() && a.date("DATA_PAR").month() == m ? "1" : "0");
    }
  if (noDay) {
    char title[24];
    std::snprintf(title, sizeof title, "Ganho Imovel %02d", numOf(a, "BEM_NRO"));
    s.notice({title, "Mes sem dia marcado assumido dia 01"});
  }

  // 6. to 8. the tax, the adjustment and the consolidation of the good.
  gains::BandTax bands = gains::VALIMP(a.num("GAN_TRIV"), a.num("GANHOAN"), a.date("DATA_ALI"));
  item.child("calculoImposto")
      .L("aliquotaMedia", CONVNRO(a.num("PERIMP"), NumberForm::Percentage))
      .L("faixasCalculoImposto", bands.progressive ? gains::bandText(bands) : "")
      .A("ganhoCapitalTotal", a.num("GAN_TRIV"))
      .L("iRRFLei110332004", kZero)
      .A("impostoDevido", a.num("VAL_IMPOSV"))
      .A("impostoDevido2", a.num("VAL_IMPOSV"))
      .A("impostoPago", a.num("IMPPAGO"))
      .L("totalImpostoPagoExteriorPassivelCompensacao", kZero);
  Element adj = item.child("ajuste");
  adj.L("aliquotaMedia", "0,00000").L("faixasCalculoImposto", "");
  zeroTotals(adj, {"ganhoCapitalTotal", "iRRFLei110332004", "impostoDevido", "impostoDevido2",
                   "impostoDevidoNoBrasilRelativoParcelasAnteriores", "impostoDevidoRelativoParcelasAnteriores",
                   "impostoPago", "impostoPagoExterior", "saldoImpostoDevido", "saldoImpostoDevidoNoBrasil",
                   "totalImpostoPagoExteriorPassivelCompensacao"});
  Element c = item.child("consolidacao");
  c.L("cpf", kNoCpf).L("dataFimPermanencia", kNoDate).L("dataInicioPermanencia", kNoDate);
  const Decimal total = a.num("VAL_TRIBU").isZero() ? k0 : a.num("VAL_IMPOSV");
  const Decimal ofYear = instalments ? a.num("VAL_IMPOSP") : total;
  if (yes(a, "VENDAANT")) {
    c.A("impostoDevidoAnoAtual", a.num("VAL_IMPOSP")).A("impostoDiferidoAnosAnteriores", k0)
        .A("impostoDiferidoAnosPosteriores", k0).A("impostoReferenteAlienacaoAnoAtual", k0).A("impostoTotal", k0)
        .A("totalImpostoPago", a.num("IMPPAGO")).A("totalRendIsentosNaoTributaveis", k0)
        .A("totalRendSujeitosTributacao", k0);
  } else {
    c.A("impostoDevidoAnoAtual", ofYear)
        .A("impostoDiferidoAnosAnteriores", a.num("IMP_DIFE"))
        .A("impostoDiferidoAnosPosteriores", instalments ? total - a.num("VAL_IMPOSP") : k0)
        .A("impostoReferenteAlienacaoAnoAtual", total + a.num("IMP_DIFE"))
        .A("impostoTotal", total)
        .A("totalImpostoPago", a.num("IMPPAGO"))
        .A("totalRendIsentosNaoTributaveis", a.num("VAL_NAOTRI"))
        .A("totalRendSujeitosTributacao", a.num("GAN_TRIV") - a.num("IMPPAGO"));
  }
  c.L("valorIRF", kZero);
  ++s.out.NROGAN;
  return true;
}

// A consolidation of one group; the general ones (without a frame) write zero as "0,00".
void consolidation(Element e, const GainFrame* f, const gains::GainTotals::Group& g) {
  auto put = [&](const char* name, Decimal v) {
    if (!f && v.isZero()) e.L(name, kZero);
    else e.A(name, v);
  };
  if (f) e.C("cpf", f->cpf).D("dataFimPermanencia", f->to).D("dataInicioPermanencia", f->from);
  else e.L("cpf", kNoCpf).L("dataFimPermanencia", kNoDate).L("dataInicioPermanencia", kNoDate);
  put("impostoDevidoAnoAtual", g.taxOfYear);
  e.L("impostoDiferidoAnosAnteriores", kZero);
  put("impostoDiferidoAnosPosteriores", g.deferred);
  put("impostoReferenteAlienacaoAnoAtual", g.totalTax);
  put("impostoTotal", g.totalTax);
  put("totalImpostoPago", g.taxPaid);
  put("totalRendIsentosNaoTributaveis", g.exempt);
  put("totalRendSujeitosTributacao", g.taxable);
  if (f) e.A("valorIRF", k0);
}

const auto kTwelve = {"totalImpostoDevidoAnoAtual",
                      "totalImpostoDiferidoAnosAnteriores",
                      "totalImpostoDiferidoAnosPosteriores",
                      "totalImpostoPagoBrasil",
                      "totalImpostoPagoExterior",
                      "totalImpostoReferenteAlienacaoAnoAtual",
                      "totalImpostoTotal",
                      "totalRendIsentosNaoTributaveisBrasil",
                      "totalRendIsentosNaoTributaveisExterior",
                      "totalRendSujeitosTributacaoBrasil",
                      "totalRendSujeitosTributacaoExterior",
                      "totalValorIRF"};

}  // namespace

GainFrame gainFrame(const Sheet& s) {
  GainFrame f;
  f.cpf = s.cpf;
  const int year = s.in.edition->baseYear;
  f.from = *Date::ymd(year, 1, 1);
  f.to = *Date::ymd(year, 12, 31);
  if (s.tot.str("DECSAIDA") == "S") {
    Date decision = s.tot.date("DATADECIS"), out = s.tot.date("DATASAIDA");
    if (!decision.empty()) f.from = decision;
    else if (!out.empty()) f.to = out;
  }
  const std::string code = trimBlanks(s.reg.str("CODPAIS"));
  if (s.reg.str("EBRASIL") == "N" && !code.empty())
    f.country = code + " - " + (s.in.countryName ? s.in.countryName(code) : std::string());
  else
    f.country = "105 - Brasil";
  return f;
}

// The purchasers: one, or the comma-separated list of names and numbers paired in order.
bool writePurchasers(Element parent, const Record& a) {
  Element list = parent.child("adquirentes");
  list.L("tipoItens", "serpro.ppgd.irpf.gcap.adquirente.Adquirente");
  if (!yes(a, "MAISDE1")) {
    list.child("item").S("cpfCnpj", a.str("CPFADQ")).T("nome", a.str("NOME_ADQ"));
    return true;
  }
  const gains::Purchasers p = gains::purchasersOf(a.str("CPFNOME"));
  if (!p.paired()) return false;
  for (size_t i = 0; i < p.names.size(); ++i) list.child("item").S("cpfCnpj", p.numbers[i]).T("nome", p.names[i]);
  return true;
}

bool writeCapitalGains(Element classe, Sheet& s) {
  std::vector<const Record*> property;
  bool any = false;
  for (const Record& r : s.data.records(7)) {
    int kind = intOf(r.num("TIPO_BEM"));
    if (kind == 1) property.push_back(&r);
    if (kind == 1 || kind == 2 || kind == 3 || kind == 5) any = true;
  }
  Element g = classe.child("gcap");
  const GainFrame f = gainFrame(s);
  if (!any) {
    // SEMGANHO: the fixed empty section.
    g.child("ids").L("tipoItens", "serpro.ppgd.irpf.gcap.IdDemonstrativoGCAP");
  } else {
    Element ids = g.child("ids");
    ids.L("tipoItens", "serpro.ppgd.irpf.gcap.IdDemonstrativoGCAP");
    const std::string ddd = trimBlanks(s.reg.str("DDDTEL"));
    const int area = ddd.empty() ? 0 : std::atoi(ddd.c_str());
    ids.child("item")
        .C("cpf", f.cpf)
        .D("dataFimPermanencia", f.to)
        .D("dataInicioPermanencia", f.from)
        .L("dataUltimoAcesso", "  /  /       :  :  ")
        .L("dddDeclarante", area >= 10 && area <= 100 ? ddd : "")
        .L("exercicio", std::to_string(s.in.edition->exercise - 1))
        .T("nome", s.reg.str("NOMECONTR"))
        .T("paisDeclarante", f.country)
        .S("telefoneDeclarante", s.reg.str("TELEFO"));
  }
  Element im = g.child("bensImoveis");
  im.L("tipoItens", "serpro.ppgd.irpf.gcap.alienacao.AlienacaoBemImovel");
  zeroTotals(im, kTwelve);
  for (const Record* a : property) {
    std::vector<const Record*> costs;
    for (const Record& c : s.data.records(8))
      if (c.num("BEM_NRO") == a->num("BEM_NRO") && c.num("RVAR_NRO").isZero() && c.num("TIPO_OPER").isZero())
        costs.push_back(&c);
    if (!GCAP_IMOV(im, s, f, *a, costs)) return false;
  }
  Element mo = g.child("bensMoveis");
  mo.L("tipoItens", "serpro.ppgd.irpf.gcap.alienacao.AlienacaoBemMovel");
  zeroTotals(mo, kTwelve);
  Element ps = g.child("pSocietarias");
  ps.L("tipoItens", "serpro.ppgd.irpf.gcap.alienacao.AlienacaoParticipacaoSocietaria");
  zeroTotals(ps,
             {"totalImpostoDevidoAnoAtual", "totalImpostoDiferidoAnosAnteriores",
              "totalImpostoDiferidoAnosPosteriores", "totalImpostoPago",
              "totalImpostoReferenteAlienacaoAnoAtual", "totalImpostoTotal",
              "totalRendIsentosNaoTributaveis", "totalRendSujeitosTributacao", "totalValorIRF"});
  Element es = g.child("especie");
  es.L("aliquotaMedia", "0,000000")
      .L("cpf", kNoCpf)
      .L("dataFimPermanencia", kNoDate)
      .L("dataInicioPermanencia", kNoDate)
      .L("ganhoCapitalTotal", kZero)
      .L("impostoDevido", kZero)
      .L("tipoItens", "serpro.ppgd.irpf.gcap.especie.MoedaAlienada");
  if (!writeOtherGainItems({mo, ps, es}, s, f)) return false;

  // The consolidations: property, movables in Brazil and shares in Brazil; movables abroad;
  // currency. Each group keeps its own deferred tax.
  gains::GainTotals::Group brazil, abroad;
  Decimal currencyGain, currencyTax;
  for (const Record& r : s.data.records(7)) {
    const int kind = intOf(r.num("TIPO_BEM"));
    if (kind == 5) {
      currencyGain += r.num("VAL_TRIBU");
      currencyTax += r.num("VAL_IMPOSV");
    } else if (kind == 2 && gains::abroad(r)) {
      abroad.add(r);
    } else if (kind == 1 || kind == 2 || kind == 3) {
      brazil.add(r);
    }
  }
  Element cb = g.child("consolidacoesBrasil");
  cb.L("tipoItens", "serpro.ppgd.irpf.gcap.consolidacao.Consolidacao");
  Element ce = g.child("consolidacoesExterior");
  ce.L("tipoItens", "serpro.ppgd.irpf.gcap.consolidacao.Consolidacao");
  if (any) {
    consolidation(cb.child("item"), &f, brazil);
    consolidation(ce.child("item"), &f, abroad);
  }
  consolidation(g.child("consolidacaoGeralBrasil"), nullptr, brazil);
  consolidation(g.child("consolidacaoGeralExterior"), nullptr, abroad);
  Element ge = g.child("consolidacaoGeralEspecie");
  if (!any) {
    ge.L("ganhoCapitalTotal", kZero).L("impostoDevido", kZero);
  } else {
    ge.A("ganhoCapitalTotal", currencyGain).A("impostoDevido", currencyTax);
  }
  ge.L("tipoItens", "serpro.ppgd.irpf.gcap.consolidacao.ConsolidacaoEspecie");
  if (any)
    ge.child("item")
        .R("aliquotaMedia", currencyGain.isZero() ? Decimal() : (currencyTax / currencyGain).round(6))
        .C("cpf", f.cpf)
        .D("dataFimPermanencia", f.to)
        .D("dataInicioPermanencia", f.from)
        .A("ganhoCapitalTotal", currencyGain)
        .A("impostoDevido", currencyTax);
  return true;
}

}  // namespace tx::exchange::detail
