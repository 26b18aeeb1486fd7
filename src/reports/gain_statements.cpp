// The capital-gain statements (DEMONSTRATIVO DA APURACAO DOS GANHOS DE CAPITAL) and the
// month-by-month variable-income statement, from the values the gain computation stored.
#include "tx/reports/gain_statements.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tx/gains/alienation.h"
#include "tx/gains/brackets.h"
#include "tx/gains/variable_income.h"
#include "tx/screen/picture.h"
#include "tx/store/text.h"

namespace tx::reports {
namespace {

const Decimal kZero;
const char* const kMoney = "@E 999,999,999.99";

std::string money(Decimal d) { return screen::formatNumber(d, kMoney); }
std::string pic(Decimal d, const char* picture) { return screen::formatNumber(d, picture); }
std::string month2(const char* prefix, int m) { return prefix + std::string(m < 10 ? "0" : "") + std::to_string(m); }
std::string two(long long n) { return (n < 10 ? "0" : "") + std::to_string(n); }
std::string dateOf(Date d) { return d.empty() ? "" : d.shown(); }
// Upper case of the month names (ASCII letters and the cedilla of "Março").
std::string upper(std::string s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= 'a' && s[i] <= 'z') s[i] = char(s[i] - 'a' + 'A');
    if (s.compare(i, 2, "\xC3\xA7") == 0) s[i + 1] = '\x87';
  }
  return s;
}
bool yes(const Record& r, const char* f) { return trimBlanks(r.str(f)) == "S"; }
int intOf(const Record& r, const char* f) { return int(r.num(f).toInt()); }
std::string masked(const std::string& digits, const char* mask) {
  std::string t = trimBlanks(digits);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return t;
  return screen::formatText(t, mask);
}
std::string firstChars(const std::string& s, size_t n) {
  // UTF-8 characters, not bytes.
  size_t count = 0, i = 0;
  while (i < s.size() && count < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++count;
  }
  return s.substr(0, std::min(i, s.size()));
}

// One statement of one good, written through the printer at its current line.
class Statement {
 public:
  Statement(DeclarationPrinter& p, const Record& a, const std::vector<const Record*>& parcels)
      : p_(p), a_(a), parcels_(parcels), kind_(intOf(a, "TIPO_BEM")) {}

  void print() {
    p_.QLIN() = 0;
    p_.device().moveTo(0, 0);
    p_.device().pitch(false);
    title();
    goodData();
    if (kind_ != 5) questions();
    if (kind_ != 5) buyers();
    if (yes(a_, "VENDAANT")) {
      instalments();
      consolidation();
      return;
    }
    if (kind_ == 1 && yes(a_, "PARCOMPRA")) parcelTables();
    if (kind_ == 3) sharesTable();
    if (kind_ == 5) {
      currencyTable();
      return;
    }
    result();
    if (!yes(a_, "VEN_PRAZO")) taxAtOnce();
    bands();
    if (yes(a_, "VEN_PRAZO")) instalments();
    if (a_.num("VAL_IMPOSV") > kZero) consolidation();
  }

 private:
  void say(int col, const std::string& t) { p_.say(col, t); }
  void line(const std::string& t) {
    say(0, t);
    ++p_.QLIN();
  }
  void row(int labelCol, const std::string& label, int valueCol, Decimal v) {
    say(labelCol, label);
    say(valueCol, money(v));
    ++p_.QLIN();
  }
  void LIN_DIV1() { line(std::string(79, '-')); }

  // TESTA_QUEBRA: a new page with the title when `lines` do not fit.
  void TESTA_QUEBRA(int lines) {
    if (p_.QLIN() + lines <= 60) return;
    LIN_DIV1();
    p_.endPage();
    title();
  }

  void title() {
    const Record* reg = p_.contributor().data->single(9);
    say(1, "Nome: ");
    say(7, reg ? trimBlanks(reg->str("NOMECONTR")) : "");
    say(58, "GANHOS DE CAPITAL");
    ++p_.QLIN();
    say(1, "CPF: ");
    say(6, masked(a_.str("CPFALIEN"), "@R 999.999.999-99"));
    say(58, "Ano-Calendario 20" + p_.settings().CANOANTER);
    ++p_.QLIN();
    say(1, "DEMONSTRATIVO DA APURACAO DOS GANHOS DE CAPITAL N.");
    say(52, two(a_.num("BEM_NRO").toInt()));
    static const char* kinds[] = {"", "BENS IMOVEIS", "BENS MOVEIS", "PARTICIPACAO SOCIETARIA", "", "MOEDA EM ESPECIE"};
    say(56, kind_ >= 1 && kind_ <= 5 ? kinds[kind_] : "");
    ++p_.QLIN();
    LIN_DIV1();
  }

