// The cash analysis page and the balance block: the cash check's sources and uses laid out.
#include "tx/reports/cash_analysis.h"

#include <optional>

#include "tx/screen/picture.h"
#include "tx/store/text.h"
#include "tx/tax/balance_detail.h"
#include "tx/tax/progressive.h"

namespace tx::reports {
namespace {

// The values of one contributor the cash check worked with, read once.
struct Cash {
  const tax::CalcResult& r;
  const ReturnData& d;
  const Record* tot;
  const Record* reg;
  Decimal I9_2, NREC, OUTREC, IMPOANTER, PREJVEN1, DESPNAO, OUTRDES, NEXIGI, INDALERTA, deductions;
  bool receivableCounted;

  explicit Cash(const Contributor& who)
      : r(*who.calc), d(*who.data), tot(who.data->single(1)), reg(who.data->single(9)) {
    I9_2 = num("I9_2");
    NREC = num("I9_3") - I9_2;
    OUTREC = num("OUTREC");
    IMPOANTER = num("IMPOANTER");
    PREJVEN1 = num("PREJVEN1");
    DESPNAO = num("DESPNAO");
    OUTRDES = num("OUTRDES");
    receivableCounted = str("SOMAG") != "N";
    deductions = tax::cashDeductions(r, r.complete(), str("SO_SIMPLES"));
    INDALERTA = tax::cashAlert(tot, tax::edition2022());
    for (const auto& income : d.records(2)) NEXIGI += income.num("I1_19");
  }
  // A value of the totals record, else of the register (as the computation reads them).
  const Record* holder(const char* f) const {
    for (const Record* rec : {tot, reg})
      if (rec && rec->layout() && rec->layout()->find(f) >= 0) return rec;
    return nullptr;
  }
  Decimal num(const char* f) const { return holder(f) ? holder(f)->num(f) : Decimal(); }
  std::string str(const char* f) const { return holder(f) ? trimBlanks(holder(f)->str(f)) : std::string(); }
  Decimal I13(int n) const { return r.i13(n); }
  // Assets of groups and codes strictly between 100 and 300 (real estate, vehicles...).
  bool hasUpkeptAssets() const {
    for (const auto& a : d.records(4)) {
      auto code = Decimal::parse(trimBlanks(a.str("GRPO")) + trimBlanks(a.str("CODB")));
      if (code && *code > Decimal(100) && *code < Decimal(300)) return true;
    }
    return false;
  }
};

std::string big(Decimal v) { return screen::formatNumber(v, "@EZ 9999,999,999.99"); }
std::string money(Decimal v) { return screen::formatNumber(v, "@Ez 999,999,999.99"); }
// A share of `base` in percent; blank when the base is zero.
std::string percent(Decimal v, Decimal base) {
  if (base.isZero()) return "";
  return screen::formatNumber(tax::round2(v / base * Decimal(100)), "@Z 999.99");
}

class Page5 {
 public:
  Page5(DeclarationPrinter& p) : p_(p), c_(p.contributor()), s_(p.settings()) {}

