// The rural-activity annex (FAZ_RURAL1, FAZ_RURAL2), laid out from the values the rural
// records and the computation stored.
#include "tx/reports/rural_printout.h"

#include <string>
#include <vector>

#include "tx/gains/alienation.h"
#include "tx/screen/picture.h"
#include "tx/store/text.h"

namespace tx::reports {
namespace {

const char* const kMoney = "@EZ 9999,999,999.99";

bool brazilRecord(const Record& r) { return trimBlanks(r.str("ATV_BRASIL")) != "N"; }

std::vector<const Record*> ofCountry(const ReturnData& d, int table, bool brazil) {
  std::vector<const Record*> out;
  for (const Record& r : d.records(table))
    if (brazilRecord(r) == brazil) out.push_back(&r);
  return out;
}

// The text of a code list entry found by its code at the start ("10 = Agricultura ...").
std::string activityText(long long code) {
  static const char* const texts[] = {
      "10 = Agricultura - Cultivo do solo         ", "11 = Pecuária    - Criação/Engorda animais ",
      "12 = Ext./exploração vegetal e animal      ", "13 = Exploração (api,avi,cuni,pisci)cultura",
      "14 = Cultura de pequenos animais           ", "15 = Captura e venda in natura do pescado  ",
      "16 = Transf.produtos agricolas ou pecuarios", "17 = Cultivo de florestas.                 ",
      "99 = Outras                                "};
  const std::string key = (code < 10 ? "0" : "") + std::to_string(code);
  for (const char* t : texts)
    if (std::string(t).compare(0, 2, key) == 0) return t;
  return "";
}
std::string conditionText(long long c) {
  static const char* const texts[] = {"1 = Proprietario Unico/Posseiro  ", "2 = Condomino                    ",
                                      "3 = Parceiro                     ", "4 = Arrendatario                 ",
                                      "5 = Propriedade em Comum do Casal", "6 = Outros                       "};
  return c >= 1 && c <= 6 ? texts[c - 1] : "";
}
std::string thirdPartyText(long long c) {
  static const char* const texts[] = {"1=Condomino ", "2=Arrendador", "3=Parceiro  ", "4=Comodante ", "5=Outros    "};
  return c >= 1 && c <= 5 ? texts[c - 1] : "";
}
std::string monthName(int m) {
  static const char* const names[] = {"Janeiro  ", "Fevereiro", "Março    ", "Abril    ", "Maio     ", "Junho    ",
                                      "Julho    ", "Agosto   ", "Setembro ", "Outubro  ", "Novembro ", "Dezembro "};
  return names[m - 1];
}
std::string masked(const std::string& text, const char* picture) {
  const std::string t = trimBlanks(text);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return t;
  return screen::formatText(t, picture);
}

// One block of the annex for one activity, written through the printer at its current line.
class Annex {
 public:
  Annex(DeclarationPrinter& p, bool brazil)
      : p_(p), s_(p.settings()), d_(*p.contributor().data), brazil_(brazil) {
    for (const Record* r : ofCountry(d_, 15, brazil)) {
      act_ = r;
      break;
    }
  }
  bool present() const { return act_ != nullptr; }

  void block1() {
    if (!act_) return;
    CABECPAG(0);
    normal();
    say(1, "DADOS E IDENTIFICACAO DA ATIVIDADE E DO IMOVEL EXPLORADO ");
    next();
    const bool detailed = brazil_ && act_->num("TIPO_LANCA") == Decimal(2);
    if (detailed) {
      detailedProperties();
      reserve(7);
    } else {
      propertyTable();
      reserve(brazil_ ? 17 : 9);
    }
    if (brazil_) receiptsAndExpenses();
    else countryResults();
    result();
  }

  // The monthly receipts and expenses alone, on a page of their own (after the rural cash book).
  void monthlySummary() {
    if (!act_) return;
    CABECPAG(0);
    receiptsAndExpenses();
    p_.endPage();
  }