  void goodData() {
    const std::string description = trimBlanks(a_.str("ESPC_BEM"));
    switch (kind_) {
      case 1: line("DADOS DO IMOVEL"); LIN_DIV1(); line("Especificacao e endereco"); break;
      case 2: line("DADOS DO MOVEL"); LIN_DIV1(); line("Especificacao"); break;
      case 3: line("DADOS DA PARTICIPACAO"); LIN_DIV1(); line("Nome da Sociedade"); break;
      default: line(" Moeda Estrangeira"); break;
    }
    say(3, firstChars(description, 76));
    ++p_.QLIN();
    if (kind_ == 1 && description.size() > firstChars(description, 76).size()) {
      say(3, description.substr(firstChars(description, 76).size()));
      ++p_.QLIN();
    }
    if (kind_ == 1) {
      say(1, a_.str("RUAIMO"));
      say(13, a_.str("ENDEIMO"));
      say(45, a_.str("NUMIMO"));
      say(53, a_.str("COMPIMO"));
      ++p_.QLIN();
      say(1, a_.str("BAIRIMO"));
      say(25, masked(a_.str("CEPIMO"), "@R 99999-999"));
      say(37, a_.str("MUNICIMO"));
      say(60, a_.str("UFIMO"));
      ++p_.QLIN();
      LIN_DIV1();
    }
    if (kind_ == 1 || (kind_ == 2 && !gains::abroad(a_))) {
      if (kind_ == 2) LIN_DIV1();
      line("DADOS DA OPERACAO");
      LIN_DIV1();
      line("Natureza da Operacao             Aquisicao        Alienacao");
      say(1, a_.str("NATUOPER"));
      say(32, dateOf(a_.date("DATA_ADQ")));
      say(49, dateOf(a_.date("DATA_ALI")));
      ++p_.QLIN();
      line(" Valor da alienacao  Custo da Corretagem        Valor Liquido");
      say(6, money(a_.num("VAL_ALI")));
      say(27, money(a_.num("VAL_CORR")));
      say(48, money(a_.num("VAL_ALI") - a_.num("VAL_CORR")));
      ++p_.QLIN();
      LIN_DIV1();
    } else if (kind_ == 2) {
      abroadData();
    } else if (kind_ == 3) {
      LIN_DIV1();
      say(0, " CNPJ                CIDADE                         UF");
      say(yes(a_, "CAUSA") ? 56 : 60, yes(a_, "CAUSA") ? "Data transito em julgado" : "Data da alienacao     ");
      ++p_.QLIN();
      say(2, masked(a_.str("CGC_SOCIE"), "@R 99.999.999/9999-99"));
      say(22, a_.str("CID_SOCIE"));
      say(53, a_.str("EST_SOCIE"));
      say(60, dateOf(a_.date("DATA_ALI")));
      ++p_.QLIN();
      line(" Especie de participacao      Valor de alienacao           Custo de aquisicao ");
      say(1, a_.str("NATUOPER"));
      say(34, money(a_.num("VAL_ALI")));
      say(63, money(a_.num("CUS_ATUAL")));
      ++p_.QLIN();
      LIN_DIV1();
    }
  }

  // Origin of the money of a movable abroad: 3 both currencies, 2 foreign, 1 national.
  int origin() const {
    bool us = a_.num("AQUI_US") > kZero, br = a_.num("AQUI_BR") > kZero;
    return us && br ? 3 : us ? 2 : 1;
  }

