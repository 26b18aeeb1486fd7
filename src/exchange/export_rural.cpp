// The rural-activity section of the document (atividadeRural): the activity in Brazil and the one
// abroad (ATIVIDADE, DADO_ATIV), or their empty content (ZEBVAZIO), then the activity's assets
// (BENS_RURAL).
#include "declaration_sections.h"
#include "tx/gains/alienation.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {
namespace {

const char* const kZero = "0,00";
const char* const kHerd[][2] = {{"bovinos", "B"}, {"suinos", "S"}, {"caprinos", "C"}, {"asininos", "A"}, {"outros", "V1"}};

bool brazilRecord(const Record& r) { return trimBlanks(r.str("ATV_BRASIL")) != "N"; }
std::string text(const Record& r, const char* f) { return trimBlanks(r.str(f)); }

std::vector<const Record*> ofCountry(const ReturnData& d, int table, bool brazil) {
  std::vector<const Record*> out;
  for (const Record& r : d.records(table))
    if (brazilRecord(r) == brazil) out.push_back(&r);
  return out;
}

// ZEBVAZIO: the content of an activity without data (Brazil or abroad).
void emptyActivity(Element parent, bool brazil) {
  Element a = parent.child(brazil ? "brasil" : "exterior");
  a.child("identificacaoImovel")
      .L("tipoItens", brazil ? "serpro.ppgd.irpf.atividaderural.brasil.ImovelARBrasil"
                             : "serpro.ppgd.irpf.atividaderural.ImovelAR")
      .L("ultimoIndiceGerado", "");
  if (brazil) {
    Element rd = a.child("receitasDespesas");
    rd.L("totalDespesas", kZero).L("totalReceita", kZero);
    for (int m = 1; m <= 12; ++m)
      rd.child(monthElement(m)).L("despesaCusteioInvestimento", kZero).L("receitaBrutaMensal", kZero);
    a.child("apuracaoResultado")
        .L("compensacaoPrejuizoExerciciosAnteriores", kZero)
        .L("despesaCusteio", kZero)
        .L("limiteVintePorCentoReceitaBruta", kZero)
        .L("opcaoFormaApuracao", "")
        .L("prejuizoCompensar", kZero)
        .L("prejuizoExercicioAnterior", kZero)
        .L("receitaBrutaTotal", kZero)
        .L("receitaRecebidaContaVenda", kZero)
        .L("resultadoI", kZero)
        .L("resultadoNaoTributavel", kZero)
        .L("resultadoTributavel", kZero)
        .L("valorAdiantamento", kZero);
  } else {
    a.child("receitasDespesas")
        .L("tipoItens", "serpro.ppgd.irpf.atividaderural.exterior.ReceitaDespesa")
        .L("totais", kZero);
    a.child("apuracaoResultado")
        .L("compensacaoPrejuizoExerciciosAnteriores", kZero)
        .L("limiteVintePorCentoReceitaBruta", kZero)
        .L("opcaoFormaApuracao", "")
        .L("prejuizoCompensar", kZero)
        .L("prejuizoExercicioAnterior", kZero)
        .L("receitaRecebidaContaVenda", kZero)
        .L("resultadoI_EmDolar", kZero)
        .L("resultadoI_EmReais", kZero)
        .L("resultadoNaoTributavel", kZero)
        .L("resultadoTributavel", kZero)
        .L("valorAdiantamento", kZero);
  }
  Element herd = a.child("movimentacaoRebanho");
  for (const auto& kind : kHerd)
    herd.child(kind[0])
        .L("aquisicoesAno", kZero)
        .L("consumo", kZero)
        .L("estoqueFinal", kZero)
        .L("estoqueInicial", kZero)
        .L("nascidosAno", kZero)
        .L("vendas", kZero);
  a.child("dividas").L("tipoItens", "serpro.ppgd.irpf.atividaderural.DividaAR");
}

// The results of an activity: those of the computation when it worked them out, else as stored.
tax::RuralActivityResult resultOf(const Sheet& s, const Record& act, bool brazil) {
  for (const auto& r : s.calc.rural)
    if (r.brazil == brazil) return r;
  tax::RuralActivityResult r;
  r.brazil = brazil;
  r.I4R_01 = act.num("I4R_01");
  r.I4R_02 = act.num("I4R_02");
  r.I4R_03 = act.num("I4R_03");
  r.I4R_04 = act.num("I4R_04");
  r.I4R_05 = act.num("I4R_05");
  r.I4R_06 = act.num("I4R_06");
  r.I4R_07 = act.num("I4R_07");
  r.I5_08 = act.num("I5_08");
  r.I6_10 = act.num("I6_10");
  return r;
}

// Area in hectares with one decimal ("12,5").
std::string area(Decimal d) {
  std::string t = d.round(1).toString(1);
  t[t.find('.')] = ',';
  return t;
}

// identificacaoImovel: the properties with a name, numbered from 1, with their partners. False
// when the partners' numbers and names do not pair.
bool properties(Element a, Sheet& s, bool brazil) {
  Element list = a.child("identificacaoImovel");
  list.L("tipoItens", brazil ? "serpro.ppgd.irpf.atividaderural.brasil.ImovelARBrasil"
                             : "serpro.ppgd.irpf.atividaderural.ImovelAR")
      .L("ultimoIndiceGerado", "0");
  int n = 0;
  for (const Record* r : ofCountry(s.data, 16, brazil)) {
    if (text(*r, "I2R_01").empty()) continue;
    ++n;
    Element item = list.child("item");
    item.L("area", area(r->num("I2R_02")));
    if (brazil) item.S("cib", r->str("I2R_03"));
    item.I("codigo", r->num("I2R_07"))
        .I("condicaoExploracao", r->num("I2R_05"))
        .I("indice", Decimal(n))
        .T("localizacao", r->str("I2R_06"))
        .T("nome", r->str("I2R_01"))
        .A("participacao", r->num("I2R_04"));
    Element partners = item.child("participantesImovelAR");
    partners.L("tipoItens", "serpro.ppgd.irpf.atividaderural.ParticipanteImovelAR");
    const gains::Purchasers p = gains::purchasersOf(r->str("CPF_NOME"));
    if (!p.paired()) {
      s.notice({"Erro no preenchimento dos campos ", " CPF e Nome do(s) parceiro(s)",
                "At. Rural Transferência interrompida. Confira o preenchimento!"});
      return false;
    }
    for (size_t k = 0; k < p.names.size(); ++k) {
      const bool foreign = digitsOf(p.numbers[k]) == "00000000000";
      partners.child("item")
          .L("estrangeiro", foreign ? "1" : " ")
          .I("indice", Decimal(n))
          .S("ni", foreign ? std::string() : p.numbers[k])
          .T("nome", p.names[k]);
    }
  }
  return true;
}

void receiptsAndExpenses(Element a, Sheet& s, const Record& act, const tax::RuralActivityResult& res, bool brazil) {
  Element rd = a.child("receitasDespesas");
  if (brazil) {
    rd.A("totalDespesas", res.I4R_02).A("totalReceita", res.I4R_01);
    for (int m = 1; m <= 12; ++m) {
      const std::string mm = std::string(m < 10 ? "0" : "") + std::to_string(m);
      rd.child(monthElement(m))
          .A("despesaCusteioInvestimento", act.num("I3_" + mm + "OD"))
          .A("receitaBrutaMensal", act.num("I3_" + mm + "OR"));
    }
    return;
  }
  const auto abroad = ofCountry(s.data, 16, false);
  rd.L("tipoItens", "serpro.ppgd.irpf.atividaderural.exterior.ReceitaDespesa")
      .A("totais", abroad.empty() ? Decimal() : abroad.front()->num("RECEXT"));
  for (const Record* r : abroad) {
    const std::string country = text(*r, "CODPAIS");
    rd.child("item")
        .T("descricaoPais", s.in.countryName ? s.in.countryName(country) : std::string())
        .A("despesaCusteio", r->num("DESEXT"))
        .S("pais", country)
        .A("receitaBruta", r->num("RECEXT"))
        .A("resultadoIMoedaOriginal", r->num("RECEXT") - r->num("DESEXT"))
        .A("resultadoI_EmDolar", r->num("RESUS"));
  }
}

void result(Element a, const Record& act, const tax::RuralActivityResult& r, bool brazil) {
  const bool option20 = text(act, brazil ? "OPT_20" : "OPT_20E") == "S";
  const Decimal taxable = r.I4R_07 > Decimal() ? r.I4R_07 : Decimal();
  Element e = a.child("apuracaoResultado");
  e.A("compensacaoPrejuizoExerciciosAnteriores", r.I4R_05);
  if (brazil) e.A("despesaCusteio", r.I4R_02);
  e.A("limiteVintePorCentoReceitaBruta", r.I4R_06)
      .L("opcaoFormaApuracao", option20 ? "1" : "2")
      .A("prejuizoCompensar", r.I5_08)
      .A("prejuizoExercicioAnterior", r.I4R_04);
  if (brazil) e.A("receitaBrutaTotal", r.I4R_01);
  e.A("receitaRecebidaContaVenda", act.num("I5_09"));
  if (brazil) e.A("resultadoI", r.I4R_03);
  else e.A("resultadoI_EmDolar", r.I4R_02).A("resultadoI_EmReais", r.I4R_03);
  e.A("resultadoNaoTributavel", r.I6_10).A("resultadoTributavel", taxable).A("valorAdiantamento", act.num("I5_10"));
}

void herd(Element a, const Record& act) {
  Element h = a.child("movimentacaoRebanho");
  for (const auto& kind : kHerd) {
    Decimal v[6];
    for (int m = 1; m <= 5; ++m) v[m] = act.num("I7_" + std::to_string(m) + kind[1]);
    h.child(kind[0])
        .A("aquisicoesAno", v[2])
        .A("consumo", v[4])
        .A("estoqueFinal", v[1] + v[2] + v[3] - v[4] - v[5])
        .A("estoqueInicial", v[1])
        .A("nascidosAno", v[3])
        .A("vendas", v[5]);
  }
}

void debts(Element a, const Sheet& s, bool brazil) {
  const auto list = ofCountry(s.data, 18, brazil);
  Decimal before, now, paid;
  for (const Record* r : list) {
    before += r->num("I9R_2");
    now += r->num("I9R_3");
    paid += r->num("I9R_4");
  }
  Element d = a.child("dividas");
  d.L("tipoItens", "serpro.ppgd.irpf.atividaderural.DividaAR")
      .A("totalAnterior", before)
      .A("totalAtual", now)
      .A("valorPagamentoAnual", paid);
  for (const Record* r : list) {
    if (text(*r, "I9R_1").empty()) continue;
    d.child("item")
        .A("contraidasAteExercicioAnterior", r->num("I9R_2"))
        .A("contraidasAteExercicioAtual", r->num("I9R_3"))
        .T("discriminacao", r->str("I9R_1"))
        .A("valorPagamentoAnual", r->num("I9R_4"));
  }
}

// ATIVIDADE / DADO_ATIV: the content of one activity with its record.
bool activity(Element parent, Sheet& s, const Record& act, bool brazil) {
  Element a = parent.child(brazil ? "brasil" : "exterior");
  if (!properties(a, s, brazil)) return false;
  const tax::RuralActivityResult r = resultOf(s, act, brazil);
  receiptsAndExpenses(a, s, act, r, brazil);
  result(a, act, r, brazil);
  herd(a, act);
  debts(a, s, brazil);
  return true;
}

// BENS_RURAL: the assets of Brazil, then those abroad.
void assets(Element rural, const Sheet& s, bool withActivity) {
  Element bens = rural.child("bens");
  bens.L("tipoItens", "serpro.ppgd.irpf.atividaderural.BemAR");
  const Record* last = nullptr;
  if (withActivity)
    for (const Record& r : s.data.records(17))
      if (!last || r.num("I8R_0") > last->num("I8R_0")) last = &r;
  bens.L("ultimoIndiceGerado", last ? CONVNRO(last->num("ITEM"), NumberForm::Plain) : "0");
  if (!withActivity) return;
  for (bool brazil : {true, false})
    for (const Record* r : ofCountry(s.data, 17, brazil)) {
      if (text(*r, "I8R_1").empty()) continue;
      const long long code = r->num("CODIGO").toInt();
      const std::string country = brazil ? "105" : text(*r, "I8R_3");
      const std::string name = brazil ? "Brasil" : (s.in.countryName ? s.in.countryName(country) : std::string());
      bens.child("item")
          .L("codigo", code == 0 ? "99" : (code < 10 ? "0" : "") + std::to_string(code))
          .T("discriminacao", r->str("I8R_1"))
          .I("indice", r->num("ITEM"))
          .T("nomePais", country + " - " + name)
          .S("pais", country)
          .A("valorExercicioAnterior", r->num("I8R_2"))
          .A("valorExercicioAtual", r->num("I8R_5"));
    }
}

}  // namespace

bool writeRural(Element classe, Sheet& s) {
  const bool rural = trimBlanks(s.reg.str("TEMRURAL")) == "S";
  Element e = classe.child("atividadeRural");
  for (bool brazil : {true, false}) {
    const auto records = rural ? ofCountry(s.data, 15, brazil) : std::vector<const Record*>{};
    if (records.empty()) emptyActivity(e, brazil);
    else if (!activity(e, s, *records.front(), brazil)) return false;
  }
  assets(e, s, rural);
  return true;
}

}  // namespace tx::exchange::detail
