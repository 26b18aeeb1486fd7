// Assets with their heirs' shares, and debts (bens, dividas).
#include <algorithm>

#include "declaration_sections.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {
namespace {

struct Account {
  std::string account, operation, type;
};

// The account fields of an asset: a Caixa (104) account carries its operation code.
Account assetAccount(const Record& a) {
  std::string stored = trimRight(a.str("CONTABAN"));
  if (trimBlanks(a.str("NROBANCO")) != "104") return {stored, "", ""};
  std::string text = SEMPONTO(stored);
  text.resize(std::max<size_t>(text.size(), 13), ' ');
  std::string head = text.substr(0, 3);
  if (head == "001" || head == "013") return {trimBlanks(text.substr(5, 8)), head, "1"};
  return {trimBlanks(text.substr(1, 12)), "", "2"};
}

std::string registration(const Record& a, bool abroad) {
  int code = int(textValue(trimBlanks(a.str("GRPO")) + trimBlanks(a.str("CODB"))));
  switch (code) {
    case 101:
    case 102:
    case 103:
    case 111:
    case 112:
    case 113:
    case 115:
    case 118:
    case 199:
      return a.str("REG_IPTU");
    case 114: {
      std::string nirf = trimBlanks(a.str("REG_NIRF"));
      return nirf == "00000000" ? "" : nirf;
    }
    case 201:
      return abroad ? a.str("REG_AVI") : a.str("RENAVAM");
    case 202:
      return a.str("REG_AVI");
    case 203:
      return a.str("REG_BAR");
    default:
      return "";
  }
}

const char* threeWay(const std::string& v, const char* yes, const char* no) {
  return v == "S" ? yes : v == "N" ? no : "2";
}

// GRAV_BENS: one asset item.
void GRAV_BENS(Element list, Sheet& s, const Record& a, bool finalEstate) {
  const bool abroad = a.str("I7_7") == "S";
  Account acc = assetAccount(a);
  std::string country = trimBlanks(a.str("I7_8"));
  std::string countryName = s.in.countryName ? s.in.countryName(country) : "";
  std::string dep = trimBlanks(a.str("CPFDEP"));
  std::string reg = trimBlanks(a.str("REGISTRO"));
  Element i = list.child("item");
  i.S("agencia", a.str("AGENCBAN"))
      .A("areaTotal", a.num("AREAIMO"))
      .T("bairro", a.str("BAIRIMO"))
      .T("banco", a.str("NROBANCO"))
      .L("cep", cepMask(a.str("CEPIMO")))
      .T("cidade", abroad ? a.str("MUNICIMO") : "")
      .S("codigo", a.str("CODB"))
      .T("complemento", a.str("COMPIMO"))
      .S("conta", acc.account)
      .C("cpfBeneficiario", dep.empty() ? s.cpf : dep)
      .D("dataAquisicao", a.date("DATA_IMO"))
      .T("discriminacao", a.str("I7_2"))
      .S("dvConta", a.str("DVBAN"))
      .S("grupo", a.str("GRPO"))
      .L("indicadorBemInventariar",
         finalEstate && s.tot.str("INDSFIM") == "S" && a.logical("FLAG2") ? "1" : "")
      .N("indice", a.num("I7_1"))
      .T("logradouro", a.str("ENDEIMO"))
      .T("matricula", a.str("MATRICU"))
      .T("municipio", a.str("CODMIMO"))
      .L("niEmpresa", documentMask(a.str("CPF_CNPJ")))
      .T("nomeCartorio", reg == "S" ? a.str("CARTORIO") : "")
      .T("nomeMunicipio", abroad ? "" : a.str("MUNICIMO"))
      .T("nomePais", abroad ? country + " - " + countryName : "105 - Brasil")
      .T("numero", a.str("NUMIMO"))
      .S("operacao", abroad ? "" : acc.operation)
      .S("pais", abroad ? country : "105")
      .L("registrado", reg == "N"   ? "0"
                       : reg == "S" ? "1"
                                    : "2")
      .T("registroBem", registration(a, abroad))
      .L("tipo", dep.empty() || dep == s.cpf ? "T" : "D")
      .S("uf", a.str("UFIMO"))
      .S("tipoContaCEF", acc.type)
      .L("unidade", threeWay(trimBlanks(a.str("UNIDADE")), "0", "1"))
      .A("valorExercicioAnterior", a.num("I7_3"))
      .A("valorExercicioAtual", a.num("I7_4"));
  Element shares = i.child("participacoesInventario");
  shares.L("tipoItens", "serpro.ppgd.irpf.bens.ItemPercentualParticipacaoInventario");
  if (!finalEstate) {
    shares.A("totalPercentual", Decimal());
    return;
  }
  Decimal total;
  const Decimal ref = a.num("I7_6");
  for (const Record& h : s.data.records(20))
    if (h.num("REFEREN") == ref) total += h.num("PERCENT");
  shares.I("totalPercentual", total);
  if (total <= Decimal()) return;
  for (const Record& h : s.data.records(20))
    if (h.num("REFEREN") == ref)
      shares.child("item")
          .S("ni", h.str("CPFHERDE"))
          .T("nome", h.str("NOMEDEPEN"))
          .A("percentual", h.num("PERCENT"));
}

}  // namespace