  void abroadData() {
    const Decimal br = a_.num("AQUI_BR"), us = a_.num("AQUI_US"), buy = a_.num("DOLARAQU");
    const int o = origin();
    LIN_DIV1();
    line(" DADOS DA AQUISICAO");
    LIN_DIV1();
    say(0, "Data Aquisicao        Origem dos Rendimentos");
    if (o != 2) say(50, "Valor do Dolar na Aquisicao");
    ++p_.QLIN();
    say(5, dateOf(a_.date("DATA_ADQ")));
    say(20, "Rendimento em ");
    say(34, o == 3 ? "ambas Moedas" : o == 2 ? "moeda estrangeira" : "moeda Nacional");
    if (o != 2) say(58, pic(buy, "@Z 999.9999"));
    ++p_.QLIN();
    Decimal national = DESPREZA(br / (br + us) * Decimal(100), 15);
    if (o == 3) {
      line("   Custo em US$    Moeda Nacional   Custo em US$  Moeda estrangeira Total em US$");
      say(1, money(br));
      say(21, pic(national, "@Z 999.99"));
      say(27, "%");
      say(34, money(us));
      say(53, pic(Decimal(100) - national, "@Z 999.99"));
      say(59, "%");
      say(66, money(br + us));
      ++p_.QLIN();
      line("   Custo em R$  Moeda Nacional");
      say(1, money(DESPREZA(br * buy, 15)));
      ++p_.QLIN();
    } else if (o == 2) {
      line("   Custo em US$ ");
      say(1, money(us));
      ++p_.QLIN();
    } else {
      line("   Custo em US$        Custo em R$");
      say(1, money(br));
      say(20, money(DESPREZA(br * buy, 15)));
      ++p_.QLIN();
    }
    const Decimal sell = a_.num("DOLARVEN"), usd = a_.num("VALALIUS");
    LIN_DIV1();
    line(" DADOS DA OPERACAO");
    LIN_DIV1();
    say(0, "Natureza                      Dolar na venda  Alienacao em US$");
    if (o == 1) say(65, "Alienacao em R$");
    ++p_.QLIN();
    say(0, firstChars(a_.str("NATUOPER"), 30));
    say(33, pic(sell, "@z 9999.9999"));
    say(48, money(usd));
    if (o == 1) say(66, money(DESPREZA(usd * sell, 15)));
    ++p_.QLIN();
    say(0, "Data de Alienacao                            Corretagem em US$");
    if (o == 1) say(64, "Corretagem em R$");
    ++p_.QLIN();
    say(5, dateOf(a_.date("DATA_ALI")));
    say(48, money(a_.num("VAL_CORR")));
    if (o == 1) say(66, money(DESPREZA(a_.num("VAL_CORR") * sell, 15)));
    ++p_.QLIN();
    line("Pais com acordo Internacional               Imposto Pago em R$");
    const auto* countries = p_.contributor().countries;
    std::string code = trimBlanks(a_.str("CODEXTE")), name;
    if (countries && countries->count(code)) name = firstChars(countries->at(code), 40);
    say(0, name);
    say(48, money(a_.num("VAL_PARTE")));
    ++p_.QLIN();
    LIN_DIV1();
  }

  void answer(const std::string& question, bool value) {
    say(0, question);
    say(74, value ? "Sim" : "Nao");
    ++p_.QLIN();
  }

  void questions() {
    line("PERGUNTAS");
    answer("A alienacao foi a Prazo/Prestacao", yes(a_, "VEN_PRAZO"));
    if (kind_ == 2 && !gains::abroad(a_)) answer("Sujeiro a Registro Publico?", yes(a_, "SUJREG"));
    const bool small = gains::smallValueApplies(a_);
    if (!yes(a_, "VENDAANT")) {
      if (kind_ == 1) {
        answer("Houve edificacao, ampliacao, reforma ou adquirido em datas diferentes", yes(a_, "PARCOMPRA"));
        if (small) {
          line("O valor dos bens da mesma natureza no mes foi superior a R$35.000,00     Nao");
        } else if (gains::singlePropertyApplies(a_)) {
          line("Voce possui outro imovel como proprietario individual ou em comunhao     Nao");
          line("Nos ultimos cinco anos, voce efetuou outra alienacao a qualquer titulo   Nao");
        } else {
          say(0, "Foi adquirido outro imovel no prazo de 180 dias conforme lei 11.196");
          const Decimal art31 = a_.num("PERART31");
          if (art31 > kZero) {
            say(72, art31 == Decimal(100) ? "  Sim" : "Parcial");
            ++p_.QLIN();
            say(0, "Valor da Aplicacao");
            say(66, money(a_.num("VAL_PARTE")));
          } else {
            say(74, "Nao");
          }
          ++p_.QLIN();
        }
      } else if (small) {
        line("O valor dos bens da mesma natureza no mes foi superior a R$35.000,00     Nao");
      }
    }
    LIN_DIV1();
  }

  void buyers() {
    const bool many = yes(a_, "MAISDE1");
    const std::string s = many ? "s" : "";
    line(" ADQUIRENTE" + std::string(many ? "S" : ""));
    line("Cpf/Cnpj do" + s + " adquirente" + s + " Nome do adquirente" + s);
    if (!many) {
      say(1, a_.str("CPFADQ"));
      say(25, a_.str("NOME_ADQ"));
      ++p_.QLIN();
    } else {
      // The comma-separated list: the i-th number with the i-th name, one purchaser a row.
      const gains::Purchasers p = gains::purchasersOf(a_.str("CPFNOME"));
      for (size_t i = 0; i < std::max(p.names.size(), p.numbers.size()); ++i) {
        if (i < p.numbers.size()) say(1, p.numbers[i]);
        if (i < p.names.size()) say(25, p.names[i]);
        ++p_.QLIN();
      }
    }
    LIN_DIV1();
  }