  void block2() {
    if (!act_) return;
    CABECPAG(0);
    say(1, "MOVIMENTACAO DO REBANHO (quantidade de animais)");
    next();
    condensed();
    LIN_DIV2();
    say(1, "     ESPECIE          ESTOQUE INICIAL     COMPRAS NO ANO    NASCIDOS NO ANO   CONSUMO E PERDAS      "
           "VENDAS NO ANO      ESTOQUE FINAL");
    next();
    LIN_DIV2();
    MOSLIN("BOVINOS/BUFALINOS", "B");
    MOSLIN("SUINOS           ", "S");
    MOSLIN("CAPRINOS E OVINOS", "C");
    MOSLIN("ASININOS E MUARES", "A");
    MOSLIN("OUTROS           ", "V1");
    normal();
    LIN_DIV1();
    if (brazil_) assets();
    debts();
    p_.endPage();
  }

 private:
  // ---- output ---------------------------------------------------------------------------
  int& QLIN() { return p_.QLIN(); }
  void say(int col, const std::string& t) { p_.say(col, t); }
  void next() { ++QLIN(); }
  void normal() { p_.device().pitch(false); }
  void condensed() { p_.device().pitch(true); }
  std::string div1() const { return std::string(s_.naoDos ? 80 : 79, '-'); }
  std::string div2() const { return std::string(s_.naoDos ? 135 : 132, '-'); }
  void LIN_DIV1() { say(0, div1()); next(); }
  void LIN_DIV2() { say(0, div2()); next(); }
  void amount(int col, Decimal v, const char* picture = kMoney) { say(col, screen::formatNumber(v, picture)); }
  int left() { return s_.NROLINHAS - QLIN(); }
  std::string yearOf(const std::string& two) const { return "20" + two; }
  Decimal A(const char* f) const { return act_->num(f); }

  // ---- header ---------------------------------------------------------------------------
  void CABECPAG(int kind) {
    if (kind != 0 || QLIN() > 0 || p_.device().row() > 0 || p_.device().column() > 0) p_.endPage();
    QLIN() = 0;
    normal();
    LIN_DIV1();
    const Record* reg = d_.single(9);
    say(0, "Nome: " + (reg ? trimBlanks(reg->str("NOMECONTR")) : std::string()));
    next();
    say(0, "CPF: ");
    say(6, masked(d_.cpf, "@R 999.999.999-99"));
    say(44, "IMPOSTO DE RENDA - PESSOA FISICA");
    next();
    say(0, std::string("ATIVIDADE RURAL - ") + (brazil_ ? "BRASIL" : "EXTERIOR"));
    say(44, "EXERCICIO " + yearOf(s_.CANOATUAL) + " Ano-Calendario " + yearOf(s_.CANOANTER));
    next();
    LIN_DIV1();
    switch (kind) {
      case 1:
        say(1, "DADOS E IDENTIFICACAO DA ATIVIDADE E DO IMOVEL EXPLORADO ");
        next();
        if (act_->num("TIPO_LANCA") == Decimal(2)) {
          normal();
          LIN_DIV1();
        } else {
          propertyColumns();
        }
        break;
      case 3:
        say(1, "BENS DA ATIVIDADE RURAL");
        assetColumns();
        break;
      case 4:
        say(1, "DIVIDAS VINCULADAS A ATIVIDADE RURAL");
        debtColumns();
        break;
      default: break;
    }
  }

  // ---- block 1 --------------------------------------------------------------------------
  void reserve(int lines) {
    if (left() < lines) CABECPAG(0);
  }

