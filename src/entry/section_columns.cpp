// The section table: every record list of a return with its work copy, filter, columns and footers.
#include "tx/entry/section_columns.h"

#include "section_rural.h"
#include "tx/store/text.h"

namespace tx::entry {
namespace {

const char* kBig = "@Ez 999,999,999.99";
const char* kMoney = "@Ez 99,999,999.99";
const char* kWealth = "@EZ 9999,999,999.99";
const char* kCpf = "@R 999.999.999-99";

// The columns of an income row shared by sections 1 and 2.
std::vector<SectionColumn> incomeColumns() {
  std::vector<SectionColumn> c = {
      {"I1_2", "Fonte pagadora", "@S40"},      {"I1_4", "Rendimentos", kBig},
      {"I1_6", "Previdência", kBig},           {"I1_5", "Imposto Fonte", kBig},
      {"I1_7", "13ro salário=>", kBig},        {"I1_39", "IR 13ro Sal.", kMoney},
      {"I1_3", "CNPJ/CPF Fonte", "@S18"},      {"I1_29", "I01-Bolsa Estudo", kMoney},
      {"I1_24", "I02-Bolsa Médico", kMoney},   {"I1_30", "I04-Indenizações", kMoney},
      {"I1_15", "I09-Lucro Distr.", kMoney},   {"I1_17", "I10-Apos.> 65", kMoney},
      {"I1_18", "I11-Apos. Moléstia", kMoney}, {"I1_37", "I12-Poupanca", kMoney},
      {"I1_38", "E06-Aplicacao", kMoney},      {"I1_16", "I13-Sócio ME/EPP", kMoney},
      {"I1_23", "I14-Doação/Heran", kMoney},   {"I1_31", "I16-IR Compensado", kMoney},
      {"I1_13", "I17-75% Exter ", kMoney},     {"I1_14", "I18-Bonificação", kMoney},
      {"I1_26", "I19-Divorcio", kMoney},       {"I1_27", "I20-Ação <20mil", kMoney},
      {"I1_28", "I21-Ouro <20mil", kMoney},    {"I1_35", "Descrição do outros", "@S18"},
      {"I1_9", "I26-Outros Isento", kMoney},   {"I1_34", "E12-Outros Tributado", kMoney},
      {"I1_32", "E10-Juros Capital", kMoney},  {"I1_33", "E11-Part. Lucros", kMoney},
      {"I1_19", "Exig. Suspensa", kMoney},     {"I1_20", "Depo.Judicial", kMoney}};
  return c;
}

std::vector<std::string> columnFooters(size_t n) {
  std::vector<std::string> f;
  for (size_t i = 1; i <= n; ++i)
    f.push_back(std::string("Coluna ") + (i < 10 ? "0" : "") + std::to_string(i));
  return f;
}

SectionDef income(int opc, const SectionContext& ctx) {
  SectionDef d;
  d.OPC = opc;
  d.table = 2;
  d.kind = SectionKind::Income;
  d.hint = 2;
  std::string kind = opc == 1 ? "J" : "D";
  d.filter = {{"I1_1", RowCondition::Equal, kind}};
  d.stamps = {{"I1_1", kind}, {"I1_11", std::string(opc == 1 ? "S" : "N")}};
  if (opc == 2) d.columns.push_back({"I1_8", "CPF Dependente", kCpf});
  for (auto& c : incomeColumns()) d.columns.push_back(c);
  if (opc == 1 && ctx.departure) d.columns.push_back({"DT_LC", "Data Saida", "@D"});
  d.ULT_POS = d.N_CAM = int(d.columns.size());
  d.footers = columnFooters(d.columns.size());
  return d;
}

SectionDef persons(int variant, const SectionContext& ctx) {
  SectionDef d;
  d.OPC = 3;
  d.variant = variant;
  d.table = 3;
  d.kind = SectionKind::Persons;
  d.hint = 6;
  if (variant == 42) {
    d.filter = {{"CODIDEPEN", RowCondition::Above, Decimal(97)},
                {"CODIDEPEN", RowCondition::Below, Decimal(100)}};
    d.stamps = {{"CODIDEPEN", Decimal(99)}};
    d.columns = {
        {"NRODEPEN", "Nro", "@ez 99"},     {"NOMEDEPEN", "Nome Completo do Alimentando", "@S40"},
        {"CODIDEPEN", "Cd", "@EZ 99"},     {"DATADEPEN", "Nascim.", "@d"},
        {"CPFDEPEN", "CPF", kCpf},         {"TIT_DEPE", "Tit", "@!"},
        {"CPFRESPON", "Responsavel", kCpf}};
    d.ULT_POS = d.N_CAM = 7;
    d.frozen = 1;
  } else if (variant == 45) {
    d.filter = {{"CODIDEPEN", RowCondition::Above, Decimal(99)}};
    d.stamps = {{"CODIDEPEN", Decimal(100)}};
    d.columns = {{"NOMEDEPEN", "Nome Completo do Herdeiro", "@S41"},
                 {"CPFHERDE", "CPF/CNPJ", "@s18"},
                 {"PERCENT", "% Herdado", "@Z999.99"}};
    d.ULT_POS = d.N_CAM = 3;
  } else {
    d.variant = 41;
    d.filter = {{"CODIDEPEN", RowCondition::Below, Decimal(98)}};
    d.columns = {{"NRODEPEN", "N.", "@ez 99"},
                 {"NOMEDEPEN", "Nome Completo do Dependente", ctx.departure ? "@S26" : "@S39"},
                 {"CODIDEPEN", "Cód", "@EZ 99"},
                 {"DATADEPEN", "Nascim.", "@d"},
                 {"CPFDEPEN", "CPF", kCpf},
                 {"MORAJUNT", "Mora", "@!"},
                 {"NITDEPEN", "NIT/PIS", "@R 999.99999.99-9"},
                 {"TEL_DEPEN", "Celular", "@R (99)99999-9999"},
                 {"EMAIL_DEPE", "E-mail - opcional", "@S20"}};
    d.ULT_POS = 7;
    if (ctx.departure) {
      d.columns.push_back({"SAIUJUNT", "Sai", "@!"});
      d.ULT_POS = 8;
    }
    d.N_CAM = int(d.columns.size());
    d.frozen = 1;
  }
  return d;
}

SectionDef payments() {
  SectionDef d;
  d.OPC = 4;
  d.table = 6;
  d.kind = SectionKind::Payments;
  d.hint = 1;
  d.columns = {{"I6_1", "Nome do beneficiário", "@S50"},
               {"I6_3", "Cod", "@99"},
               {"I6_6", "Nr", "@99"},
               {"I6_2", " CPF/CNPJ/NIT", "@S18"},
               {"I6_4", "Total Pago", kMoney},
               {"I6_5", "N.Dedutível", "@Ez 9999,999.99"},
               {"I6_9", "Descricao", "@S50"}};
  d.ULT_POS = 6;
  d.N_CAM = 7;
  return d;
}

SectionDef assets(int opc, const SectionContext& ctx) {
  SectionDef d;
  d.OPC = opc;
  d.table = 4;
  d.kind = SectionKind::Assets;
  d.lineField = "I7_0";
  d.itemField = "I7_1";
  SectionColumn item{"I7_1", "Item", "@Ez 999"};
  SectionColumn descr{"I7_2", "Discriminação, data aquisição ou venda ", "@S72"};
  SectionColumn before{"I7_3", CANOAN(ctx), kWealth}, after{"I7_4", CANOBA(ctx), kWealth};
  SectionColumn group{"GRPO", "Gr", "@ 99"}, code{"CODB", "Cod", "@ 99"}, ok{"JA_FEZ", "OK", "@!"};
  SectionColumn abroad{"I7_7", "Ext.", "@!"}, country{"I7_8", "País", "@s3"},
      line{"I7_0", "Linha", "@Z 9999"};
  SectionColumn original{"I7_9", "20" + ctx.CANOANTES + " Original", kWealth};
  if (opc == 8) {
    // Description first; the two values in columns 5 and 6.
    d.columns = {descr, group, code, ok, before, after, item, abroad, country, line, original};
    d.ULT_POS = 1;
    d.hint = 9;
  } else {
    d.columns = {item, descr, before, after, group, code, ok, abroad, country, line, original};
    if (opc == 5) d.columns.push_back({"I7_5", "Cod.antigo", "@99"});
    d.ULT_POS = 7;
    d.hint = opc == 5 ? 3 : 9;
  }
  d.N_CAM = int(d.columns.size());
  return d;
}

SectionDef debts(int opc, const SectionContext& ctx) {
  SectionDef d;
  d.OPC = opc;
  d.table = 5;
  d.kind = SectionKind::Debts;
  d.lineField = "I8_0";
  d.itemField = "I8_1";
  d.hint = opc == 6 ? 5 : 9;
  SectionColumn item{"I8_1", "Item", "@Ez 999"}, descr{"I8_2", " Discriminação", "@S73"};
  SectionColumn before{"I8_3", CDIVAN(ctx), kWealth}, after{"I8_4", CDIVBA(ctx), kWealth};
  SectionColumn paid{"I8_7", opc == 23 ? "total Pago Ano" : "Pago em 20" + ctx.CANOANTER, kWealth};
  SectionColumn code{"I8_5", "Cod.", "@Z 99"}, line{"I8_0", "Linha", "@Z 9999"};
  SectionColumn original{"I8_6", "20" + ctx.CANOANTES + " original", kWealth};
  if (opc == 6) {
    d.columns = {item, descr, before, after, paid, code, line, original};
    d.ULT_POS = 5;
  } else if (opc == 9) {
    // Description first; the two values in columns 5 and 6.
    d.columns = {descr, item, code, line, before, after, paid};
    d.ULT_POS = 1;
  } else {
    d.columns = {item, descr, code, line, before, after, paid};
    d.ULT_POS = 5;
  }
  d.N_CAM = int(d.columns.size());
  return d;
}

SectionDef notes(int variant) {
  SectionDef d;
  d.OPC = 11;
  d.variant = variant;
  d.table = 11;
  d.kind = SectionKind::Notes;
  d.hint = 18;
  if (variant == 2) {
    d.filter = {{"CODERR", RowCondition::Equal, Decimal(0)}};
    d.columns = {{"NOTAS", "  Notas Pessoais", "@s70"}, {"IMPRE", "OK", "@!"}};
    d.ULT_POS = 1;
    d.N_CAM = 2;
  } else {
    d.columns = {{"OBSERV",
                  variant == 0 ? "  Avisos do programa . Para notas pessoais use o TAB"
                               : "  Avisos do programa ",
                  "@S77"}};
    if (variant != 0) d.filter = {{"OBSERV", RowCondition::NotBlank, std::string()}};
    d.ULT_POS = d.N_CAM = 1;
  }
  return d;
}

SectionDef rra(int variant) {
  SectionDef d;
  d.OPC = 20;
  d.variant = variant == 14 ? 14 : 12;
  d.table = 2;
  d.kind = SectionKind::Income;
  d.hint = 2;
  std::string whose = d.variant == 14 ? "N" : "S";
  d.filter = {{"I1_1", RowCondition::Equal, std::string("A")},
              {"I1_11", RowCondition::Equal, whose}};
  d.stamps = {{"I1_1", std::string("A")}, {"I1_11", whose}};
  if (d.variant == 14) d.columns.push_back({"I1_8", "CPF Dependente", kCpf});
  std::vector<SectionColumn> c = {
      {"I1_2", "Fonte pagadora", "@S40"},  {"I1_4", "Rendimentos", kBig},
      {"I1_6", "Previdência", kMoney},     {"I1_5", "Imposto Fonte", kMoney},
      {"I1_17", "Isento 65 anos", kMoney}, {"I1_3", "CNPJ/CPF Fonte", "@S18"},
      {"I1_12", "Pensao Jud.", kMoney},    {"I1_9", "Juros", kMoney},
      {"I1_22", "CPF Aliment.", kCpf},     {"I1_36", "Mes ", "99"},
      {"TIPOCR", "AA/EF", "@!"},           {"I1_21", "Qtd. meses", "@z999.9"},
      {"I1_20", "IR Devido", kMoney},      {"I1_25", "Total Tributavel", kMoney}};
  d.columns.insert(d.columns.end(), c.begin(), c.end());
  d.ULT_POS = d.N_CAM = int(d.columns.size());
  return d;
}

// The carnê-leão source lists of one person: 17 by source, 18 dated entries (both of kind "F"
// income from individuals, "E" abroad or "L" cash-book expenses), 24 the one row of social
// security ("P") or tax paid ("I").
SectionDef leaoSources(int opc, int variant, const SectionContext& ctx) {
  SectionDef d;
  d.OPC = opc;
  d.variant = variant;
  d.table = 2;
  d.kind = SectionKind::Leao;
  std::string kind = ctx.leaoKind;
  if (opc == 24 && kind != "I") kind = "P";
  if (opc != 24 && kind != "E" && kind != "L") kind = "F";
  const bool dependant = !ctx.leaoPerson.empty();
  const std::string whose = dependant ? "N" : "S";
  d.filter = {{"I1_1", RowCondition::Equal, kind}, {"I1_11", RowCondition::Equal, whose}};
  d.stamps = {{"I1_1", kind}, {"I1_11", whose}};
  if (dependant) {
    d.filter.push_back({"I1_8", RowCondition::Equal, ctx.leaoPerson});
    d.stamps.push_back({"I1_8", ctx.leaoPerson});
  }
  const char* money = "@Ez 9999,999.99";
  if (opc == 24) {
    const bool inss = kind == "P";
    d.stamps.push_back({"I1_2", std::string(inss ? "INSS - Grps" : "Receita Federal")});
    d.columns = {{"I1_2", "Nome", "@S30"}, {"I1_4", inss ? "Total INSS" : "Total Leao", money}};
    d.hint = inss ? 15 : 14;
  } else if (opc == 17) {
    if (kind == "F")
      d.columns = {{"I1_2", "Nome da fonte pagadora", "@S28"},
                   {"I1_4", " Valor   ", money},
                   {"I1_3", "CPF Pagador", "@S18"},
                   {"I1_40", "Beneficiario", kCpf},
                   {"I1_41", "Tipo", "@!"}};
    else
      d.columns = {{"I1_2", kind == "E" ? "Nome fonte no exterior" : "Descrição da despesa", "@S40"},
                   {"I1_4", kind == "E" ? "Total R$  " : "Total R$ ", money}};
    d.hint = 14;
  } else {
    d.stamps.push_back({"TIPOCR", std::string(kind == "L" ? "D" : "C")});
    SectionColumn date{"DT_LC", "Data", "@D"};
    if (kind == "F")
      d.columns = {date,
                   {"I1_2", "Nome da fonte pagadora", "@S28"},
                   {"I1_4", " Valor   ", money},
                   {"I1_3", "CPF Pagador", "@S18"},
                   {"I1_40", "Beneficiario", kCpf},
                   {"I1_41", "Tipo", "@!"}};
    else if (kind == "E")
      d.columns = {date, {"I1_2", "Nome da fonte pagadora", "@S28"}, {"I1_4", " Valor   ", money}};
    else
      d.columns = {date,
                   {"I1_2", "Descrição das despesas", "@S40"},
                   {"I1_4", "Valor ", money},
                   {"I1_3", "CPF ou CNPJ", "@S18"}};
    d.hint = 14;
  }
  d.ULT_POS = d.N_CAM = int(d.columns.size());
  return d;
}

}  // namespace

int SectionDef::column(const std::string& field) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == field) return int(i) + 1;
  return 0;
}