  void parcelTables() {
    line(" DESDOBRAMENTO DO CUSTO DE AQUISICAO");
    LIN_DIV1();
    line("                  Desdobramento       Coeficiente              Total      ");
    line(" Data             Custo aquisicao      custo/total            Acumulado    ");
    Decimal running;
    for (const Record* c : parcels_) {
      if (intOf(*c, "TIPO_OPER") != 0) continue;
      running += c->num("VALOR_CUST");
      say(1, dateOf(c->date("DATA_CUST")));
      say(18, money(c->num("VALOR_CUST")));
      say(38, pic(c->num("PER_CUST"), "@Z 999.999999"));
      say(60, money(running));
      ++p_.QLIN();
      TESTA_QUEBRA(3);
    }
    say(1, "Total........");
    say(18, money(running));
    ++p_.QLIN();
    LIN_DIV1();
    line(" APURACAO DE GANHO");
    LIN_DIV1();
    say(12, "Custo uni./  Val.Passivel  --- Lei 7.713 ------   Lei 11.196 de 2005");
    ++p_.QLIN();
    say(4, "Data    custo total    de Reducao  % red.      Valor R$     % FR1     % FR2");
    ++p_.QLIN();
    for (const Record* c : parcels_) {
      if (intOf(*c, "TIPO_OPER") != 0) continue;
      say(2, dateOf(c->date("DATA_CUST")));
      say(13, pic(c->num("PER_CUST"), "@Z 999.999999"));
      say(24, money(c->num("CUST_UNI")));
      say(41, pic(c->num("PER_RED"), "@Z 999"));
      say(45, money(c->num("VALOR_REDU")));
      say(61, pic(c->num("PER_RED1") * Decimal(100), "@Z 99.999999"));
      say(71, pic(c->num("PER_RED2") * Decimal(100), "@Z 99.999999"));
      ++p_.QLIN();
      TESTA_QUEBRA(5);
    }
    LIN_DIV1();
  }

  void sharesTable() {
    line("    APURACAO DO CUSTO AQUISICAO                  APURACAO DO GANHO DE CAPITAL ");
    LIN_DIV1();
    line(" QUANTIDADE DE  CUSTO MEDIO  CUSTO TOTAL DE       VALOR      GANHO DE CAPITAL  ");
    line(" QUOTAS/ACOES    PONDERADO      AQUISICAO     DA ALIENACAO      RESULTADO 1    ");
    line("   ALIENADAS");
    LIN_DIV1();
    Decimal quantity, average;
    bool any = false;
    for (const Record* op : parcels_) {
      if (intOf(*op, "TIPO_OPER") != 3) continue;
      any = true;
      quantity += op->num("MOV_ACAO");
      average = op->num("CM_PONDER");
      say(3, pic(op->num("MOV_ACAO"), "@Ez 999,999,999"));
      say(16, pic(average, "@EZ 999,999.9999"));
      say(29, money((op->num("MOV_ACAO") * average).round(2)));
      ++p_.QLIN();
    }
    LIN_DIV1();
    if (any) {
      say(3, pic(quantity, "@Ez 999,999,999"));
      say(16, pic(average, "@EZ 999,999.9999"));
      say(29, money(a_.num("CUS_ATUAL")));
    }
    say(46, money(a_.num("VAL_ALI")));
    say(62, money(a_.num("VAL_TRIBU")));
    ++p_.QLIN();
    LIN_DIV1();
  }

  void currencyTable() {
    Decimal sold;
    for (const Record* op : parcels_)
      if (intOf(*op, "TIPO_OPER") == 3) sold += op->num("MOV_ACAO");
    for (const Record* op : parcels_) {
      if (intOf(*op, "TIPO_OPER") != 3) continue;
      const Decimal q = op->num("MOV_ACAO"), avg = op->num("CM_PONDER");
      const Decimal share = (q / sold * a_.num("VAL_ALI")).round(2), cost = (q * avg).round(2);
      line(" Data da alienacao       Quantidade                Valor da alienacao(R$)");
      say(3, dateOf(op->date("DATA_CUST")));
      say(27, pic(q, "@Ez 9,999,999"));
      say(55, money(share));
      ++p_.QLIN();
      line(" Custo medio R$         Custo de Aquisicao (R$)    Ganho de capital (R$)");
      say(4, pic(avg, "@EZ 999,999.9999"));
      say(25, money(cost));
      say(55, money(share - cost));
      ++p_.QLIN();
      LIN_DIV1();
    }
    line(" CONSOLIDACAO");
    line("  Ganho de capital total (R$)       Aliquota Media (%)   Imposto devido (R$)");
    say(9, money(a_.num("VAL_TRIBU")));
    say(41, pic(a_.num("VAL_TRIBU").isZero() ? kZero : a_.num("VAL_IMPOSV") / a_.num("VAL_TRIBU") * Decimal(100),
                "@z 999.99999"));
    say(55, money(a_.num("VAL_IMPOSV")));
    ++p_.QLIN();
    if (a_.num("VAL_NAOTRI") > kZero) {
      say(0, "Isento: alienacoes do ano ate US$ 5.000,00");
      say(55, money(a_.num("VAL_NAOTRI")));
      ++p_.QLIN();
    }
    LIN_DIV1();
  }