  void print() {
    const tax::CalcResult& r = c_.r;
    p_.CABEC_PAG(0);
    p_.say(10, "CALCULO DA MALHA FINA IR PESSOA FISICA 20" + s_.CANOATUAL + "/20" + s_.CANOANTER);
    next();
    p_.say(5, "      RECEITAS                              SITUACAO ATUAL % total      ");
    next();
    source("Rendimentos tributaveis ...................", c_.I13(8));
    source("Rendimentos Isentos e nao tributados ......", c_.I13(44));
    source("Rendimentos Tributacao exclusiva...........", c_.I13(45) + c_.I13(46) - r.i4(3));
    source("Ganhos na Renda Variavel...................", r.gains.LUCRRVA);
    source("Diminuicao Patrimonial ....................", r.I10_2);
    source("Rendimento do conjuge .....................", c_.I9_2);
    source("Outras Rendas ou Despesas do conjuge ......", c_.NREC);
    source("Emprestimos................................", r.EMPREST);
    source("Emprestimos na atividade Rural.............", r.EMPRUR);
    source("Entradas no Ganho de Capital ..............", r.gains.ENTRADGP);
    source("Abatimento de Isentos/Tributados G.Capital.", -r.gains.ISENTNAO);
    source("Exigibilidade suspensa.....................", c_.NEXIGI);
    source("Outras receitas ...........................", c_.OUTREC);
    if (c_.receivableCounted) receivable();
    p_.say(5, "     TOTAL DAS RECEITAS ..................");
    p_.say(49, money(r.RECEITA));
    if (r.RECEITA > Decimal()) p_.say(64, percent(r.RECEITA, r.RECEITA));
    next();
    if (!c_.receivableCounted) receivable();
    p_.device().pitch(false);
    line(div1());

    p_.say(5, "     DESPESAS                              SITUACAO ATUAL  % Desp.  %Rec.");
    next();
    if (!r.complete()) {
      use("Total do abatimento .......................", r.DESPADRAO);
      taxesPaidTitle();
    } else {
      line(5, "Pagamentos Declarados ");
      use("    Contribuicoes previdenciarias.........", c_.I13(9) + c_.I13(10) + r.I13_11T);
      use("    Abatimento com Dependentes............", c_.I13(12));
      use("    Despesas com instrucao................", r.I13_13T);
      use("    Despesas medicas e/ou hospitalares.....", c_.I13(14));
      use("    Pensao alimenticia.....................", c_.I13(15) + c_.I13(16) + c_.I13(17));
      use("    Livro Caixa............................", c_.I13(18));
      use("    Doacoes e incentivos a cultura.........", r.I13_22T);
      use("    Doacoes em dinheiro ou bens............", r.NDOABENS);
      use("    Doacoes a Partidos/Candidatos Politicos", r.NPARTIDO);
      use("    Advogados, Engenheiros etc.............", r.NADVOGADO);
      use("    Alugueis e Arrendamentos rurais........", r.NALUGUEL);
      use("    Outros ................................", r.NOUTROS);
      use("    Valor usado para ajustes no caixa......", r.NAJUSTE);
      taxesPaidTitle();
      use("    IR Pagos no exterior ..................", c_.I13(32));
    }
    const Decimal law11033 = c_.I13(33) + c_.I13(34) + c_.I13(48);
    if (law11033 > Decimal()) use("    IR Lei 11033/ Ir RRA ..................", law11033);
    use("    Retido na fonte titular e dependentes..", c_.I13(27) + c_.I13(28));
    use("    Carne leao do Titular e Dependentes....", c_.I13(29) + c_.I13(30));
    use("    Ir Complementar / IR retido RRA .......", c_.I13(31) + c_.I13(34));
    if (c_.I13(46) > Decimal()) use("    IR Sobre Ganho de Capital...............", c_.I13(46));
    if (c_.I13(47) > Decimal()) use("    IR Sobre a Renda Variavel...............", c_.I13(47));
    use("Custo Anterior dos Bens Baixados ..........", r.gains.CUSTOANT);
    use("Custo no Ano dos Bens Vendidos.............", r.gains.CUSTOANO);
    use("Aumento do patrimonio......................", r.I10_1);
    if (r.AMORUR > Decimal()) use("Amortizacao de dividas na Atividade Rural..", r.AMORUR);
    if (r.gains.PREJRVA > Decimal()) use("Prejuizo na renda Variavel ................", r.gains.PREJRVA);
    if (c_.PREJVEN1 > Decimal()) use("Prejuizo na venda bens de pequeno valor....", c_.PREJVEN1);
    if (r.PREJRUR > Decimal()) use("Prejuizo na atividade Rural................", r.PREJRUR);
    use("Gastos para manutencao do patrimonio ......", c_.DESPNAO);
    use("Gastos pessoais ...........................", c_.OUTRDES);
    p_.say(5, "     TOTAL DOS GASTOS .....................");
    p_.say(49, money(r.DESPESA));
    if (r.DESPESA > Decimal()) p_.say(64, percent(r.DESPESA, r.DESPESA));
    p_.say(71, percent(r.DESPESA, r.RECEITA));
    next();

    p_.say(27, r.SALDO > Decimal() ? "RESERVA ........." : "DEFICIT .........");
    p_.say(48, big(r.SALDO));
    p_.say(64, percent(r.SALDO, r.RECEITA));
    next();
    warnings();
    p_.endPage();
  }