bool SectionDef::accepts(const Record& r) const {
  for (const RowCondition& c : filter) {
    if (c.op == RowCondition::NotBlank) {
      if (trimBlanks(r.str(c.field)).empty()) return false;
      continue;
    }
    if (const auto* text = std::get_if<std::string>(&c.value)) {
      if (c.op == RowCondition::Equal && trimBlanks(r.str(c.field)) != *text) return false;
      continue;
    }
    Decimal v = r.num(c.field), want = std::get<Decimal>(c.value);
    if (c.op == RowCondition::Equal && v != want) return false;
    if (c.op == RowCondition::Below && !(v < want)) return false;
    if (c.op == RowCondition::Above && !(v > want)) return false;
  }
  return true;
}

std::string CANOAN(const SectionContext& ctx) {
  return ctx.finalReturn ? " Data Partilha" : "Em 31/12/20" + ctx.CANOANTES;
}
std::string CANOBA(const SectionContext& ctx) {
  if (ctx.departure) return "Dt.Não Resid.";
  return ctx.finalReturn ? " Val. Transf. " : "Em 31/12/20" + ctx.CANOANTER;
}
std::string CDIVAN(const SectionContext& ctx) {
  return "Em 31/12/20" + ctx.CANOANTES + " ";
}
std::string CDIVBA(const SectionContext& ctx) {
  if (ctx.departure) return "Dt.Não Resid.";
  return ctx.finalReturn ? " Data Partilha" : "Em 31/12/20" + ctx.CANOANTER;
}