  // The values of the computation, recomputed from the stored record as the store holds them.
  void result() {
    const Decimal value = a_.num("VAL_ALI"), cost = a_.num("CUS_ATUAL"), brokerage = a_.num("VAL_CORR");
    line(kind_ == 1 ? "APURACAO DOS GANHOS DE CAPITAL" : "APURACAO DO GANHO DE CAPITAL");
    if (kind_ != 1) {
      if (kind_ == 2 && gains::abroad(a_)) {
        row(0, "Ganho de capital - Origem em Moeda Nacional (R$)", 48, a_.num("GCAP_BR"));
        row(0, "Ganho de capital - Origem em Moeda Estrangeira (R$)", 48, a_.num("GCAP_US"));
        row(0, "Ganhos de capital - Resultado 1", 48, a_.num("GCAP_BR") + a_.num("GCAP_US"));
      } else {
        row(0, "Valor da alienacao", 48, value);
        row(0, "Custo de aquisicao", 48, cost);
        row(0, "Valor de corretagem", 48, brokerage);
        row(0, kind_ == 3 ? "Ganho de capital - Resultado 1" : "Ganhos de capital - Resultado 1", 48,
            max(value - cost - brokerage, kZero));
      }
      LIN_DIV1();
      return;
    }
    Record copy = a_;
    std::vector<Record*> parcels;
    std::vector<Record> parcelCopies;
    for (const Record* c : parcels_) parcelCopies.push_back(*c);
    for (Record& c : parcelCopies) parcels.push_back(&c);
    gains::GainSteps s = gains::FCALGAN(copy, parcels, {});
    row(1, "Valor da Alienacao ", 66, value);
    row(1, "Custo de Corretagem ", 66, brokerage);
    row(1, "Valor liquido de alienacao", 66, value - brokerage);
    row(1, "Custo de Aquisicao", 66, cost);
    row(1, "Valor passivel de reducao - Resultado 1", 66, s.resultI);
    if (!yes(a_, "PARCOMPRA")) {
      int pct = gains::FPER_RED(a_.date("DATA_ADQ"), gains::abroad(a_));
      say(1, "Percentual de redução (Lei n. 7.713, de 1988)");
      if (pct > 0) {
        say(61, pic(Decimal(pct), "@Z 999"));
        say(64, "%");
      } else {
        say(61, "Zero");
      }
      ++p_.QLIN();
    }
    row(1, "Valor de reducao (Lei n. 7.713, de 1988)", 66, a_.num("REDUCAO"));
    row(1, "Ganhos de Capital - Resultado 2", 66, s.gain2);
    say(1, "Valor de reducao (Lei n. 11.196, de 2005 - FR1");
    if (a_.num("FATOR1") > kZero) {
      say(53, pic(a_.num("FATOR1") / s.gain2 * Decimal(100), "@Z 99.999999"));
      say(62, "%");
    }
    say(66, money(a_.num("FATOR1")));
    ++p_.QLIN();
    row(1, "Ganhos de Capital - Resultado 3", 66, s.gain3);
    say(1, "Valor de reducao (Lei n. 11.196, de 2005 - FR2)");
    if (a_.num("FATOR2") > kZero) {
      say(53, pic(a_.num("FATOR2") / s.gain3 * Decimal(100), "@Z 99.999999"));
      say(62, "%");
    }
    say(66, money(a_.num("FATOR2")));
    ++p_.QLIN();
    row(1, "Ganhos de Capital - Resultado 4", 66, s.gain4);
    if (gains::singlePropertyApplies(a_) || gains::smallValueApplies(a_)) {
      say(1, gains::smallValueApplies(a_) ? "Valor da reducao do imovel pequeno valor"
                                          : "Valor da reducao do unico imovel residencial");
      say(50, pic(Decimal(100), "@z 999.999999"));
      say(62, "%");
      say(66, money(s.exemptRest));
      ++p_.QLIN();
    } else {
      say(1, "Valor Aplicado na aquisicao imovel residencial");
      if (a_.num("PERART31") > kZero) {
        say(50, pic(a_.num("PERART31"), "@z 999.999999"));
        say(62, "%");
      }
      say(66, money(s.reinvestment));
      ++p_.QLIN();
    }
    row(1, "Ganhos de Capital - Resultado 5", 66, a_.num("GAN_TRIV"));
    LIN_DIV1();
    TESTA_QUEBRA(8);
  }

