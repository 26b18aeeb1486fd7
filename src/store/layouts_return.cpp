// Layouts of the return tables IMP01 ... IMP21.
#include <string>

#include "tx/store/layouts.h"

namespace tx {

namespace {

using Fields = std::vector<FieldDef>;

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

FieldDef field(const std::string& name, char type, int width = 0, int decimals = 0) {
  return F(name.c_str(), type, width, decimals);
}

// A run of fields prefix+n(+suffix) for n = first ... last; padded gives two-digit numbers.
void run(Fields& v, const std::string& prefix, int first, int last, bool padded, char type,
         int width = 0, int decimals = 0, const std::string& suffix = "") {
  for (int n = first; n <= last; ++n)
    v.push_back(field(prefix + (padded ? two(n) : std::to_string(n)) + suffix, type, width, decimals));
}

void money(Fields& v, std::initializer_list<const char*> names) {
  for (auto n : names) v.push_back(F(n, 'N', 15, 2));
}

Fields imp01() {
  Fields v{F("CPF", 'C', 11)};
  for (int n = 1; n <= 12; ++n) {
    v.push_back(field("I3_" + two(n), 'N', 15, 2));
    v.push_back(field("I4_" + two(n), 'N', 15, 2));
  }
  run(v, "I3_", 13, 24, true, 'N', 15, 2);
  money(v, {"I3_04GCPV", "I3_04UNIC", "I3_04REDU", "I3_04EXTR", "I3_04GCPVC", "I3_04UNICC", "I3_04REDUC",
            "I3_04EXTRC"});
  v.insert(v.end(), {F("DESPINST", 'C', 1), F("DESPALIM", 'N', 1), F("RELDEPEN", 'C', 20), F("Indsobre", 'C', 1),
                     F("IndPeS", 'C', 1), F("IndSfim", 'C', 1)});
  for (const char* s : {"", "2"}) {
    std::string x = s;
    v.insert(v.end(), {field("CpfInvent" + x, 'C', 11), field("NomInvent" + x, 'C', 40),
                       field("EndInvent" + x, 'C', 70), field("DataParti" + x, 'D'), field("Datadecis" + x, 'D'),
                       field("nroProces" + x, 'C', 25), field("VaraCivil" + x, 'C', 4), field("Comarca" + x, 'C', 25),
                       field("UFProces" + x, 'C', 2)});
  }
  v.insert(v.end(), {F("AnoObito", 'N', 4), F("DecFinal", 'C', 1), F("DecSaida", 'C', 1), F("DataSaida", 'D')});
  for (const char* s : {"", "2"}) {
    std::string x = s;
    v.insert(v.end(), {field("DecJudi" + x, 'C', 1), field("DataLavra" + x, 'D'), field("NomeCarto" + x, 'C', 80),
                       field("CnpjCarto" + x, 'C', 14), field("MuniCarto" + x, 'C', 30),
                       field("Livrcarto" + x, 'N', 7), field("FolhCarto" + x, 'N', 7)});
  }
  v.insert(v.end(), {F("Morte2", 'C', 1), F("InvConj", 'C', 1), F("Meeiro", 'C', 1)});
  run(v, "I13_", 1, 51, true, 'N', 15, 2);
  v.insert(v.end(), {F("IR_EXTER", 'N', 15, 2), F("QTD_QUOTA", 'N', 1), F("CARNEINSS", 'N', 15, 2),
                     F("CARNEDEPEN", 'N', 15, 2), F("PREVIDENC", 'N', 15, 2), F("TIPO_PF", 'C', 1)});
  money(v, {"totTrabT", "totAlugT", "TotOutrT", "totTrabD", "totAlugD", "TotOutrD", "EMPRUR", "AMORUR", "OUTREC",
            "VALFUTUR", "OUTRDES", "PREJVEN", "PREJVEN1", "PREJRUR", "PREJRVA", "LUCRRVA", "DESPNAO", "EMPREST",
            "DESPDECLA", "DESPADRAO"});
  v.push_back(F("INDALERTA", 'N', 2));
  money(v, {"IMPOANTER", "CUSTOANT", "CUSTOANO", "ENTRADGP", "ISENTNAO"});
  v.insert(v.end(), {F("CAL_AUTO", 'N', 1), F("SO_REC", 'L'), F("NOVREG", 'L')});
  return v;
}

Fields imp02() {
  Fields v{F("CPF", 'C', 11), F("I1_1", 'C', 1), F("I1_2", 'C', 60), F("I1_3", 'C', 18)};
  run(v, "I1_", 4, 7, false, 'N', 15, 2);
  v.insert(v.end(), {F("I1_8", 'C', 11), F("TIPOCR", 'C', 1), F("DT_LC", 'D'), F("I1_9", 'N', 15, 2),
                     F("I1_10", 'N', 15, 2), F("I1_11", 'C', 1)});
  run(v, "I1_", 12, 20, false, 'N', 15, 2);
  v.insert(v.end(), {F("I1_21", 'N', 5, 1), F("I1_22", 'C', 11)});
  run(v, "I1_", 23, 34, false, 'N', 15, 2);
  v.insert(v.end(), {F("I1_35", 'C', 50), F("I1_36", 'C', 2)});
  run(v, "I1_", 37, 39, false, 'N', 15, 2);
  v.insert(v.end(), {F("I1_40", 'C', 11), F("I1_41", 'C', 1), F("I1_42", 'N', 15, 2), F("I1_43", 'N', 15, 2),
                     F("NEW1", 'L')});
  for (int n = 1; n <= 12; ++n)
    for (const char* p : {"I1_4", "I1_5", "I1_6"}) v.push_back(field(p + two(n), 'N', 15, 2));
  return v;
}

Fields imp03() {
  return {F("CPF", 'C', 11),      F("NOMEDEPEN", 'C', 41), F("CODIDEPEN", 'N', 3),  F("DATADEPEN", 'D'),
          F("CPFDEPEN", 'C', 11), F("NRODEPEN", 'N', 2),   F("CPFHERDE", 'C', 18),  F("NITDEPEN", 'C', 11),
          F("SAIUJUNT", 'C', 1),  F("PERCENT", 'N', 6, 2), F("MORAJUNT", 'C', 1),   F("TIT_DEPE", 'C', 1),
          F("TEL_DEPEN", 'C', 11), F("EMAIL_DEPE", 'C', 40), F("CPFRESPON", 'C', 11)};
}

// The property and register details an asset carries (IMP04, and each asset of an estate share
// in IMP20), from ENDEIMO to REG_BAR.
void assetDetails(Fields& v) {
  v.insert(v.end(), {F("ENDEIMO", 'C', 30), F("NUMIMO", 'C', 6),   F("COMPIMO", 'C', 30),  F("BAIRIMO", 'C', 30),
                     F("CEPIMO", 'C', 8),   F("MUNICIMO", 'C', 30), F("UFIMO", 'C', 2),    F("CODMIMO", 'C', 4),
                     F("MATRICU", 'C', 40), F("LIVRORG", 'C', 40),  F("CARTORIO", 'C', 40), F("AREAIMO", 'N', 9, 1),
                     F("UNIDADE", 'C', 1),  F("REGISTRO", 'C', 1),  F("CPF_CNPJ", 'C', 18), F("DATA_IMO", 'D'),
                     F("RENAVAM", 'C', 11), F("REG_NIRF", 'C', 8),  F("REG_IPTU", 'C', 20), F("REG_AVI", 'C', 30),
                     F("REG_BAR", 'C', 30)});
}

Fields imp04() {
  Fields v{F("CPF", 'C', 11), F("I7_0", 'N', 4),     F("I7_1", 'N', 3),    F("I7_2", 'C', 512),
           F("I7_3", 'N', 15, 2), F("I7_4", 'N', 15, 2), F("I7_5", 'N', 3), F("I7_6", 'N', 4),
           F("I7_7", 'C', 1), F("I7_8", 'C', 3),     F("I7_9", 'N', 15, 2), F("I7_10", 'C', 1)};
  assetDetails(v);
  v.insert(v.end(), {F("AGENCBAN", 'C', 4), F("CONTABAN", 'C', 13), F("DVBAN", 'C', 2), F("JA_FEZ", 'C', 1),
                     F("CPFDEP", 'C', 11), F("NROBANCO", 'C', 3), F("PERCENT", 'N', 6, 2), F("GRPO", 'C', 2),
                     F("CODB", 'C', 2), F("FLAG2", 'L')});
  return v;
}

Fields imp05() {
  return {F("CPF", 'C', 11),      F("I8_0", 'N', 4),      F("I8_1", 'N', 3), F("I8_2", 'C', 512),
          F("I8_3", 'N', 15, 2),  F("I8_4", 'N', 15, 2),  F("I8_5", 'N', 3), F("I8_6", 'N', 15, 2),
          F("I8_7", 'N', 15, 2)};
}

Fields imp06() {
  Fields v{F("CPF", 'C', 11),     F("I6_1", 'C', 50), F("I6_2", 'C', 18),     F("I6_3", 'N', 2),
           F("I6_4", 'N', 15, 2), F("I6_5", 'N', 15, 2), F("I6_6", 'N', 2), F("I6_8", 'N', 15, 2),
           F("I6_9", 'C', 250)};
  run(v, "I6_4", 1, 12, true, 'N', 14, 2);
  return v;
}

Fields imp07() {
  Fields v{F("CPF", 'C', 11),      F("CPFALIEN", 'C', 11), F("BEM_NRO", 'N', 2),    F("RVAR_NRO", 'N', 2),
           F("DAY_TRADE", 'C', 1), F("TIPO_BEM", 'N', 1),  F("NRO_ITEM", 'N', 3),   F("CPF_DEPE", 'C', 11),
           F("CPFADQ", 'C', 18),   F("MAISDE1", 'C', 1),   F("CPFNOME", 'C', 250),  F("PER_TRI", 'N', 10, 6),
           F("NOME_ADQ", 'C', 53), F("ESPC_BEM", 'C', 100), F("RUAIMO", 'C', 11),   F("ENDEIMO", 'C', 30),
           F("NUMIMO", 'C', 6),    F("COMPIMO", 'C', 21),  F("BAIRIMO", 'C', 20),   F("CEPIMO", 'C', 8),
           F("MUNICIMO", 'C', 30), F("UFIMO", 'C', 2),     F("CODIMO", 'C', 4),     F("DATA_ALI", 'D'),
           F("DATA_ADQ", 'D'),     F("NOME_SOCIE", 'C', 32), F("CGC_SOCIE", 'C', 14), F("CID_SOCIE", 'C', 30),
           F("EST_SOCIE", 'C', 2), F("IND_ALI", 'N', 11, 4)};
  money(v, {"VAL_ALI", "CUS_ATUAL", "VAL_CORR", "VAL_RECOL", "VAL_RECUS", "VAL_TRIBU", "VAL_NAOTRI", "VAL_IMPOSV",
            "VAL_IMPOSP", "IMPPAGO"});
  v.insert(v.end(), {F("VEN_PRAZO", 'C', 1), F("PEQ_VALOR", 'C', 1), F("UNIC_IMOV", 'C', 1), F("USU_440", 'C', 1),
                     F("CODNATUR", 'N', 2), F("NATUOPER", 'C', 30), F("COD_OPER", 'N', 1), F("PARCOMPRA", 'C', 1),
                     F("VENDAANT", 'C', 1), F("USA_ART31", 'C', 1), F("VAL_PARTE", 'N', 15, 2),
                     F("LEI_11083", 'N', 15, 2), F("IMP_PAGEX", 'N', 15, 2), F("PERART31", 'N', 10, 6),
                     F("TIPOPART", 'N', 1), F("FR1", 'N', 18, 8), F("FR2", 'N', 18, 8)});
  money(v, {"REDUCAO", "FATOR1", "FATOR2", "GAN_TRIV", "GAN_TRIP", "VAL_ANTE", "VAL_DIFE", "IMP_ANTE", "IMP_DIFE"});
  v.insert(v.end(), {F("FOIDIFE", 'C', 1), F("SUJREG", 'C', 1), F("NEW", 'L'), F("REFIRPF", 'C', 3),
                     F("DATA_PAR", 'D'), F("PERIMP", 'N', 10, 6), F("CAUSA", 'C', 1), F("GANHOAN", 'N', 15, 2),
                     F("OUTRAVEN", 'C', 1), F("VALALIUS", 'N', 15, 2), F("DOLARAQU", 'N', 10, 4),
                     F("DOLARVEN", 'N', 10, 4)});
  money(v, {"AQUI_US", "AQUI_BR", "ALIE_US", "ALIE_BR", "GCAP_US", "GCAP_BR"});
  v.insert(v.end(), {F("CODEXTE", 'C', 3), F("BEMBRASIL", 'C', 1), F("CORR_ANTE", 'N', 15, 2),
                     F("APLI_ANTE", 'N', 15, 2), F("CM_PONDER", 'N', 15, 6), F("MOV_ACAO", 'N', 9)});
  for (int n = 1; n <= 12; ++n) {
    const std::string m = two(n);
    v.insert(v.end(), {field("REC_MES" + m, 'N', 15, 2), field("VAL_TRI" + m, 'N', 15, 2),
                       field("DIA_REC" + m, 'N', 2), field("IMP_DEV" + m, 'N', 15, 2),
                       field("IMP_PAG" + m, 'N', 15, 2), field("IMP_LEI" + m, 'N', 15, 2),
                       field("REC_USA" + m, 'N', 15, 2), field("VAL_USA" + m, 'N', 10, 4),
                       field("VAL_COR" + m, 'N', 15, 2), field("VAL_A31" + m, 'N', 15, 2)});
  }
  return v;
}

Fields imp08() {
  return {F("CPF", 'C', 11),         F("BEM_NRO", 'N', 2),       F("RVAR_NRO", 'N', 2),     F("DAY_TRADE", 'C', 1),
          F("VALOR_REDU", 'N', 15, 2), F("VALOR_CUST", 'N', 15, 2), F("DATA_CUST", 'D'),    F("IND_CUST", 'N', 10, 4),
          F("PER_RED", 'N', 3),      F("PER_RED1", 'N', 11, 8),  F("PER_RED2", 'N', 11, 8), F("PER_CUST", 'N', 12, 6),
          F("RESUL_2", 'N', 15, 2),  F("RESUL_3", 'N', 15, 2),   F("SALDO_COEF", 'N', 14, 4),
          F("CM_PONDER", 'N', 15, 6), F("SALDO_ACAO", 'N', 9),   F("MOV_ACAO", 'N', 9),     F("CUST_UNI", 'N', 15, 2),
          F("CMED_COEF", 'N', 18, 4), F("TIPO_OPER", 'N', 1),    F("TIPO_ACAO", 'N', 1),    F("LOTE", 'C', 17)};
}

// CODACESSO and SENACESSO hold the protected form of the taxpayer's site access code and password
// (credentials.h): wide enough for the salt, the authentication tag and the padded clear value.
Fields imp09() {
  Fields v{F("CPF", 'C', 11),        F("RETIFICA", 'C', 1),   F("NOMECONTR", 'C', 53), F("TIPOEND", 'C', 11),
           F("ENDERECO", 'C', 37),   F("NUMERO", 'C', 6),     F("COMPLEM", 'C', 21),   F("BAIRRO", 'C', 20),
           F("CEP", 'C', 9),         F("CODMUNI", 'C', 4),    F("MUNICIPIO", 'C', 30), F("UF", 'C', 2),
           F("CODPAIS", 'C', 3),     F("CODEMB", 'C', 3),     F("DDDTEL", 'C', 2),     F("TELEFO", 'C', 9),
           F("DDDFAX", 'C', 2),      F("NROFAX", 'C', 9),     F("EMAIL", 'C', 90),     F("NASCIMENTO", 'D'),
           F("TITULO", 'C', 13),     F("CGCPAGADOR", 'C', 18), F("OCUPACAO", 'C', 69), F("CDPRO", 'C', 3),
           F("CODAT", 'C', 2),       F("DESCRAT", 'C', 58),   F("NRORECIBO", 'C', 12), F("RECIBOATU", 'C', 12),
           F("RECIBOANT", 'C', 12),  F("CODACESSO", 'C', 46), F("SENACESSO", 'C', 50), F("VALIDSENA", 'D'),
           F("DENTREGA", 'D'),       F("EMPRESA", 'C', 40),   F("NRETIF", 'N', 3),     F("TEMRURAL", 'C', 1),
           F("ATV_BRASIL", 'C', 1),  F("ZEB_EXTER", 'C', 1),  F("E_INVALIDO", 'C', 1), F("REGPROF", 'C', 17),
           F("NIT_TIT", 'C', 11),    F("PROCBRASIL", 'C', 11), F("EBRASIL", 'C', 1),   F("EXTERIOR", 'C', 1),
           F("TEMCONJU", 'C', 1),    F("CPFCONJU", 'C', 11),  F("TIPOREL", 'N', 1),    F("NOVOEND", 'C', 1),
           F("TEM_USO", 'N', 6),     F("TAM_USO", 'N', 6),    F("IMPRE", 'C', 1),      F("ESTATUS", 'N', 2),
           F("ORDEM", 'N', 2),       F("SOMAG", 'C', 1),      F("I9_2", 'N', 15, 2),   F("I9_3", 'N', 15, 2)};
  run(v, "I9_", 4, 6, false, 'C', 1);
  v.insert(v.end(), {F("DIRCONJU", 'C', 80), F("VALOREC", 'N', 15, 2), F("BANCO", 'C', 3), F("AGENCIA", 'C', 4),
                     F("CONTACO", 'C', 15), F("DEBITAUT", 'C', 1), F("TIPOCONTA", 'N', 1), F("SALDO", 'N', 15, 2),
                     F("INDGAS", 'N', 6, 2), F("USAPADRAO", 'C', 1), F("CONJPAD", 'C', 1)});
  money(v, {"IMPPGRE", "I13_20", "I13_24", "I13_27", "I13_28", "I13_35", "I13_44", "I13_45", "EXGSUSP"});
  v.push_back(F("QTD_QUOTA", 'N', 1));
  run(v, "I13_", 1, 5, false, 'N', 15, 2, "C");
  v.insert(v.end(), {F("NUSUAT", 'C', 2), F("SO_SIMPLES", 'C', 1), F("NOVO", 'C', 1), F("TELCELU", 'C', 9),
                     F("TELESCR", 'C', 9), F("TELSECR", 'C', 9), F("ULTRESI", 'D'), F("ULTIMOV", 'D'),
                     F("NROBEN1", 'C', 11), F("NROBEN2", 'C', 11), F("NRQUOTA", 'N', 1), F("DFQUOTA", 'N', 15, 2),
                     F("NRCLEAO", 'N', 2), F("DFCLEAO", 'N', 15, 2), F("NRGCAPIT", 'N', 2), F("DFGCAPIT", 'N', 15, 2),
                     F("NRRVARIV", 'N', 2), F("DFRVARIV", 'N', 15, 2)});
  money(v, {"TRIB_EX", "NTRIB_EX", "PREJU_EX", "DIVAD_EX", "DIVPG_EX", "TRIB_BR", "NTRIB_BR", "PREJU_BR", "DIVAD_BR",
            "DIVPG_BR"});
  v.insert(v.end(), {F("NOMEAG", 'C', 22), F("DATAFIM", 'D'), F("HORAFIM", 'C', 8)});
  return v;
}

Fields imp10() {
  return {F("CPF", 'C', 11), F("CODDESP", 'N', 3), F("DESCDESP", 'C', 25), F("VALODESP", 'N', 15, 2),
          F("DESCRITEM", 'C', 25)};
}

Fields imp11() {
  return {F("CPF", 'C', 11), F("OBSERV", 'C', 75), F("CODERR", 'N', 2), F("PAGINA", 'N', 2), F("NOTAS", 'C', 75),
          F("IMPRE", 'C', 1), F("REGIS", 'N', 3),  F("OPCIR", 'N', 3),  F("COLUN", 'N', 2)};
}

Fields imp12() {
  Fields v{F("CPF", 'C', 11), F("CPFdepen", 'C', 11)};
  for (int n = 1; n <= 13; ++n)
    for (int c = 1; c <= 7; ++c) v.push_back(field("I2_" + std::to_string(c) + two(n), 'N', 15, 2));
  return v;
}

Fields imp13() {
  return {F("CPF", 'C', 11),       F("CDCONTA", 'C', 4), F("DESCONTA", 'C', 60), F("VALODESP", 'N', 13, 2),
          F("NROITEM", 'N', 3),    F("NROCGCCPF", 'C', 18), F("LANCADO", 'L'),   F("MESINI", 'N', 2),
          F("MESFIM", 'N', 2),     F("CPFDEPEN", 'C', 11), F("DESCRI", 'C', 50)};
}

Fields imp14() { return {F("CPF", 'C', 11), F("DESCRICAO", 'C', 40), F("PREJUIZO", 'N', 15, 2)}; }

Fields imp15() {
  Fields v{F("CPF", 'C', 11), F("ATV_BRASIL", 'C', 1)};
  for (int n = 1; n <= 12; ++n) {
    v.push_back(field("I3_" + two(n) + "OR", 'N', 15, 2));
    v.push_back(field("I3_" + two(n) + "OD", 'N', 15, 2));
  }
  run(v, "I4R_", 1, 7, true, 'N', 15, 2);
  run(v, "I5_", 8, 10, true, 'N', 15, 2);
  v.insert(v.end(), {F("I6_10", 'N', 15, 2), F("OPT_20", 'C', 1), F("OPT_20E", 'C', 1)});
  for (int n = 1; n <= 5; ++n)
    for (const char* k : {"A", "B", "C", "S", "V1"}) v.push_back(field("I7_" + std::to_string(n) + k, 'N', 6));
  v.insert(v.end(), {F("I7_V1", 'C', 22), F("SO_TOTAL", 'L'), F("TIPO_LANCA", 'N', 1), F("NOME_CONT", 'C', 50),
                     F("CPFCNPJ_CO", 'C', 18), F("CRC_CONT", 'C', 15), F("EMAIL_CONT", 'C', 80),
                     F("FONE_CONT", 'C', 11)});
  return v;
}

Fields imp16() {
  return {F("CPF", 'C', 11),        F("ATV_BRASIL", 'C', 1),  F("I2R_00", 'N', 3),      F("I2R_01", 'C', 60),
          F("I2R_02", 'N', 9, 2),   F("I2R_03", 'C', 8),      F("I2R_04", 'N', 6, 2),   F("I2R_05", 'N', 1),
          F("I2R_06", 'C', 55),     F("I2R_07", 'N', 2),      F("VALITR", 'N', 15, 2),  F("CODPAIS", 'C', 3),
          F("RECEXT", 'N', 15, 2),  F("DESEXT", 'N', 15, 2),  F("VALUSE", 'N', 7, 2),   F("RESUS", 'N', 15, 2),
          F("OPC20US", 'N', 15, 2), F("OPC20RS", 'N', 15, 2), F("CAEPF", 'C', 14),      F("INSCR_ES", 'C', 14),
          F("NUM_IMR", 'C', 6),     F("COMP_IMR", 'C', 50),   F("DISTR_IMR", 'C', 30),  F("UF_IMR", 'C', 2),
          F("CODM_IMR", 'C', 7),    F("CEP_IMR", 'N', 8),     F("TIPO_CONTR", 'N', 1),  F("CPF_CONTR", 'C', 11),
          F("NOME_CONTR", 'C', 50), F("PERC_CONTR", 'N', 6, 2), F("CPFPJ_CONT", 'C', 18), F("CPF_NOME", 'C', 200)};
}

Fields imp17() {
  return {F("CPF", 'C', 11),     F("ATV_BRASIL", 'C', 1), F("ITEM", 'N', 4),        F("CODIGO", 'N', 3),
          F("I8R_0", 'N', 5),    F("I8R_1", 'C', 512),    F("I8R_2", 'N', 15, 2),   F("I8R_3", 'C', 3),
          F("I8R_4", 'N', 1),    F("I8R_5", 'N', 15, 2),  F("I8R_6", 'L')};
}

Fields imp18() {
  Fields v{F("CPF", 'C', 11), F("ATV_BRASIL", 'C', 1), F("I9R_0", 'N', 4), F("ITEM", 'N', 3), F("I9R_1", 'C', 512)};
  run(v, "I9R_", 2, 5, false, 'N', 15, 2);
  return v;
}

Fields imp19() {
  return {F("CPF", 'C', 11),   F("ATV_BRASIL", 'C', 1), F("DT_LC", 'D'),        F("DESCR", 'C', 41),
          F("VALOR", 'N', 14, 2), F("NROIMO", 'N', 2),  F("TIPOCR", 'C', 1),    F("TEMITR", 'C', 1),
          F("ID_PARTIC", 'C', 18), F("TIPODOC", 'N', 1), F("COD_CONTA", 'N', 3), F("NUM_DOC", 'C', 20)};
}

Fields imp20() {
  Fields v{F("CPF", 'C', 11),         F("REFEREN", 'N', 4),   F("NOMEDEPEN", 'C', 41), F("NRODEPEN", 'N', 2),
           F("CPFHERDE", 'C', 18),    F("PERCENT", 'N', 6, 2), F("VALORBEM", 'N', 15, 2), F("DESCRBEM", 'C', 512),
           F("CODIGBEM", 'N', 3),     F("I7_7", 'C', 1),      F("I7_8", 'C', 3),       F("VALPARCE", 'N', 15, 2),
           F("DATPARCE", 'D'),        F("PARCELAN", 'L')};
  assetDetails(v);
  v.insert(v.end(), {F("NROBANCO", 'C', 3), F("GRPO", 'C', 2), F("CODB", 'C', 2)});
  return v;
}

Fields imp21() {
  return {F("CPF", 'C', 11),      F("ATV_BRASIL", 'C', 1), F("COD_CONTA", 'N', 3), F("NRO_BANCO", 'C', 3),
          F("NOM_BANCO", 'C', 30), F("NRO_AGENC", 'N', 4), F("NRO_CONTA", 'N', 16), F("PAIS_CTA", 'C', 3)};
}

}  // namespace

std::vector<NumberedLayout> returnLayouts() {
  using Maker = Fields (*)();
  static constexpr Maker makers[21] = {imp01, imp02, imp03, imp04, imp05, imp06, imp07, imp08, imp09, imp10, imp11,
                                       imp12, imp13, imp14, imp15, imp16, imp17, imp18, imp19, imp20, imp21};
  std::vector<NumberedLayout> out;
  for (int n = 1; n <= 21; ++n) {
    NumberedLayout l;
    l.number = n;
    l.layout.name = "IMP" + two(n);
    l.layout.fields = makers[n - 1]();
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace tx
