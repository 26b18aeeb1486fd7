// Layouts of the program-folder reference, auxiliary and log tables.
#include "tx/store/layouts.h"

namespace tx {

namespace {

NumberedLayout L(int number, const char* name, std::vector<FieldDef> fields) {
  NumberedLayout l;
  l.number = number;
  l.layout.name = name;
  l.layout.fields = std::move(fields);
  return l;
}

// Funds that may receive direct donations: the children's funds (ECACIDAD) and the elderly
// funds (IDOCIDAD) share one layout and the catalogue number 75.
std::vector<FieldDef> fundFields() {
  return {F("NOME", 'C', 60), F("CNPJ", 'C', 18), F("CIDADE", 'C', 40), F("UF", 'C', 2)};
}

// The two municipality lists: name, state, the tax authority's 4-digit code and the
// statistics institute's 7-digit code (asked by the rural cash book).
std::vector<FieldDef> cityFields() {
  return {F("NOMEMUNI", 'C', 40), F("UNIFED", 'C', 2), F("NROMUNI", 'C', 4), F("CODIBGE", 'C', 7)};
}

}  // namespace

std::vector<NumberedLayout> referenceLayouts() {
  std::vector<NumberedLayout> v;
  // --- tables the system creates ------------------------------------------------------------
  v.push_back(L(44, "IMPCORRIG",
                {F("CPF", 'C', 11), F("NOMECONTR", 'C', 53), F("NASCIMENTO", 'D'), F("IMPPGRE", 'N', 15, 2),
                 F("QTD_QUOTA", 'N', 1), F("IMPOSTO", 'N', 15, 2), F("RESTITU", 'N', 15, 2),
                 F("CORRIGI", 'N', 15, 2)}));
  v.push_back(L(52, "AUXBENS", {F("DESCRICAO", 'C', 512), F("CODIGO", 'N', 3)}));
  v.push_back(L(53, "AUXPAG", {F("NOME", 'C', 50), F("CGCCPF", 'C', 18), F("CODIGO", 'N', 2)}));
  v.push_back(L(54, "LisErro", {F("coderr", 'N', 2), F("DESCRI", 'C', 60), F("GRAU", 'N', 1), F("PAGINA", 'N', 2)}));
  v.push_back(L(57, "ListaIMP",
                {F("NRO_TERM", 'C', 2), F("NOMEIMP", 'C', 60), F("IPADRAO", 'C', 60), F("SEQ0", 'C', 2),
                 F("SEQ1", 'C', 2)}));
  {
    std::vector<FieldDef> f{F("CPF", 'C', 11), F("NOMECONTR", 'C', 47), F("NOMEFONTE", 'C', 40),
                            F("CNPJFONTE", 'C', 18)};
    for (const char* n : {"RENDIMENT", "PREVOFICA", "PREVPRIVA", "PENSAOPAG", "IRRETIDO", "ISENTOAPO", "DIARIAS",
                          "PENSAOREC", "LUCRODIV", "SOCIO", "IDENIZA", "DECIMO3RO"})
      f.push_back(F(n, 'N', 15, 2));
    f.insert(f.end(), {F("COMPLENTA", 'C', 40), F("OUTROS", 'C', 40), F("OUTROSEXC", 'C', 40)});
    for (const char* n : {"VALOUTRO", "VALOUTRE", "IRRF13", "VALRENRRA", "VALACAO", "VALPRERRA", "VALPENRRA",
                          "VALIRFRRA", "VALMOLRRA"})
      f.push_back(F(n, 'N', 15, 2));
    f.push_back(F("QTDMES", 'N', 5, 1));
    v.push_back(L(63, "FOLHAPG", std::move(f)));
  }
  v.push_back(L(67, "BOLETO",
                {F("NRODOCUM", 'N', 5), F("NOSSONRO", 'N', 8), F("DATADOC", 'D'), F("VALORDOC", 'N', 15, 2),
                 F("NOMESAC", 'C', 30), F("CPFSAC", 'C', 11)}));
  v.push_back(L(68, "DETALH",
                {F("DESCRICAO", 'C', 40), F("VALORDOC", 'N', 15, 2), F("PERCDESP", 'N', 9, 2),
                 F("PERCRECE", 'N', 9, 2)}));
  v.push_back(L(70, "LISNOME",
                {F("CPF", 'C', 11), F("NOMECONTR", 'C', 40), F("NOMEARQ", 'C', 80), F("TIPO", 'C', 12),
                 F("ORIGEM", 'C', 12), F("IMPRE", 'C', 1)}));
  v.push_back(L(72, "AGENDA",
                {F("NOMEAG", 'C', 22), F("HORAG", 'C', 5), F("ANOTAG", 'C', 60), F("DATAG", 'D'), F("AVISAG", 'L')}));
  v.push_back(L(73, "USOLOG",
                {F("NOMEAG", 'C', 22), F("CPF", 'C', 11), F("NOMECONTR", 'C', 53), F("DATAUSO", 'D'),
                 F("INIUSO", 'C', 8), F("FIMUSO", 'C', 8), F("TEMUSO", 'C', 8)}));
  v.push_back(L(74, "AUXFON", {F("NOME", 'C', 50), F("CGCCPF", 'C', 18)}));
  v.push_back(L(77, "AuxBanco",
                {F("NOME", 'C', 30), F("CNPJ", 'C', 18), F("I7_5", 'N', 3), F("AGENCBAN", 'C', 4),
                 F("CONTABAN", 'C', 13), F("DVBAN", 'C', 2)}));
  {
    std::vector<FieldDef> f{F("CPF", 'C', 11), F("I7_1", 'C', 3), F("I7_2", 'C', 512), F("I7_3", 'C', 14),
                            F("I7_4", 'C', 14), F("I7_5", 'C', 3), F("GRPO", 'C', 2), F("CODB", 'C', 2),
                            F("ENDEIMO", 'C', 30), F("NUMIMO", 'C', 6), F("COMPIMO", 'C', 30), F("BAIRIMO", 'C', 30),
                            F("CEPIMO", 'C', 8), F("MUNICIMO", 'C', 30), F("UFIMO", 'C', 2), F("I7_8", 'C', 3),
                            F("REG_IPTU", 'C', 20), F("REG_NIRF", 'C', 8), F("DATA_IMO", 'C', 10),
                            F("AREAIMO", 'C', 10), F("UNIDADE", 'C', 1), F("REGISTRO", 'C', 1), F("MATRICU", 'C', 40),
                            F("LIVRORG", 'C', 40), F("CARTORIO", 'C', 40), F("REG_AVI", 'C', 30),
                            F("RENAVAM", 'C', 11), F("REG_BAR", 'C', 30), F("AGENCBAN", 'C', 4),
                            F("CONTABAN", 'C', 13), F("DVBAN", 'C', 2), F("CPF_CNPJ", 'C', 18)};
    v.push_back(L(78, "DECBENS", std::move(f)));
  }
  {
    std::vector<FieldDef> f{F("CPF", 'C', 11), F("ANOBASE", 'C', 4), F("NOMECONTR", 'C', 53), F("COMPLETA", 'C', 1),
                            F("RESULTAD", 'N', 1)};
    for (const char* n : {"TOTIMPOS", "TOTRTRIB", "TOTRISEN", "TOTRTRIE", "TOTPAGTO", "BASECALC", "ABATIMEN"})
      f.push_back(F(n, 'N', 15, 2));
    f.push_back(F("ALIQEFET", 'N', 5, 2));
    for (const char* n : {"BENSANA", "BENSBASE", "DIVANA", "DIVBASE", "VALIRPF"}) f.push_back(F(n, 'N', 15, 2));
    v.push_back(L(80, "ULTANOS", std::move(f)));
  }

  // --- code lists installed with the program (contents under data/codes) ---------------------
  v.push_back(L(45, "HELPTXT", {F("NOME", 'C', 30), F("TEXTO", 'M')}));
  v.push_back(L(46, "CODBENS",
                {F("GRUBEM", 'C', 4), F("CODBEM", 'C', 2), F("DESCBENS", 'C', 200), F("DESCGRUP", 'C', 40),
                 F("DESPBEM", 'C', 25), F("TIPO", 'N', 1)}));
  v.push_back(L(47, "CODEPEN", {F("CODDEP", 'N', 2), F("DESCRICAO", 'C', 160)}));
  v.push_back(L(48, "CODDIVI", {F("CODDIV", 'N', 2), F("DESCDIV", 'C', 120)}));
  v.push_back(L(49, "DESPESA", {F("CODDES", 'N', 2), F("DESCDOA", 'C', 120)}));
  v.push_back(L(51, "UFIRM", {F("ANOMES", 'C', 6), F("SIMB_MOED", 'C', 4), F("TJM", 'N', 6, 2)}));
  v.push_back(L(55, "BANCOS",
                {F("NUMBAN", 'C', 3), F("NOMEBAN", 'C', 60), F("CNPJBAN", 'C', 14), F("DEPOSITO", 'C', 1),
                 F("DEBAUTO", 'C', 1)}));
  v.push_back(L(58, "OCUPACAO", {F("CDPRO", 'C', 3), F("OCUPACAO", 'C', 69)}));
  v.push_back(L(59, "CODNATUR", {F("CODAT", 'C', 2), F("DESCRAT", 'C', 58)}));
  v.push_back(L(60, "TABPAIS", {F("CODPAIS", 'C', 3), F("NOMPAIS", 'C', 60)}));
  v.push_back(L(61, "TABEMBA",
                {F("CD_EX", 'C', 3), F("PAIS", 'C', 40), F("CIDADE", 'C', 40), F("REPRES", 'C', 30)}));
  v.push_back(L(62, "CONTAS",
                {F("CDCONTA", 'C', 4), F("NMDESCRICA", 'C', 80), F("CDSTATUS", 'C', 1), F("PAGINA", 'N', 2),
                 F("LINHA", 'N', 2), F("TEMCPF", 'C', 1), F("TEMCGC", 'C', 1), F("LIVROCX", 'C', 1),
                 F("TEMDESCR", 'C', 1), F("TEMOBSV", 'C', 1)}));
  v.push_back(L(64, "TABMUNI", cityFields()));
  v.push_back(L(65, "TABLOGR", {F("NOMELOGRA", 'C', 11)}));
  v.push_back(L(66, "STATUS", {F("COD", 'N', 2), F("DESCRICAO", 'C', 40)}));
  v.push_back(L(69, "CODABENS", {F("CODBEM", 'N', 3), F("DESCBENS", 'C', 200)}));
  v.push_back(L(75, "ECACIDAD", fundFields()));
  v.push_back(L(75, "IDOCIDAD", fundFields()));
  v.push_back(L(76, "PRINTS", {F("NOME", 'C', 60)}));
  v.push_back(L(79, "NOVO", {F("ORIG", 'N', 3), F("GRU", 'C', 2), F("COD", 'C', 2)}));
  v.push_back(L(94, "TAB_MUNI", cityFields()));
  return v;
}

}  // namespace tx