  void taxAtOnce() {
    line("CALCULO DO IMPOSTO - ALIENACAO `A VISTA");
    row(0, kind_ == 1 ? "Ganho de Capital resultado 5" : "Ganho de Capital resultado 1", 48, a_.num("VAL_TRIBU"));
    // The tax the computation stored, beside its average rate.
    const Decimal tax = a_.num("VAL_IMPOSV");
    say(0, "Imposto devido ");
    if (tax.isZero()) {
      say(19, "(Zero devido aos dados digitados)");
    } else {
      say(19, pic(a_.num("PERIMP"), "@Ez 99.999999"));
      say(28, "%");
      say(48, money(tax));
    }
    ++p_.QLIN();
    if (kind_ == 3 && intOf(a_, "TIPOPART") == 1) {
      row(0, "Imposto Renda retido (lei 11.033)", 48, a_.num("LEI_11083"));
      row(0, "Imposto devido apos compensacao", 48, max(tax - a_.num("LEI_11083"), kZero));
    }
    row(0, "Imposto pago", 48, a_.num("IMPPAGO"));
    row(0, "Rendimento isento e nao-tributavel", 48, a_.num("VAL_NAOTRI"));
    LIN_DIV1();
  }

  void bands() {
    const Date sale = a_.date("DATA_ALI");
    const int part = intOf(a_, "TIPOPART");
    if (sale.empty() || sale.year() < 2017 || (kind_ == 3 && (part == 3 || part == 4))) return;
    const Decimal earlier = a_.num("GANHOAN");
    say(0, "Ja houve venda parcial desse bem?");
    say(36, earlier > kZero ? "Sim(x) Nao( )" : "Sim( ) Nao(x)");
    ++p_.QLIN();
    say(0, "Soma dos Ganhos de capital de alineacoes anteriores:");
    say(55, money(earlier));
    ++p_.QLIN();
    say(0, "Ganho de capital de alineacao atual:");
    say(55, money(a_.num("GAN_TRIV")));
    ++p_.QLIN();
    LIN_DIV1();
    gains::BandTax t = gains::VALIMP(a_.num("GAN_TRIV"), earlier, sale);
    say(46, "Ganho de capital distribuido");
    ++p_.QLIN();
    line("Faixa do G.Capital   aliquota            Total         Anterior          Atual");
    static const char* labels[] = {" ate 5 milhoes         15%", " de  5 ate 10 milhoes  17,5%",
                                   " de 10 ate 30 milhoes  20%  ", " Acima de  30 milhoes  22,5%"};
    Decimal all, before, now;
    for (int b = 0; b < 4; ++b) {
      say(0, labels[b]);
      say(34, money(t.earlier[b] + t.current[b]));
      say(50, money(t.earlier[b]));
      say(66, money(t.current[b]));
      ++p_.QLIN();
      all += t.earlier[b] + t.current[b];
      before += t.earlier[b];
      now += t.current[b];
    }
    say(15, " Total");
    say(34, money(all));
    say(50, money(before));
    say(66, money(now));
    ++p_.QLIN();
    LIN_DIV1();
  }

  void instalments() {
    int months = 0;
    for (int m = 1; m <= 12; ++m)
      if (a_.num(month2("REC_MES", m)) > kZero) ++months;
    TESTA_QUEBRA(4 + months);
    line("CALCULO DO IMPOSTO A PRAZO           CODIGO RECOLHIMENTO - 4600");
    LIN_DIV1();
    line("           Valor   %Ganho sobre    G.CAP      % do        Imposto        Imposto");
    line(" Mes     Recebido  V. Alienado  Proporcional Imposto       Devido          Pago ");
    LIN_DIV1();
    Decimal rec, tri, dev, pag;
    for (int m = 1; m <= 12; ++m) {
      const Decimal v = a_.num(month2("REC_MES", m));
      if (v <= kZero) continue;
      say(1, two(m));
      say(4, pic(v, "@E 99,999,999.99"));
      say(19, pic(a_.num("PER_TRI"), "@E 999.999999"));
      say(30, pic(a_.num(month2("VAL_TRI", m)), "@E 99,999,999.99"));
      say(45, pic(a_.num("PERIMP"), "@E 99.99"));
      say(52, pic(a_.num(month2("IMP_DEV", m)), "@E 99,999,999.99"));
      say(67, pic(a_.num(month2("IMP_PAG", m)), "@E 9,999,999.99"));
      ++p_.QLIN();
      rec += v;
      tri += a_.num(month2("VAL_TRI", m));
      dev += a_.num(month2("IMP_DEV", m));
      pag += a_.num(month2("IMP_PAG", m));
    }
    say(0, "Tot");
    say(4, pic(rec, "@E 99,999,999.99"));
    say(30, pic(tri, "@E 99,999,999.99"));
    say(52, pic(dev, "@E 99,999,999.99"));
    say(67, pic(pag, "@E 9,999,999.99"));
    ++p_.QLIN();
    LIN_DIV1();
    const Date last = a_.date("DATA_PAR");
    say(0, "A parcela final foi recebida em 20" + p_.settings().CANOANTER);
    if (!last.empty()) {
      say(40, "SIM(x) Nao( )");
      say(59, dateOf(last));
    } else {
      say(40, "SIM( ) Nao(x)");
    }
    ++p_.QLIN();
    TESTA_QUEBRA(12);
  }