std::optional<SectionDef> sectionDef(int opc, int variant, const SectionContext& ctx) {
  switch (opc) {
    case 1:
    case 2:
      return income(opc, ctx);
    case 3:
      return persons(variant, ctx);
    case 4:
      return payments();
    case 5:
    case 8:
    case 22:
      return assets(opc, ctx);
    case 6:
    case 9:
    case 23:
      return debts(opc, ctx);
    case 11:
      return notes(variant);
    case 13: {
      SectionDef d;
      d.OPC = 13;
      d.table = 14;
      d.columns = {{"DESCRICAO", "Origem do Prejuizo", "@S30"}, {"PREJUIZO", "Prejuizo", kBig}};
      d.ULT_POS = d.N_CAM = 2;
      d.sumField = "PREJUIZO";
      d.sumLabel = "Total.....";
      return d;
    }
    case 15: {
      SectionDef d;
      d.OPC = 15;
      d.table = 10;
      d.columns = {{"DESCRITEM", "Descricao bem", "@s25"},
                   {"DESCDESP", "Tipo", "@S25"},
                   {"VALODESP", "V.Mensal ", "@EZ 999,999.99"}};
      d.ULT_POS = d.N_CAM = 3;
      d.hint = 14;
      return d;
    }
    case 17:
    case 18:
    case 24:
      return leaoSources(opc, variant, ctx);
    case 20:
      return rra(variant);
    case 21: {
      SectionDef d;
      d.OPC = 21;
      d.variant = variant;  // the asset's reference: its heirs' shares
      d.table = 20;
      d.filter = {{"REFEREN", RowCondition::Equal, Decimal(variant)}};
      d.stamps = {{"REFEREN", Decimal(variant)}};
      d.columns = {{"NOMEDEPEN", "Nome Completo", "@S41"}, {"PERCENT", "Perct.", "@Z999.99"}};
      d.ULT_POS = d.N_CAM = 2;
      d.frozen = 1;
      return d;
    }
    case 31: {
      // The catalogue of descriptions of assets and debts (program folder, shared).
      SectionDef d;
      d.OPC = 31;
      d.area = 52;
      d.columns = {{"DESCRICAO", "Descrição", "@S55"}, {"CODIGO", "Cod.", "@Z 999"}};
      d.ULT_POS = d.N_CAM = 2;
      d.hint = 19;
      return d;
    }
    case 34:  // rural properties, assets and debts
    case 35:
    case 36:
      return ruralSection(opc, variant, ctx);
    case 27: {
      SectionDef d;
      d.OPC = 27;
      d.variant = variant;  // the asset's reference
      d.table = 20;
      d.filter = {{"REFEREN", RowCondition::Equal, Decimal(variant)}};
      d.stamps = {{"REFEREN", Decimal(variant)}};
      d.columns = {{"DATPARCE", "Data", "@D"},
                   {"VALPARCE", "Valor", kMoney},
                   {"NOMEDEPEN", "Observacao", "@s20"},
                   {"PARCELAN", "Ok", "@!"}};
      d.ULT_POS = 2;
      d.N_CAM = 4;
      d.sumField = "VALPARCE";
      d.sumLabel = "Total...";
      return d;
    }
    default:
      return std::nullopt;
  }
}