void writeWealth(Element classe, Sheet& s) {
  std::vector<const Record*> assets;
  for (const Record& a : s.data.records(4)) assets.push_back(&a);
  std::stable_sort(assets.begin(), assets.end(), [](const Record* x, const Record* y) {
    return x->num("I7_0") < y->num("I7_0");
  });
  Decimal last;
  for (const Record* a : assets)
    if (!a->num("I7_1").isZero()) last = a->num("I7_1");
  const bool finalEstate = s.tot.str("DECFINAL") == "S";
  Element bens = classe.child("bens");
  bens.L("bensSemMarcacaoBemInventariar", "")
      .L("bensSemValorDummy", "")
      .L("tipoItens", "serpro.ppgd.irpf.bens.Bem")
      .A("totalExercicioAnterior", s.I13(39))
      .A("totalExercicioAtual", s.I13(40))
      .N("totalItens", last)
      .N("ultimoIndiceGerado", last);
  for (const Record* a : assets)
    if (!trimBlanks(a->str("I7_2")).empty()) GRAV_BENS(bens, s, *a, finalEstate);

  std::vector<const Record*> debts;
  Decimal before, now, paid, lastDebt;
  for (const Record& d : s.data.records(5)) {
    debts.push_back(&d);
    before += d.num("I8_3");
    now += d.num("I8_4");
    paid += d.num("I8_7");
  }
  std::stable_sort(debts.begin(), debts.end(), [](const Record* x, const Record* y) {
    return x->num("I8_0") < y->num("I8_0");
  });
  for (const Record* d : debts)
    if (!d->num("I8_1").isZero()) lastDebt = d->num("I8_1");
  Element div = classe.child("dividas");
  div.L("tipoItens", "serpro.ppgd.irpf.dividas.Divida")
      .A("totalExercicioAnterior", before)
      .A("totalExercicioAtual", now)
      .A("totalPgtoAnual", paid)
      .N("ultimoIndiceGerado", lastDebt);
  for (const Record* d : debts) {
    if (trimBlanks(d->str("I8_2")).empty()) continue;
    int code = intOf(d->num("I8_5"));
    div.child("item")
        .L("codigo", (code < 10 ? "0" : "") + std::to_string(code))
        .T("discriminacao", d->str("I8_2"))
        .A("valorExercicioAnterior", d->num("I8_3"))
        .A("valorExercicioAtual", d->num("I8_4"))
        .A("valorPgtoAnual", d->num("I8_7"));
  }
}

}  // namespace tx::exchange::detail
