// Page 17: income from individuals and cash-book expenses per payer and month.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "return_builder.h"
#include "tx/reports/print_files.h"
#include "tx/reports/print_job.h"
#include "tx/store/codepage.h"

namespace tx::reports {
namespace {

using tax::test::D;
using tax::test::day;
using tax::test::ReturnBuilder;

// A row of the income table of `kind` ("F" received, "L" cash-book expense) with one month.
void row(ReturnBuilder& b, const char* kind, const char* name, const char* cpf, int month, const char* value,
         const char* dependant = "") {
  const std::string two = (month < 10 ? "0" : "") + std::to_string(month);
  Record& r = b.add(2, {{"I1_1", std::string(kind)}, {"I1_2", std::string(name)}, {"I1_3", std::string(cpf)},
                        {"I1_8", std::string(dependant)}, {"I1_11", std::string(*dependant ? "N" : "S")},
                        {"DT_LC", day(10, month, 2021)}, {"I1_4", D(value)}});
  r.set("I1_4" + two, D(value));
}

struct Office {
  ReturnBuilder b{"12345678909"};
  Office() {
    b.withRegister({{"NOMECONTR", std::string("MARIA CONSULTORIO")}});
    row(b, "F", "JOSE PACIENTE", "11144477735", 3, "1200.00");
    row(b, "F", "ANTONIO CLIENTE", "52998224725", 1, "300.00");
    row(b, "F", "JOSE PACIENTE", "11144477735", 5, "800.00");
    row(b, "F", "JOSE PACIENTE", "11144477735", 5, "100.00");
    row(b, "L", "ALUGUEL SALA", "22255588846", 2, "1500.00");
    row(b, "F", "ESCOLA DE MUSICA", "33366699957", 7, "450.00", "11144477735");
  }
  std::string print(int NOQUE) {
    JobSettings s;
    s.QUEIMP = 1;
    s.QUEPAG = 6;
    s.NOQUE = NOQUE;
    PrintJob job(s);
    tax::CalcResult r = b.calc();
    EXPECT_EQ(job.addContributor({&r.data, &r, nullptr}), "");
    std::string f = job.printFile();
    dropTrailingFormFeed(f);
    return f;
  }
};

TEST(IndividualIncomePage, ReceiptsAndExpensesPerPayerAndMonthOfTheHolderAndDependants) {
  Office o;
  const std::string bytes = o.print(3);
  const std::string path = std::string(TX_GOLDEN_DIR) + "/individual_income.txt";
  if (std::getenv("TX_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << bytes;
  auto golden = readWholeFile(path);
  ASSERT_TRUE(golden) << path;
  EXPECT_EQ(cp850ToUtf8(*golden), cp850ToUtf8(bytes));
}

TEST(IndividualIncomePage, TheAnswerChoosesTheKindsAndNothingIsPrintedWithoutThem) {
  Office o;
  std::string receipts = cp850ToUtf8(o.print(1));
  EXPECT_NE(receipts.find("Rendimento recebido de pessoa fisica pelo titular"), std::string::npos);
  EXPECT_NE(receipts.find("Total receita"), std::string::npos);
  EXPECT_EQ(receipts.find("Despesas do Livro caixa"), std::string::npos);
  std::string expenses = cp850ToUtf8(o.print(2));
  EXPECT_EQ(expenses.find("Rendimento recebido"), std::string::npos);
  EXPECT_NE(expenses.find("Total despesa         1.500,00"), std::string::npos) << expenses;

  ReturnBuilder onlyReceipts("12345678909");
  row(onlyReceipts, "F", "JOSE PACIENTE", "11144477735", 3, "1200.00");
  JobSettings s;
  s.QUEIMP = 1;
  s.QUEPAG = 6;
  s.NOQUE = 2;
  PrintJob job(s);
  tax::CalcResult r = onlyReceipts.calc();
  EXPECT_EQ(job.addContributor({&r.data, &r, nullptr}), "");
  EXPECT_TRUE(job.empty());
}

}  // namespace
}  // namespace tx::reports