  void detailedProperties() {
    LIN_DIV1();
    for (const Record* r : ofCountry(d_, 16, brazil_)) {
      const Record& i = *r;
      normal();
      say(2, "Nro.         Nome do Imovel Rural                                % Partipacao");
      next();
      say(2, std::to_string(i.num("I2R_00").toInt()));
      say(8, trimBlanks(i.str("I2R_01")));
      amount(72, i.num("I2R_04"), "@z 999.99");
      next();
      say(2, "End.");
      say(8, trimBlanks(i.str("I2R_06")));
      say(64, "Nr");
      say(67, trimBlanks(i.str("NUM_IMR")));
      say(74, "UF:");
      say(77, trimBlanks(i.str("UF_IMR")));
      next();
      say(2, "Compl.");
      say(10, trimBlanks(i.str("COMP_IMR")));
      say(62, "Area");
      amount(67, i.num("I2R_02"), "@ez 999,999.9");
      say(77, "ha");
      next();
      say(2, "Cidade");
      say(10, trimBlanks(i.str("DISTR_IMR")));
      say(44, "CEP");
      const long long cep = i.num("CEP_IMR").toInt();
      if (cep != 0) say(48, masked(std::string(8 - std::min<size_t>(8, std::to_string(cep).size()), '0') +
                                       std::to_string(cep), "@r 99999-999"));
      say(62, "Codigo");
      say(69, trimBlanks(i.str("CODM_IMR")));
      next();
      say(2, "Cafir");
      say(10, masked(i.str("I2R_03"), "@R 9999999.9"));
      say(20, "Caepf");
      say(26, masked(i.str("CAEPF"), "@R 999.999.999.999-99"));
      say(45, "Inscr. Estadual");
      say(61, trimBlanks(i.str("INSCR_ES")));
      next();
      const std::string cond = conditionText(i.num("I2R_05").toInt()), act = activityText(i.num("I2R_07").toInt());
      if (!cond.empty() || !act.empty()) {
        if (!cond.empty()) say(2, cond);
        if (!act.empty()) say(37, act);
        next();
      }
      if (i.num("PERC_CONTR") > Decimal()) {
        say(2, "Terceiro Participante  Percentual");
        amount(37, i.num("PERC_CONTR"), "@Z 999,99");
        say(43, "%   Condicao");
        say(56, thirdPartyText(i.num("TIPO_CONTR").toInt()));
        next();
        say(2, trimBlanks(i.str("NOME_CONTR")));
        say(53, "CPF/CNPJ");
        say(62, trimBlanks(i.str("CPFPJ_CONT")));
        next();
      }
      PARTIPA(i);
      if (left() < 10) {
        LIN_DIV1();
        CABECPAG(1);
      }
    }
  }

  void propertyColumns() {
    condensed();
    LIN_DIV2();
    say(1, "CODIGO  PARTICIPACAO(%) COND. EXPLORACAO         NOME E LOCALIZACAO DO IMOVEL");
    if (brazil_) say(112, std::string("AREA(ha)    ") + "Nro S.R.F");
    next();
    LIN_DIV2();
  }

  void propertyTable() {
    propertyColumns();
    for (const Record* r : ofCountry(d_, 16, brazil_)) {
      const Record& i = *r;
      say(2, std::to_string(i.num("I2R_07").toInt()));
      amount(13, i.num("I2R_04"), "@ZE 999.99");
      say(30, std::to_string(i.num("I2R_05").toInt()));
      say(42, trimBlanks(i.str("I2R_01")));
      amount(111, i.num("I2R_02"), "@ZE 999,999.9");
      if (brazil_) say(124, masked(i.str("I2R_03"), "@R 9999999.9"));
      next();
      if (brazil_) {
        say(42, trimBlanks(i.str("I2R_06")));
        next();
        PARTIPA(i);
      }
      if (left() < 3) {
        LIN_DIV2();
        CABECPAG(1);
      }
    }
    LIN_DIV2();
  }