  void consolidation() {
    const Decimal tax = a_.num("VAL_IMPOSV"), earlier = a_.num("IMP_DIFE");
    const bool instal = yes(a_, "VEN_PRAZO");
    const Decimal rate = kind_ == 3 && intOf(a_, "TIPOPART") == 3 ? *Decimal::parse("0.20") : *Decimal::parse("0.15");
    const Decimal deferred = tax - DESPREZA(a_.num("VAL_RECOL") * a_.num("PER_TRI") / Decimal(100) * rate, 15);
    Decimal due = instal ? a_.num("VAL_IMPOSP") : tax;
    if (kind_ == 3 && !instal) due = max(due - a_.num("LEI_11083"), kZero);
    if (kind_ == 2 && gains::abroad(a_)) row(0, "Imposto Pago no Brasil e exterior", 48, a_.num("IMPPAGO"));
    line("CONSOLIDACAO DO BEM");
    line("IMPOSTO A PAGAR");
    row(0, "Diferido de anos anteriores", 48, earlier);
    row(0, "Referente a alienacao em 20" + p_.settings().CANOANTER, 48, tax);
    row(0, "Total", 48, tax + earlier);
    if (kind_ == 3) row(0, "Ir na fonte (Lei 11.033/2014)", 48, a_.num("LEI_11083"));
    row(0, "Devido em 20" + p_.settings().CANOANTER, 48, due);
    row(0, "Diferido para anos posteriores", 48, instal && deferred > kZero ? deferred : kZero);
    row(0, "Imposto Pago em 20" + p_.settings().CANOANTER, 48, a_.num("IMPPAGO"));
    row(0, "Rendimentos isentos e nao tributaveis ", 48, a_.num("VAL_NAOTRI"));
    row(0, "Rendimento sujeiro a tributacao definitiva", 48, a_.num("VAL_TRIBU") - a_.num("IMPPAGO"));
    LIN_DIV1();
  }

  DeclarationPrinter& p_;
  const Record& a_;
  const std::vector<const Record*>& parcels_;
  int kind_;
};

// The 28 labels of the common and day-trade statement.
const char* const kOperationLabels[29] = {
    "",
    "Mercado a Vista - Acoes              ", "Mercado a Vista - Ouro               ",
    "M.Vista Ouro,Ativo Fin. fora de bolsa", "Mercado de Opcoes - Acoes            ",
    "Mercado de Opcoes - Ouro             ", "Mercado de Opcoes, fora de bolsa     ",
    "Mercado de Opcoes - Outros           ", "Mercado Futuro - Dolar do EUA        ",
    "Mercado Futuro - Indices             ", "Mercado Futuro - Juros               ",
    "Mercado Futuro - Outros              ", "Mercado a Termo - Acoes/Ouro         ",
    "Mercado a Termo - Outros             ", "Resultado Liquido no Mes             ",
    "Resultado negativo ate o mes anterior", "Base de calculo do imposto           ",
    "Prejuizo a compensar                 ", "Aliquota do imposto                  ",
    "Imposto devido                       ", "Total do Imposto devido              ",
    "IR fonte de day trade do mes         ", "IR fonte de day trade mes anterior   ",
    "IR fonte de day trade a compensar    ", "IR Lei 11.033/2004 no mes            ",
    "IR Lei 11.033/2004 outros meses      ", "IR Lei 11.033/2004 a compensar       ",
    "Imposto a pagar                      ", "Imposto pago                         "};

const char* const kFundLabels[11] = {
    "",
    "Valor do Investimento       ", "Resultado negativo ate o mes", "BASE DE CALCULO             ",
    "Prejuizo a compensar        ", "Imposto Devido         (20%)", "Saldo Imp. Retido Anterior  ",
    "Imposto retido no Mes       ", "Imposto a Compensar         ", "Imposto a Pagar             ",
    "Imposto Pago                "};

std::string amountCell(Decimal d) { return screen::formatNumber(d, "@Ez 999,999,999.99"); }