 private:
  void next() { ++p_.QLIN(); }
  void line(int col, const std::string& t) {
    p_.say(col, t);
    next();
  }
  void line(const std::string& t) { line(0, t); }
  std::string div1() const { return std::string(s_.naoDos ? 80 : 79, '-'); }

  void source(const std::string& label, Decimal v) {
    p_.say(5, label);
    p_.say(48, big(v));
    p_.say(64, percent(v, c_.r.RECEITA));
    next();
  }
  void receivable() {
    p_.say(5, "Valor a receber no proximo exercicio .....");
    p_.say(49, money(c_.r.gains.VALFUTUR));
    next();
  }
  void use(const std::string& label, Decimal v) {
    p_.say(5, label);
    p_.say(49, money(v));
    p_.say(64, percent(v, c_.r.DESPESA));
    p_.say(71, percent(v, c_.r.RECEITA));
    next();
  }
  void taxesPaidTitle() {
    line(5, "Impostos pagos");
    if (c_.IMPOANTER > Decimal()) use("    Ref.anos anteriores pago em 20" + s_.CANOANTER + ".......", c_.IMPOANTER);
  }

  void warnings() {
    const tax::CalcResult& r = c_.r;
    // The share of the reserve in the sources; a zero base compares as zero.
    const Decimal NINDGAS = r.RECEITA.isZero() ? Decimal() : tax::round2(r.SALDO / r.RECEITA * Decimal(100));
    const Decimal alert = c_.INDALERTA;
    if (NINDGAS < alert) {
      if (r.SALDO > Decimal()) {
        p_.say(0, "Atencao. O valor esta inferior aos ");
        // The percentage fills columns 40-45: the sign follows it (at 45 it would hide a digit).
        p_.say(40, screen::formatNumber(alert, "@z 999.99"));
        p_.say(46, "% ,estabelecido.");
        next();
      } else {
        line("ATENCAO!  ESSA DECLARACAO ESTA COM PROBLEMAS DE CAIXA. VERIFIQUE O MOTIVO");
        line("ENTREGA-LA NESSAS CONDICOES PODE CAUSAR-LHE PROBLEMAS FUTUROS.");
      }
      return;
    }
    if (NINDGAS * Decimal(2) > alert) {
      p_.say(0, "O valor da reserva de ");
      p_.say(27, screen::formatNumber(NINDGAS, "9999.99"));
      p_.say(34, "% da receita esta alto.");
      next();
      const bool upkeep = !c_.DESPNAO.isZero(), personal = !c_.OUTRDES.isZero();
      if (upkeep && personal) {
        line("Use dinheiro em poder do contribuinte. Pode precisar nas proximas declaracoes");
      } else if (!upkeep) {
        if (c_.hasUpkeptAssets()) line("Recomenda-se lancar as despesas para a manutencao do patrimonio.");
        if (!personal) line("Recomenda-se lancar despesas nao declaradas nos gastos pessoais.");
      } else {
        line("Recomenda-se lancar despesas nao declaradas nos gastos para viver.");
      }
    }
    if (c_.I13(14) * Decimal(4) > r.RECEITA)
      line("Despesas medicas c/ % alto. A Receita pode chamar p/mostrar os recibos.");
  }

  DeclarationPrinter& p_;
  Cash c_;
  const PageSettings& s_;
};

class Balance {
 public:
  Balance(DeclarationPrinter& p) : p_(p), c_(p.contributor()), s_(p.settings()) {}

