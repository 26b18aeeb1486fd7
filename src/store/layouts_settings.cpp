// Layouts of CONFIG, DEFINE, DIRETtt and CORES.
#include "tx/store/layouts.h"

namespace tx {

namespace {

Layout config() {
  return {"CONFIG",
          {F("NRO_TERM", 'C', 2),  F("ROTAANTER", 'C', 80), F("ROTADOANO", 'C', 80), F("ROTAREANT", 'C', 80),
           F("ROTARECEI", 'C', 80), F("ROTAJAVA", 'C', 80), F("ROTABACK", 'C', 80),  F("dirtrab", 'C', 80),
           F("DIRPROV", 'C', 80),  F("DIRINST", 'C', 80),  F("queimp", 'N', 2),     F("quemod", 'N', 1),
           F("quepag", 'N', 2),    F("quecon", 'N', 1),    F("ENV_STAT", 'N', 1),   F("MARESQ", 'N', 2),
           F("INIFOL", 'N', 2),    F("LINETI", 'N', 2),    F("NRO_LIN", 'N', 2),    F("OPC_TRAN", 'N', 2),
           F("compaga", 'N', 1),   F("ImpBem", 'C', 1),    F("ImpBal", 'C', 1),     F("mosimp", 'C', 1),
           F("mostel", 'C', 1),    F("mosCPF", 'C', 1),    F("ult_ter", 'N', 1),    F("ult_mod", 'N', 1),
           F("ult_cpf", 'C', 11),  F("XDRIVE", 'C', 1),    F("SOESTE", 'N', 2),     F("OPTTRAN", 'N', 1),
           F("NOVOIT", 'N', 2),    F("ULTBACK", 'D'),      F("OPCIRPF", 'C', 1),    F("NOMEAG", 'C', 22),
           F("OPCFIM", 'N', 1)}};
}

Layout define() {
  return {"DEFINE",
          {F("VCTO1", 'D'),          F("VCTO2", 'D'),          F("VCTO3", 'D'),          F("VCTO4", 'D'),
           F("VCTO5", 'D'),          F("VCTO6", 'D'),          F("VCTO7", 'D'),          F("VCTO8", 'D'),
           F("VAL_SEG", 'N', 5, 2),  F("VAL_BYTE", 'N', 5, 2), F("VAL_MIN", 'N', 8, 2),  F("COMO_SAL", 'N', 1),
           F("TEMP_SAL", 'N', 2),    F("TEMP_DES", 'N', 2),    F("VAL_CPMF", 'N', 8, 4), F("VAL_DOLAR", 'N', 8, 4),
           F("BOL_BANCO", 'C', 4),   F("BOL_AGENCI", 'C', 4),  F("BOL_CONTA", 'C', 6),   F("BOL_NOME", 'C', 30),
           F("BOL_CNPJ", 'C', 14),   F("BOL_CPF", 'C', 11),    F("BOL_CARTEI", 'C', 3),  F("BOL_NOSNRO", 'N', 8),
           F("SER_SMTP", 'C', 47),   F("NOM_USUA", 'C', 40),   F("EMA_USUA", 'C', 40),   F("SEN_USUA", 'C', 56),
           F("MEMORIZ", 'C', 1),     F("VER_ATUAL", 'C', 1),   F("PROCESSA", 'C', 1),    F("PROGCOMP", 'C', 1),
           F("STATRAVA", 'N', 2)}};
}

Layout diret() { return {"DIRET", {F("SELEC", 'C', 1), F("DIRETOR", 'C', 80)}}; }

Layout cores() {
  return {"CORES",
          {F("NRO_TERM", 'C', 2),   F("COR_TEL1", 'N', 3),   F("COR_TEL2", 'N', 3),   F("COR_TEL3", 'N', 3),
           F("COR_MENS", 'N', 3),   F("COR_PEGA", 'N', 3),   F("COR_HELP", 'N', 3),   F("COR_FERID", 'N', 3),
           F("COR_ESCOL", 'N', 3),  F("COR_ENCHE", 'N', 3),  F("COR_1_CLI", 'C', 10), F("COR_2_CLI", 'C', 10),
           F("COR_INI", 'C', 10),   F("COR_SAY", 'C', 10),   F("COR_GET", 'C', 10),   F("COR_CLI_HE", 'C', 10),
           F("COR_ESC_CL", 'C', 10), F("COR_ENCH_C", 'C', 10)}};
}

}  // namespace

std::vector<NumberedLayout> settingsLayouts() {
  return {{42, config()}, {43, define()}, {50, diret()}, {56, cores()}};
}

}  // namespace tx