void operationsStatement(DeclarationPrinter& p, const gains::PersonWorksheets& w, const std::string& who) {
  auto say = [&](int col, const std::string& t) { p.say(col, t); };
  auto line = [&](const std::string& t) {
    say(0, t);
    ++p.QLIN();
  };
  const std::string div(79, '-');
  for (int m = 1; m <= 12; ++m) {
    bool any = false;
    for (int l = 1; l <= 28; ++l) any = any || !w.common.at(l, m).isZero() || !w.dayTrade.at(l, m).isZero();
    if (any || p.QLIN() == 0 || p.QLIN() > 50) {
      p.CABEC_PAG(1);
      line("APURACAO DE GANHOS OU PERDAS E DO IMPOSTO NA RENDA VARIAVEL");
    }
    line("GANHOS LIQUIDOS OU PERDAS EM " + upper(trimBlanks(gains::monthHeadings()[m])) + who);
    if (!any) {
      line("Sem informacoes");
      line(div);
      continue;
    }
    line(div);
    line("TIPO DE MERCADO/ATIVO                     OPERACOES COMUNS   OPERACOES DAY-TRADE");
    for (int l = 1; l <= 17; ++l) {
      say(0, kOperationLabels[l]);
      say(43, amountCell(w.common.at(l, m)));
      say(65, amountCell(w.dayTrade.at(l, m)));
      ++p.QLIN();
    }
    say(0, kOperationLabels[18]);
    say(53, "15%");
    say(75, "20%");
    ++p.QLIN();
    say(0, kOperationLabels[19]);
    say(43, amountCell(w.common.at(18, m)));
    say(65, amountCell(w.dayTrade.at(19, m)));
    ++p.QLIN();
    ++p.QLIN();
    line(div);
    say(20, "CONSOLIDACAO DO MES");
    ++p.QLIN();
    for (int l = 20; l <= 28; ++l) {
      say(10, kOperationLabels[l]);
      say(50, amountCell(w.common.at(l, m)));
      ++p.QLIN();
    }
    line(div);
  }
}

void fundsStatement(DeclarationPrinter& p, const gains::Worksheet& f, const std::string& who) {
  const std::string div(79, '-');
  for (int q = 0; q < 4; ++q) {
    if (p.QLIN() == 0 || p.QLIN() > 50 || q == 0) {
      p.CABEC_PAG(1);
      p.say(0, "APURACAO DE GANHOS OU PERDAS E DO IMPOSTO NO FUNDO DE INVESTIMENTO IMOBILIARIO");
      ++p.QLIN();
      p.say(0, who);
      ++p.QLIN();
      p.say(0, div);
      ++p.QLIN();
    }
    p.say(7, "MES");
    static const int cols[] = {39, 53, 70};
    for (int k = 0; k < 3; ++k) p.say(cols[k], upper(trimBlanks(gains::monthHeadings()[q * 3 + k + 1])));
    ++p.QLIN();
    for (int l = 1; l <= 10; ++l) {
      p.say(0, kFundLabels[l]);
      static const int vals[] = {34, 50, 65};
      for (int k = 0; k < 3; ++k) p.say(vals[k], amountCell(f.at(l, q * 3 + k + 1)));
      ++p.QLIN();
    }
    p.say(0, div);
    ++p.QLIN();
  }
}

}  // namespace

bool IMPGANHO(DeclarationPrinter& p, const GainChoice& choice) {
  const ReturnData& data = *p.contributor().data;
  bool found = false;
  for (const Record& a : data.records(7)) {
    const int kind = intOf(a, "TIPO_BEM");
    if (kind != 1 && kind != 2 && kind != 3 && kind != 5) continue;
    if (choice.kind != 0 && kind != choice.kind) continue;
    if (choice.number != 0 && intOf(a, "BEM_NRO") != choice.number) continue;
    std::vector<const Record*> parcels;
    for (const Record& c : data.records(8))
      if (intOf(c, "BEM_NRO") == intOf(a, "BEM_NRO") && intOf(c, "RVAR_NRO") == 0) parcels.push_back(&c);
    p.endPage();
    Statement(p, a, parcels).print();
    p.endPage();
    found = true;
  }
  return found || choice.number == 0;
}

void GRV_IMP(DeclarationPrinter& p) {
  const ReturnData& data = *p.contributor().data;
  std::vector<std::pair<std::string, std::string>> persons = {{"", " do Titular"}};
  for (const Record& d : data.records(3)) {
    const std::string cpf = trimBlanks(d.str("CPFDEPEN"));
    if (!cpf.empty() && d.num("CODIDEPEN") < Decimal(98))
      persons.push_back({cpf, " do Dependente CPF " + masked(cpf, "@R 999.999.999-99")});
  }
  bool printed = false;
  for (const auto& [cpf, who] : persons) {
    gains::PersonWorksheets w = gains::personWorksheets(data, cpf);
    if (w.hasOperations) operationsStatement(p, w, who);
    if (w.hasFunds) fundsStatement(p, w.funds, who);
    printed = printed || w.hasOperations || w.hasFunds;
  }
  if (printed) p.endPage();
}

}  // namespace tx::reports