  // The participants of a property the taxpayer does not hold whole: CPF_NOME lists numbers
  // and names, the first number going with the first name.
  void PARTIPA(const Record& i) {
    if (i.num("I2R_04") >= Decimal(100)) return;
    const gains::Purchasers partners = gains::purchasersOf(i.str("CPF_NOME"));
    const std::vector<std::string>& numbers = partners.numbers;
    const std::vector<std::string>& names = partners.names;
    if (names.empty()) return;
    condensed();
    say(26, names.size() > 1 ? "Participantes" : "Participante");
    next();
    for (size_t k = 0; k < names.size(); ++k) {
      const std::string number = k < numbers.size() ? masked(numbers[k], "@R 999.999.999-99") : std::string();
      say(20, number == "000.000.000-00" ? "Estrangeiro" : number);
      say(40, names[k]);
      next();
      if (left() < 2) {
        LIN_DIV2();
        CABECPAG(1);
      }
    }
    LIN_DIV2();
  }

  void receiptsAndExpenses() {
    say(1, "RECEITAS E DESPESAS");
    next();
    normal();
    LIN_DIV1();
    say(1, " MES       RECEITA BRUTA MENSAL              DESPESAS DE CUSTEIO/INVESTIMENTO");
    next();
    for (int m = 1; m <= 12; ++m) {
      const std::string mm = std::string(m < 10 ? "0" : "") + std::to_string(m);
      say(1, monthName(m));
      amount(18, act_->num("I3_" + mm + "OR"));
      amount(64, act_->num("I3_" + mm + "OD"));
      next();
    }
    LIN_DIV1();
    say(1, "TOTAL");
    amount(18, A("I4R_01"));
    amount(64, A("I4R_02"));
    next();
    LIN_DIV1();
  }

  void countryColumns() {
    condensed();
    LIN_DIV2();
    say(59, "RECEITA BRUTA          DESPESAS DE");
    next();
    say(1, "CODIGO                                                         ANUAL          CUSTEIO/INVESTIM.      "
           "RESULTADO I         RESULTADO I");
    next();
    say(1, "DO PAIS      NOME DO PAIS                                 MOEDA ORIGINAL        MOEDA ORIGINAL      "
           "MOEDA ORIGINAL           US$    ");
    next();
    LIN_DIV2();
  }

  void countryResults() {
    say(1, "RECEITAS E DESPESAS");
    next();
    countryColumns();
    const auto* countries = p_.contributor().countries;
    for (const Record* r : ofCountry(d_, 16, false)) {
      const std::string code = trimBlanks(r->str("CODPAIS"));
      say(2, code);
      if (countries) {
        auto it = countries->find(code);
        if (it != countries->end()) say(8, it->second.substr(0, 40));
      }
      amount(58, r->num("RECEXT"), "@Ez 999,999,999.99");
      amount(80, r->num("DESEXT"), "@Ez 999,999,999.99");
      amount(100, r->num("RECEXT") - r->num("DESEXT"), "@Ez 999,999,999.99");
      amount(119, r->num("RESUS"), "@Ez 999,999,999.99");
      next();
      if (left() < 3) {
        LIN_DIV2();
        CABECPAG(2);
        countryColumns();
      }
    }
    LIN_DIV2();
    say(1, "TOTAL");
    amount(119, A("I4R_01"), "@Ez 999,999,999.99");
    next();
    LIN_DIV2();
  }

  void row(const std::string& label, Decimal v) {
    say(1, label);
    amount(64, v);
    next();
  }

