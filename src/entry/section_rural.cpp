// The record lists of the rural activity: its properties (IMP16), assets (IMP17) and debts
// (IMP18), each list holding the rows of one activity (ATV_BRASIL "S" Brazil, "N" abroad).
#include "section_rural.h"

namespace tx::entry {

std::optional<SectionDef> ruralSection(int opc, int variant, const SectionContext& ctx) {
  const bool abroad = variant == 2;
  const std::string activity = abroad ? "N" : "S";
  SectionDef d;
  d.OPC = opc;
  d.variant = variant;
  d.filter = {{"ATV_BRASIL", RowCondition::Equal, Value(activity)}};
  d.stamps = {{"ATV_BRASIL", Value(activity)}};
  const char* money = "@Ez 999,999,999.99";
  switch (opc) {
    case 34:
      d.table = 16;
      d.title = abroad ? "(1) IDENTIFICAÇÃO DOS IMÓVEIS EXPLORADOS NO EXTERIOR"
                       : "(1) IDENTIFICAÇÃO DOS IMÓVEIS EXPLORADOS";
      d.columns = {{"I2R_01", "Nome do imóvel", "@S40"},
                   {"I2R_02", "Área (ha)", "@Ez 999,999.9"},
                   {"I2R_04", "Partic.%", "@Ez 999.99"},
                   {"I2R_05", "Condição", "@Z 9"},
                   {"I2R_06", "Localização", "@S55"},
                   {"I2R_07", "Código", "@Z 99"}};
      if (abroad) {
        d.columns.insert(d.columns.end(), {{"CODPAIS", "País", "@S3"},
                                           {"RECEXT", "Receita (moeda)", money},
                                           {"DESEXT", "Despesa (moeda)", money},
                                           {"RESUS", "Resultado US$", money}});
      } else {
        d.columns.insert(d.columns.begin() + 1, {"I2R_03", "CIB", "@S8"});
        d.columns.push_back({"I2R_00", "Nro.", "@Z 999"});
      }
      d.columns.push_back({"CPF_NOME", "CPF e Nome do(s) parceiro(s)", "@S60"});
      d.ULT_POS = abroad ? 10 : 7;
      break;
    case 35:
      d.table = 17;
      d.title = "(8) BENS DA ATIVIDADE RURAL";
      d.lineField = "I8R_0";
      d.itemField = "ITEM";
      d.columns = {{"ITEM", "Item", "@Ez 9999"},
                   {"CODIGO", "Cód", "@Z 99"},
                   {"I8R_1", "Discriminação", "@S60"},
                   {"I8R_2", CANOAN(ctx), money},
                   {"I8R_5", CANOBA(ctx), money},
                   {"I8R_3", "País", "@S3"},
                   {"I8R_0", "Linha", "@Z 9999"}};
      d.ULT_POS = 6;
      d.sumField = "I8R_5";
      d.sumLabel = "Totais";
      break;
    case 36:
      d.table = 18;
      d.title = "(9) DÍVIDAS VINCULADAS A ATIVIDADE RURAL";
      d.lineField = "I9R_0";
      d.itemField = "ITEM";
      d.columns = {{"ITEM", "Item", "@Ez 999"},
                   {"I9R_1", "Discriminação", "@S60"},
                   {"I9R_2", CDIVAN(ctx), money},
                   {"I9R_3", CDIVBA(ctx), money},
                   {"I9R_4", "Pago em 20" + ctx.CANOANTER, money},
                   {"I9R_0", "Linha", "@Z 9999"}};
      d.ULT_POS = 5;
      d.sumField = "I9R_3";
      d.sumLabel = "Totais";
      break;
    default:
      return std::nullopt;
  }
  d.N_CAM = int(d.columns.size());
  return d;
}

}  // namespace tx::entry