  void print() {
    const tax::CalcResult& r = c_.r;
    p_.device().pitch(false);
    line(std::string(s_.naoDos ? 80 : 79, '-'));
    line("                           B A L A N C O");
    line("   R E C E I T A S                         D E S P E S A S                      ");
    pair("Rendimentos tributaveis ", c_.I13(8), "Impostos pagos no ano",
         c_.I13(35) + c_.I13(46) + c_.I13(47) + c_.I13(48));
    pair("Rendimentos isentos", c_.I13(44), "Imposto de anos anteri.", c_.IMPOANTER);
    pair("Rend.tributado na fonte ", c_.I13(45) + c_.I13(46) - r.i4(3), "Despesas declaradas", c_.deductions);
    pair("Ganho na Renda Variavel", r.gains.LUCRRVA, "Perda na Renda Variavel", r.gains.PREJRVA);
    pair("Renda oficial do Conjuge", c_.I9_2, "Custo p/manter os Bens", c_.DESPNAO);
    pair("Sobras do Conjuge", c_.NREC, "Perdas na venda de Bens", c_.PREJVEN1);
    pair("Emprestimos", r.EMPREST, "Prejuizo na Ativ. Rural", r.PREJRUR);
    pair("Emprestimos Ativ.Rural", r.EMPRUR, "Amortiz. Dividas Rural ", r.AMORUR);
    pair("Entradas no G.de Capital", r.gains.ENTRADGP, "Custo dos Bens vendidos", r.gains.CUSTOANT);
    pair("Abat.Isento e Trib. GC", -r.gains.ISENTNAO, "Custo ano Bens vendidos", r.gains.CUSTOANO);
    pair("Diminuicao patrimonial", r.I10_2, "Aumento  Patrimonial", r.I10_1);
    pair("Exigibilidade suspensa", c_.NEXIGI, "Gastos pessoais  ", c_.OUTRDES);
    pair("Outras receitas         ", c_.OUTREC);
    if (c_.receivableCounted) pair("G.Capital a receber ", r.gains.VALFUTUR);
    pair("Total das RECEITAS......", r.RECEITA, "Total das DESPESAS.....", r.DESPESA);
    if (!c_.receivableCounted) pair("G.Capital a receber ", r.gains.VALFUTUR);
    const Decimal twelve(12);
    pair(std::string(r.SALDO < Decimal() ? "Deficit" : "Saldo  ") + ".......", r.SALDO, "Renda media mensal",
         tax::round2(r.RECEITA / twelve));
    pair("", std::nullopt, "Saldo mensal medio", tax::round2(r.SALDO / twelve));
    if (r.SALDO < Decimal()) line(12, "*  MUITA ATENCAO!!  DECLARACAO COM PROBLEMAS DE CAIXA *");
  }

 private:
  void line(int col, const std::string& t) {
    p_.say(col, t);
    ++p_.QLIN();
  }
  void line(const std::string& t) { line(0, t); }
  // A source at the left (label at 0, amount at 25) and a use at the right (41 and 64).
  void pair(const std::string& l, std::optional<Decimal> lv, const std::string& rl = "",
            std::optional<Decimal> rv = std::nullopt) {
    if (!l.empty()) p_.say(0, l);
    if (lv) p_.say(25, money(*lv));
    if (!rl.empty()) p_.say(41, rl);
    if (rv) p_.say(64, money(*rv));
    ++p_.QLIN();
  }

  DeclarationPrinter& p_;
  Cash c_;
  const PageSettings& s_;
};

}  // namespace

void MALHA_FINA(DeclarationPrinter& p) {
  if (!p.contributor().data || !p.contributor().calc) return;
  Page5(p).print();
}

void BALANCO(DeclarationPrinter& p) {
  if (!p.contributor().data || !p.contributor().calc) return;
  Balance(p).print();
}

}  // namespace tx::reports