  void result() {
    if (left() < 10) CABECPAG(0);
    normal();
    say(1, "APURACAO DO RESULTADO");
    next();
    LIN_DIV1();
    say(1, "INFORMACAO DO EXERCICIO ANTERIOR");
    next();
    row("Saldo de prejuizo(s) a compensar de exercicio(s) anterior(es)", A("I4R_04"));
    LIN_DIV1();
    say(1, "APURACAO DO RESULTADO TRIBUTAVEL");
    next();
    if (brazil_) {
      row("Receita Bruta Total", A("I4R_01"));
      row("Despesas de custeio e investimentos", A("I4R_02"));
      row("Resultado", A("I4R_03"));
    } else {
      row("Resultado total - US$", A("I4R_01"));
      // The rate the computation used: reais over dollars (no dollars: no rate, nothing divided).
      std::string rate = A("I4R_02").isZero() ? std::string("0") : (A("I4R_03") / A("I4R_02")).round(4).toString(4);
      if (size_t dot = rate.find('.'); dot != std::string::npos) rate[dot] = ',';
      row("Resultado total - R$ (US$ * " + rate + ")", A("I4R_03"));
    }
    row("Limite de 20% sobre a receita bruta total", A("I4R_06"));
    const bool option20 = trimBlanks(act_->str(brazil_ ? "OPT_20" : "OPT_20E")) == "S";
    say(1, "Opcao pela forma de apuracao do resultado tributavel");
    say(63, option20 ? "Por 20% receita" : " Pelo resultado");
    next();
    row("Compensacao de Prejuizo(s) de exercicio(s) anterior(es)", option20 ? Decimal() : A("I4R_04"));
    row("RESULTADO TRIBUTAVEL", A("I4R_07"));
    LIN_DIV1();
    next();
    if (left() < 8) CABECPAG(0);
    say(1, "INFORMACOES PARA O EXERCICIO SEGUINTE ");
    next();
    row("Prejuizo a compensar", A("I5_08"));
    LIN_DIV1();
    say(1, "APURACAO DO RESULTADO NAO-TRIBUTAVEL");
    next();
    row("Adiantamento rec.em 20" + s_.CANOANTER + " de vendas p/entrega futura", A("I5_09"));
    row("Receita de produtos entregues em 20" + s_.CANOANTER + " de adiantamento", A("I5_10"));
    row("RESULTADO NAO-TRIBUTAVEL", A("I6_10"));
    LIN_DIV1();
    p_.endPage();
  }

  // ---- block 2 --------------------------------------------------------------------------
  void MOSLIN(const char* label, const std::string& kind) {
    Decimal v[6];
    for (int m = 1; m <= 5; ++m) v[m - 1] = act_->num("I7_" + std::to_string(m) + kind);
    v[5] = v[0] + v[1] + v[2] - v[3] - v[4];
    say(1, label);
    static const int cols[] = {28, 47, 66, 85, 104, 123};
    for (int k = 0; k < 6; ++k) amount(cols[k], v[k], "@EZ 999,999.99");
    next();
  }

  void assetColumns() {
    say(60, "(Valores em Reais)");
    next();
    condensed();
    LIN_DIV2();
    say(1, "ITEM COD PAIS                          DISCRIMINACAO");
    say(108, "31/12/20" + s_.CANOANTES + "     31/12/20" + s_.CANOANTER);
    next();
  }

  void totals(int labelCol, const char* label, const std::vector<std::pair<int, Decimal>>& values) {
    say(labelCol, label);
    for (auto [col, v] : values) amount(col, v);
    next();
  }

  void assets() {
    if (QLIN() > s_.NROLINHAS - 5) CABECPAG(0);
    const auto list = ofCountry(d_, 17, brazil_);
    say(1, "BENS DA ATIVIDADE RURAL");
    if (list.empty()) {
      next();
      LIN_DIV1();
      say(0, "Sem informacoes");
      next();
      LIN_DIV1();
      return;
    }
    assetColumns();
    Decimal before, now;
    for (const Record* r : list) {
      const std::string text = trimBlanks(r->str("I8R_1"));
      std::vector<std::string> slices;
      for (size_t k = 0; k < text.size() || slices.empty(); k += 86) slices.push_back(text.substr(k, 86));
      amount(1, r->num("ITEM"), "@EZ 9999");
      amount(6, r->num("CODIGO"), "@ez 99");
      const std::string country = trimBlanks(r->str("I8R_3"));
      say(10, country.empty() ? "105" : country);
      before += r->num("I8R_2");
      now += r->num("I8R_5");
      for (size_t k = 0; k < slices.size(); ++k) {
        say(14, slices[k]);
        if (k + 1 == slices.size()) {
          amount(102, r->num("I8R_2"));
          amount(119, r->num("I8R_5"));
        }
        next();
        if (QLIN() > s_.NROLINHAS - 3) {
          LIN_DIV2();
          totals(86, "Sub Totais", {{102, before}, {119, now}});
          CABECPAG(3);
        }
      }
    }
    totals(90, "Totais", {{102, before}, {119, now}});
    LIN_DIV2();
  }

