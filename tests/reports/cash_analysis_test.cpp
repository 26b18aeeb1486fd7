// The cash analysis page and the balance block: the reserve, the deficit and the warnings.
#include <gtest/gtest.h>

#include "return_builder.h"
#include "tx/reports/print_files.h"
#include "tx/reports/print_job.h"
#include "tx/store/codepage.h"

namespace tx::reports {
namespace {

using tax::test::D;
using tax::test::ReturnBuilder;

// The page-5 text of a simplified return with 100 000,00 of income (no tax withheld) whose uses
// are the simplified discount (16 754,34) and `personal` of personal expenses.
struct Worked {
  ReturnBuilder b{"12345678909"};
  explicit Worked(const char* personal) {
    b.withRegister({{"NOMECONTR", std::string("ANA CAIXA")}});
    b.company("100000.00");
    b.withTotals({{"OUTRDES", D(personal)}, {"INDALERTA", D("10")}});
  }
  std::string print(int QUEPAG = 11) {
    JobSettings s;
    s.QUEIMP = 1;
    s.QUEPAG = QUEPAG;
    PrintJob job(s);
    tax::CalcResult r = b.calc();
    EXPECT_EQ(job.addContributor({&r.data, &r, nullptr}), "");
    return cp850ToUtf8(job.printFile());
  }
};

bool has(const std::string& t, const std::string& what) { return t.find(what) != std::string::npos; }

TEST(CashAnalysis, ReserveDeficitAndWarningsByTheShareOfTheSources) {
  const std::string low = "Atencao. O valor esta inferior aos " + std::string(5, ' ') + " 10.00% ,estabelecido.";  // "%" after the digits
  const std::string problem = "ATENCAO!  ESSA DECLARACAO ESTA COM PROBLEMAS DE CAIXA. VERIFIQUE O MOTIVO";
  const std::string high = "O valor da reserva de        30.00% da receita esta alto.";
  struct Case {
    const char* personal;  // uses = 16 754,34 + this
    const char* result;    // the result line
    std::string warning;
    std::vector<std::string> absent;
  } cases[] = {
      {"78245.66", "RESERVA .........           5.000,00   5.00", low, {problem, "esta alto"}},
      {"84245.66", "DEFICIT .........          -1.000,00  -1.00", problem, {low, "esta alto"}},
      {"53245.66", "RESERVA .........          30.000,00  30.00", high, {low, problem}},
  };
  for (const Case& c : cases) {
    std::string t = Worked(c.personal).print();
    EXPECT_TRUE(has(t, "CALCULO DA MALHA FINA IR PESSOA FISICA 2022/2021")) << c.personal;
    EXPECT_TRUE(has(t, "     TOTAL DAS RECEITAS ..................      100.000,00 100.00")) << c.personal;
    EXPECT_TRUE(has(t, c.result)) << c.personal << "\n" << t;
    EXPECT_TRUE(has(t, c.warning)) << c.personal << "\n" << t;
    for (const auto& a : c.absent) EXPECT_FALSE(has(t, a)) << c.personal << ": " << a;
  }
  // 30 % with the same uses as upkeep of assets instead: the one advice about living costs.
  Worked upkeep("0");
  upkeep.b.withTotals({{"DESPNAO", D("53245.66")}});
  std::string t = upkeep.print();
  EXPECT_TRUE(has(t, high));
  EXPECT_TRUE(has(t, "Recomenda-se lancar despesas nao declaradas nos gastos para viver."));
  EXPECT_FALSE(has(t, "gastos pessoais."));
  // Neither filled, with a flat to keep: both advices.
  Worked flat("0");
  flat.b.add(4, {{"I7_0", D("1")}, {"I7_1", D("1")}, {"I7_2", std::string("APARTAMENTO")}, {"I7_4", D("1000.00")},
                 {"GRPO", std::string("01")}, {"CODB", std::string("11")}});
  t = flat.print();
  EXPECT_TRUE(has(t, "Recomenda-se lancar as despesas para a manutencao do patrimonio."));
  EXPECT_TRUE(has(t, "Recomenda-se lancar despesas nao declaradas nos gastos pessoais."));
}

TEST(CashAnalysis, TheReceivableIsCountedBeforeTheTotalOrPrintedAfterIt) {
  for (const char* SOMAG : {"S", "N"}) {
    Worked w("0");
    w.b.withTotals({{"VALFUTUR", D("5000.00")}});
    w.b.withRegister({{"SOMAG", std::string(SOMAG)}});
    std::string t = w.print();
    size_t receivable = t.find("Valor a receber no proximo exercicio ....." + std::string(8, ' ') + "5.000,00");
    size_t total = t.find("TOTAL DAS RECEITAS");
    ASSERT_NE(receivable, std::string::npos) << SOMAG << "\n" << t;
    ASSERT_NE(total, std::string::npos);
    if (std::string(SOMAG) == "S") {
      EXPECT_LT(receivable, total);
      EXPECT_TRUE(has(t, "TOTAL DAS RECEITAS ..................      105.000,00 100.00"));
    } else {
      EXPECT_GT(receivable, total);
      EXPECT_TRUE(has(t, "TOTAL DAS RECEITAS ..................      100.000,00 100.00"));
    }
  }
}

TEST(CashAnalysis, MedicalExpensesAboveAQuarterOfTheSourcesAreWarnedOnlyWithEnoughReserve) {
  for (const char* personal : {"0", "84245.66"}) {
    Worked w(personal);
    w.b.withRegister({{"USAPADRAO", std::string("N")}});
    w.b.payment(10, "30000.00");
    std::string t = w.print();
    const bool reserve = std::string(personal) == "0";
    EXPECT_EQ(has(t, "Despesas medicas c/ % alto. A Receita pode chamar p/mostrar os recibos."), reserve) << t;
    EXPECT_TRUE(has(t, "    Despesas medicas e/ou hospitalares.....      30.000,00"));
  }
}

TEST(CashAnalysis, TheBalanceBlockClosesTheSummaryUnlessLeftOut) {
  Worked w("84245.66");
  std::string with = w.print(9), without = w.print(10);
  EXPECT_TRUE(has(with, "B A L A N C O"));
  EXPECT_TRUE(has(with, "Deficit.......                -1.000,00  Renda media mensal           8.333,33"));
  EXPECT_TRUE(has(with, "Saldo mensal medio             -83,33"));
  EXPECT_TRUE(has(with, "*  MUITA ATENCAO!!  DECLARACAO COM PROBLEMAS DE CAIXA *"));
  EXPECT_TRUE(has(with, "Outras receitas         "));
  EXPECT_FALSE(has(without, "B A L A N C O"));
  EXPECT_TRUE(has(without, "EVOLUCAO PATRIMONIAL E OUTRAS INFORMACOES"));
  EXPECT_FALSE(has(with, "CALCULO DA MALHA FINA"));  // the summary alone
}

}  // namespace
}  // namespace tx::reports