std::string MRODAPE(int n) {
  auto MRODA = [](const std::string& x) { return "INS=Inclui DEL=Elimina TAB=" + x; };
  switch (n) {
    case 1:
      return "Alt F4=Tela Aux. Crtl Enter= Envia p/ Tela Aux. Alt U Valores mensais";
    case 2:
      return "Alt F1=Tela Aux. Ctrl Enter=Envia p/Tela Aux. Alt +=Edita todos campos ";
    case 3:
      return "Alt F5=Tela Aux. Ctrl Enter=Envia p/Tela Aux. Alt O=Organiza Alt P=Lança parcelas "
             "Alt Q=Mostra "
             "Imóveis";
    case 4:
      return "[Tab]=Muda para Dependentes";
    case 5:
      return MRODA("Fim pag Alt Z ou X=Zoom");
    case 6:
      return "Tab=Pagamentos efetuados";
    case 9:
      return MRODA("Volta Alt L=n linhas ");
    case 10:
      return "Marque com S  Alt + Marca todos  Alt - Desmarca todos  F1=Nome F2=CPF F3=Stat";
    case 11:
      return "TAB=Cálculo do Imposto";
    case 14:
      return "Alt U=Valor mensal";
    case 15:
      return "Digite só o valor do INSS. Os valores da pensão e dependentes vem da tela 4";
    case 17:
      return "Shift TAB - volta para cálculos";
    case 18:
      return "Anote informações. INS=Inclui ALT L inclui n linhas. Ctrl Enter vai p/ erro.";
    case 19:
      return "Anote dados repetitivos - Crtl Enter - Transfere os dados";
    default:
      return {};
  }
}

MonthMatrixHeadings monthMatrixHeadings(bool employerShare) {
  MonthMatrixHeadings h;
  h.title = "Valores Mensais - Alt B busca valor - Alt L Libera a Coluna Dolar";
  const char* money = "@Ez 9999,999.99";
  if (employerShare)
    h.columns = {{"", " Mês ", "@s10"}, {"", "  E-Social  ", money}, {"", " Patronal", money}};
  else
    h.columns = {{"", " Mês ", "@s10"}, {"", "  REAL  ", money}, {"", "  DOLAR  ", money}};
  return h;
}

}  // namespace tx::entry