  void debtColumns() {
    say(60, "(Valores em Reais)");
    next();
    condensed();
    LIN_DIV2();
    say(1, "ITEM                       DISCRIMINACAO ");
    say(92, " 31/12/20" + s_.CANOANTES + "     31/12/20" + s_.CANOANTER + "     Valor pago");
    next();
  }

  void debts() {
    if (QLIN() > s_.NROLINHAS - 5) CABECPAG(0);
    normal();
    LIN_DIV1();
    const auto list = ofCountry(d_, 18, brazil_);
    say(1, "DIVIDAS VINCULADAS A ATIVIDADE RURAL");
    if (list.empty()) {
      next();
      LIN_DIV1();
      say(0, "Sem informacoes");
      next();
      LIN_DIV1();
      return;
    }
    if (left() < 5) CABECPAG(4);
    else debtColumns();
    Decimal a, b, c;
    for (const Record* r : list) {
      const std::string text = trimBlanks(r->str("I9R_1"));
      std::vector<std::string> slices;
      for (size_t k = 0; k < text.size() || slices.empty(); k += 80) slices.push_back(text.substr(k, 80));
      amount(1, r->num("ITEM"), "@EZ 999");
      a += r->num("I9R_2");
      b += r->num("I9R_3");
      c += r->num("I9R_4");
      for (size_t k = 0; k < slices.size(); ++k) {
        say(5, slices[k]);
        if (k + 1 == slices.size()) {
          amount(88, r->num("I9R_2"));
          amount(104, r->num("I9R_3"));
          amount(120, r->num("I9R_4"));
        }
        next();
        if (QLIN() > s_.NROLINHAS - 3) {
          LIN_DIV2();
          totals(77, "Sub Totais", {{88, a}, {104, b}, {120, c}});
          CABECPAG(4);
        }
      }
    }
    totals(80, "Totais", {{88, a}, {104, b}, {120, c}});
    LIN_DIV2();
  }

  DeclarationPrinter& p_;
  const PageSettings& s_;
  const ReturnData& d_;
  bool brazil_;
  const Record* act_ = nullptr;
};

bool hasAbroad(const DeclarationPrinter& p) {
  const Record* reg = p.contributor().data->single(9);
  return (reg && trimBlanks(reg->str("ZEB_EXTER")) == "S") || !ofCountry(*p.contributor().data, 15, false).empty();
}

}  // namespace

void FAZ_RURAL1(DeclarationPrinter& p, bool brazil) { Annex(p, brazil).block1(); }
void FAZ_RURAL2(DeclarationPrinter& p, bool brazil) { Annex(p, brazil).block2(); }
void IMPRECDEC(DeclarationPrinter& p) { Annex(p, true).monthlySummary(); }

void ruralAppendix(DeclarationPrinter& p) {
  const Record* reg = p.contributor().data->single(9);
  if (!reg || trimBlanks(reg->str("TEMRURAL")) != "S") return;
  FAZ_RURAL1(p, true);
  FAZ_RURAL2(p, true);
  if (hasAbroad(p)) {
    FAZ_RURAL1(p, false);
    FAZ_RURAL2(p, false);
  }
}

void ruralPage14(DeclarationPrinter& p) {
  if (p.settings().QUEPAG == 2) {
    FAZ_RURAL1(p, true);
    FAZ_RURAL1(p, false);
    return;
  }
  if (p.settings().QUEPAG == 3) return;  // page 15 prints this set
  ruralAppendix(p);
}

void ruralPage15(DeclarationPrinter& p) {
  if (p.settings().QUEPAG != 3) return;  // page set 1 printed both blocks on page 14
  FAZ_RURAL2(p, true);
  FAZ_RURAL2(p, false);
}

}  // namespace tx::reports
