// The printed return of worked returns, against print files reviewed by eye, and its rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "return_builder.h"
#include "run_program.h"
#include "tx/screen/picture.h"
#include "tx/reports/page_render.h"
#include "tx/reports/print_files.h"
#include "tx/reports/print_job.h"
#include "tx/store/codepage.h"

namespace tx::reports {
namespace {

using tax::test::D;
using tax::test::day;
using tax::test::ReturnBuilder;

const std::map<std::string, std::string> COUNTRIES = {{"105", "BRASIL"}, {"249", "ESTADOS UNIDOS"}};

JobSettings settings(int QUEIMP, int QUEPAG) {
  JobSettings s;
  s.QUEIMP = QUEIMP;
  s.QUEPAG = QUEPAG;
  s.today = day(15, 4, 2022);
  s.timeText = "10:30:00";
  s.NUSU = "07";
  return s;
}

// The print file of a job over the given returns (each computed by the full CALC).
std::string printed(const JobSettings& s, std::vector<ReturnBuilder*> returns) {
  PrintJob job(s);
  for (ReturnBuilder* b : returns) {
    tax::CalcResult r = b->calc();
    EXPECT_EQ(job.addContributor({&b->data, &r, &COUNTRIES}), "");
  }
  std::string f = job.printFile();
  dropTrailingFormFeed(f);
  return f;
}

// The print file compared byte for byte with the reviewed one; TX_UPDATE_GOLDEN=1 rewrites it.
void expectGolden(const std::string& name, const std::string& bytes) {
  const std::string path = std::string(TX_GOLDEN_DIR) + "/" + name + ".txt";
  if (std::getenv("TX_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(TX_GOLDEN_DIR);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  auto golden = readWholeFile(path);
  ASSERT_TRUE(golden) << path;
  if (*golden != bytes) {
    std::ofstream("/tmp/" + name + ".actual.txt", std::ios::binary) << bytes;
    ADD_FAILURE() << name << " differs from " << path << " (written to /tmp/" << name << ".actual.txt)";
  }
}

std::string text(const std::string& printFile) { return cp850ToUtf8(printFile); }
size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

void identity(ReturnBuilder& b, const char* name) {
  b.withRegister({{"NOMECONTR", std::string(name)}, {"NASCIMENTO", day(3, 5, 1970)}, {"TIPOEND", std::string("RUA")},
                  {"ENDERECO", std::string("DAS FLORES")}, {"NUMERO", std::string("120")}, {"BAIRRO", std::string("CENTRO")},
                  {"MUNICIPIO", std::string("CAMPINAS")}, {"UF", std::string("SP")}, {"CEP", std::string("13010100")},
                  {"DDDTEL", std::string("19")}, {"TELEFO", std::string("32345678")}, {"EMAIL", std::string("ana@exemplo.com.br")},
                  {"ESTATUS", D("3")}, {"NOMEAG", std::string("OPERADOR")}, {"DATAFIM", day(14, 4, 2022)},
                  {"HORAFIM", std::string("16:20:05")}, {"BANCO", std::string("341")}, {"AGENCIA", std::string("1234")},
                  {"CONTACO", std::string("556677")}, {"TIPOCONTA", D("1")}, {"SENACESSO", std::string("SEGREDO-GUARDADO")}});
}

Record& asset(ReturnBuilder& b, int order, int item, const std::string& text, const char* prev, const char* cur,
              const char* group = "01", const char* code = "02") {
  return b.add(4, {{"I7_0", Decimal(order)}, {"I7_1", Decimal(item)}, {"I7_2", text}, {"I7_3", D(prev)},
                   {"I7_4", D(cur)}, {"GRPO", std::string(group)}, {"CODB", std::string(code)}});
}

// A simplified return: one employer, a child, a medical payment, a flat and a car, a loan.
struct SimplifiedReturn {
  ReturnBuilder b{"12345678909"};
  SimplifiedReturn() {
    identity(b, "ANA MARIA SOUZA");
    b.company("100000.00", "10000.00", "8000.00", "7500.00");
    b.dependant(1, 21, "11144477735", day(10, 2, 2010)).set("NOMEDEPEN", std::string("PEDRO SOUZA"));
    b.payment(10, "3500.00").set("I6_2", std::string("11222333000181"));
    Record& flat = asset(b, 1, 1, "APARTAMENTO NA RUA DAS FLORES 120, CAMPINAS", "250000.00", "250000.00", "01", "11");
    flat.set("ENDEIMO", std::string("RUA DAS FLORES"));
    flat.set("REGISTRO", std::string("S"));
    flat.set("CARTORIO", std::string("2 OFICIO"));
    asset(b, 2, 2, "AUTOMOVEL GOL 2015", "30000.00", "30000.00", "02", "01").set("RENAVAM", std::string("12345678901"));
    b.add(5, {{"I8_0", D("1")}, {"I8_1", D("1")}, {"I8_2", std::string("EMPRESTIMO BANCO X")}, {"I8_3", D("5000.00")},
              {"I8_4", D("2000.00")}, {"I8_7", D("3000.00")}, {"I8_5", D("11")}});
    b.add(11, {{"OBSERV", std::string("Falta o informe do banco")}, {"CODERR", D("1")}});
    b.add(11, {{"NOTAS", std::string("Cliente entrega em maio")}, {"IMPRE", std::string("X")}, {"CODERR", D("2")}});
  }
};

// A complete return in the office's own style: two children, an alimony recipient, dividends,
// accumulated income, and 28 assets that run over several pages.
struct CompleteReturn {
  ReturnBuilder b{"98765432100"};
  CompleteReturn() {
    identity(b, "CARLOS ALBERTO PEREIRA");
    b.withRegister({{"USAPADRAO", std::string("N")}, {"DEBITAUT", std::string("S")}, {"CONJPAD", std::string("S")},
                    {"I13_1C", D("40000.00")}, {"I13_4C", D("2000.00")}});
    b.company("120000.00", "18000.00", "9000.00", "10000.00");
    Record& div = b.add(2, {{"I1_1", std::string("J")}, {"I1_2", std::string("HOLDING SA")},
                            {"I1_3", std::string("33444555000166")}, {"I1_15", D("8000.00")}});
    (void)div;
    b.add(2, {{"I1_1", std::string("A")}, {"I1_11", std::string("S")}, {"I1_2", std::string("INSS")},
              {"I1_3", std::string("29979036000140")}, {"I1_4", D("20000.00")}, {"I1_21", D("12")},
              {"TIPOCR", std::string("S")}, {"DT_LC", day(5, 6, 2021)}});
    b.dependant(1, 21, "11144477735", day(10, 2, 2010)).set("NOMEDEPEN", std::string("LUCAS PEREIRA"));
    b.dependant(2, 21, "22255588846", day(1, 8, 2012)).set("NOMEDEPEN", std::string("JULIA PEREIRA"));
    b.dependant(3, 98, "33366699957", day(1, 1, 2005)).set("NOMEDEPEN", std::string("MARCOS PEREIRA"));
    b.payment(1, "2000.00");
    b.payment(2, "3000.00", "0", 1);
    b.payment(10, "6500.00");
    b.payment(36, "4000.00");
    for (int i = 1; i <= 28; ++i) {
      std::string t = "APLICACAO NUMERO " + std::to_string(i) + " EM FUNDO DE INVESTIMENTO ";
      if (i % 7 == 0) t += std::string(120, 'X');
      asset(b, i, i, t, "1000.00", "1100.00", "07", "03").set("CPF_CNPJ", std::string("12345678000195"));
    }
    b.add(5, {{"I8_0", D("1")}, {"I8_1", D("1")}, {"I8_2", std::string("FINANCIAMENTO IMOBILIARIO")},
              {"I8_3", D("80000.00")}, {"I8_4", D("70000.00")}, {"I8_7", D("12000.00")}});
  }
};

// A final-estate return decided in court: the administrator, two heirs and their shares of a
// house, on 50-line pages.
TEST(PrintedReturn, FinalEstateWithHeirsAndTheirShares) {
  ReturnBuilder b{"11144477735"};
  identity(b, "ESPOLIO DE JOAO ANTUNES");
  b.withTotals({{"DECFINAL", std::string("S")}, {"DECJUDI", std::string("S")}, {"CPFINVENT", std::string("22255588846")},
                {"NOMINVENT", std::string("MARTA ANTUNES")}, {"ENDINVENT", std::string("RUA B, 10")},
                {"NROPROCES", std::string("0001234-55.2021.8.26.0114")}, {"COMARCA", std::string("CAMPINAS")},
                {"VARACIVIL", std::string("2")}, {"UFPROCES", std::string("SP")}, {"DATAPARTI", day(20, 9, 2021)}});
  b.company("30000.00", "1200.00");
  b.add(3, {{"CODIDEPEN", D("100")}, {"NOMEDEPEN", std::string("MARTA ANTUNES")}, {"CPFHERDE", std::string("22255588846")},
            {"PERCENT", D("50")}});
  b.add(3, {{"CODIDEPEN", D("100")}, {"NOMEDEPEN", std::string("PAULO ANTUNES")}, {"CPFHERDE", std::string("33366699957")},
            {"PERCENT", D("50")}});
  Record& house = asset(b, 1, 1, "CASA NA RUA B, 10", "400000.00", "400000.00", "01", "12");
  house.set("I7_6", D("1"));
  house.set("REGISTRO", std::string("N"));
  house.set("LIVRORG", std::string("MATRICULA 5544"));
  for (const char* heir : {"MARTA ANTUNES", "PAULO ANTUNES"})
    b.add(20, {{"REFEREN", D("1")}, {"NOMEDEPEN", std::string(heir)}, {"CPFHERDE", std::string("22255588846")},
               {"PERCENT", D("50")}});
  JobSettings s = settings(1, 4);
  s.NROLINHAS = 50;
  std::string f = printed(s, {&b});
  expectGolden("final_estate", f);
  std::string t = text(f);
  EXPECT_NE(t.find("DECLARACAO DE FINAL DE ESPOLIO"), std::string::npos);
  EXPECT_NE(t.find(" Data Partilha"), std::string::npos);
  EXPECT_EQ(count(t, "PAULO ANTUNES"), 2u);  // among the heirs and in the house's shares
}

TEST(PrintedReturn, SimplifiedReturnWholeInTheAuthoritysStyle) {
  SimplifiedReturn r;
  expectGolden("simplified_full", printed(settings(1, 1), {&r.b}));
}

TEST(PrintedReturn, CompleteReturnWithDependantsAndAssetsOverSeveralPages) {
  CompleteReturn r;
  JobSettings s = settings(2, 1);
  s.IMPTUDO = "S";
  std::string f = printed(s, {&r.b});
  expectGolden("complete_own_style", f);
  // The assets run over pages: each continuation ends with SUBTOTAL and repeats the heading.
  std::string t = text(f);
  EXPECT_GE(count(t, "SUBTOTAL"), 1u);
  EXPECT_EQ(count(t, "ITEM Grp Cod"), count(t, "SUBTOTAL") + 1);
}

TEST(PrintedReturn, NoPrintoutShowsTheStoredPassword) {
  SimplifiedReturn r;
  std::string t = text(printed(settings(1, 1), {&r.b}));
  EXPECT_EQ(t.find("SEGREDO"), std::string::npos);
  EXPECT_NE(t.find("ANA MARIA SOUZA"), std::string::npos);
}

// The "Nome:" line of each page header, in order: whose page it is.
std::vector<std::string> pageOwners(const std::string& printFile) {
  std::vector<std::string> out;
  std::regex re("Nome: ([A-Z ]+)\r");
  std::string t = text(printFile);
  for (std::sregex_iterator it(t.begin(), t.end(), re), end; it != end; ++it) out.push_back((*it)[1]);
  return out;
}

TEST(PrintJob, CopiesAreMadeContributorByContributor) {
  SimplifiedReturn a;
  CompleteReturn b;
  JobSettings one = settings(1, 4);
  one.QUECON = 3;
  const auto single = pageOwners(printed(one, {&a.b}));
  ASSERT_FALSE(single.empty());
  JobSettings three = one;
  three.NRO_VIAS = 3;
  const auto owners = pageOwners(printed(three, {&a.b, &b.b}));
  const size_t aPages = 3 * single.size();
  ASSERT_GT(owners.size(), aPages);
  for (size_t i = 0; i < owners.size(); ++i)
    EXPECT_EQ(owners[i], i < aPages ? "ANA MARIA SOUZA" : "CARLOS ALBERTO PEREIRA") << i;
}

TEST(PrintJob, TheWholeReturnHasTheNotesAppendedAndASingleSetDoesNot) {
  SimplifiedReturn r;
  std::string whole = text(printed(settings(1, 1), {&r.b}));
  EXPECT_NE(whole.find("AVISOS DO PROGRAMA"), std::string::npos);
  EXPECT_NE(whole.find("Falta o informe do banco"), std::string::npos);
  std::string resumo = text(printed(settings(1, 9), {&r.b}));
  EXPECT_EQ(resumo.find("AVISOS DO PROGRAMA"), std::string::npos);
  EXPECT_NE(resumo.find("RESUMO  - 15/04/2022  10:30:00"), std::string::npos);
}

TEST(PrintJob, KeptCopiesPerContributorAreWrittenPrivately) {
  tx::testing::TempFolder dir;
  SimplifiedReturn a;
  JobSettings s = settings(1, 9);
  s.MOSCPF = "S";
  s.LOCTRAB = dir.path.string() + "/";
  PrintJob job(s);
  tax::CalcResult r = a.b.calc();
  ASSERT_EQ(job.addContributor({&r.data, &r, &COUNTRIES}), "");
  auto kept = readWholeFile(s.LOCTRAB + "12345678909ANA SOUZA.TXT");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, job.printFile());
  EXPECT_FALSE(std::filesystem::exists(s.LOCTRAB + "PROV-DOS.TXT"));
  EXPECT_EQ(std::filesystem::status(s.LOCTRAB + "12345678909ANA SOUZA.TXT").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(PrintedReturn, EmptyListsPrintTheirTitlesWithSemInformacoes) {
  ReturnBuilder b;
  identity(b, "SEM NINGUEM");
  std::string t = text(printed(settings(1, 5), {&b}));
  for (const char* title : {"DEPENDENTES", "ALIMENTANDOS"}) {
    size_t at = t.find(title);
    ASSERT_NE(at, std::string::npos) << title;
    EXPECT_NE(t.find("Sem informacoes", at), std::string::npos);
  }
  EXPECT_EQ(t.find("HERDEIROS"), std::string::npos);  // heirs: final-estate returns only
  b.withTotals({{"DECFINAL", std::string("S")}});
  t = text(printed(settings(1, 5), {&b}));
  EXPECT_NE(t.find("HERDEIROS"), std::string::npos);
  EXPECT_NE(t.find("DECLARACAO DE FINAL DE ESPOLIO"), std::string::npos);
}

TEST(PrintedReturn, AnAssetOverSeveralRecordsIsOneItemWithItsTextInSlicesOf90) {
  ReturnBuilder b;
  identity(b, "ANA");
  const std::string long200 = std::string(90, 'A') + std::string(90, 'B') + std::string(20, 'C');
  asset(b, 1, 1, long200.substr(0, 100), "0", "0");
  asset(b, 2, 1, long200.substr(101), "0", "0");  // the joining blank takes the place of character 101
  asset(b, 3, 1, "", "500.00", "700.00");
  std::string t = text(printed(settings(1, 8), {&b}));
  const std::string joined = long200.substr(0, 100) + " " + long200.substr(101);
  EXPECT_NE(t.find(joined.substr(0, 90)), std::string::npos);
  EXPECT_NE(t.find(joined.substr(90, 90)), std::string::npos);
  EXPECT_NE(t.find(joined.substr(180) + std::string(104 - 13 - 20, ' ')), std::string::npos);
  EXPECT_EQ(count(t, "      500,00"), 2u);  // the item's value and the total
}

TEST(PrintedReturn, ABlockThatDoesNotFitStartsANewPageWithTheHeader) {
  ReturnBuilder b;
  identity(b, "ANA");
  tax::CalcResult r = b.calc();
  PrintDevice dev;
  PageSettings s = settings(1, 1);
  s.NROLINHAS = 50;
  DeclarationPrinter p(dev, s, {&r.data, &r, &COUNTRIES});
  p.QLIN() = 40;
  dev.moveTo(40, 0);
  EXPECT_FALSE(p.PULA_PAG(10));
  p.QLIN() = 45;
  dev.moveTo(45, 0);
  EXPECT_TRUE(p.PULA_PAG(10));
  EXPECT_EQ(p.QLIN(), 6);  // after the six header lines
  std::string t = text(dev.bytes());
  EXPECT_NE(t.find(" \f\r\x12"), std::string::npos);
  EXPECT_NE(t.find("Nome: ANA"), std::string::npos);
}

TEST(PrintedReturn, RefundShowsTheCreditAccountAndTaxToPayTheQuotasAndDebit) {
  ReturnBuilder refund;
  identity(refund, "ANA");
  refund.company("50000.00", "5000.00");
  std::string t = text(printed(settings(1, 10), {&refund}));
  EXPECT_NE(t.find("IMPOSTO A RESTITUIR"), std::string::npos);
  EXPECT_NE(t.find("Conta para credito 556677"), std::string::npos);
  EXPECT_EQ(t.find("Debito Automatico"), std::string::npos);

  ReturnBuilder toPay;
  identity(toPay, "ANA");
  toPay.company("100000.00", "10000.00", "8000.00", "7500.00");
  t = text(printed(settings(1, 10), {&toPay}));
  EXPECT_NE(t.find("SALDO IMPOSTO A PAGAR"), std::string::npos);
  EXPECT_NE(t.find("Em 8  Quotas de"), std::string::npos);
  EXPECT_NE(t.find("Debito Automatico: NAO"), std::string::npos);
  EXPECT_EQ(t.find("Conta para credito"), std::string::npos);
}

TEST(PrintedReturn, TheEffectiveRateIsCutAfterTwoDecimals) {
  ReturnBuilder b;
  identity(b, "ANA");
  b.withRegister({{"USAPADRAO", std::string("N")}});
  b.company("100000.00", "10000.00", "8000.00", "7500.00");
  tax::CalcResult r = b.calc();
  ASSERT_TRUE(r.complete());
  // (I13_36 + I13_35) / I13_08 x 100, not rounded.
  Decimal rate = ((r.i13(36) + r.i13(35)) / r.i13(8) * Decimal(100));
  std::string expected = screen::formatNumber(rate.truncate(2), "@E 99.99") + "%";
  std::string t = text(printed(settings(1, 10), {&b}));
  EXPECT_NE(t.find(expected), std::string::npos) << expected;
}

}  // namespace
}  // namespace tx::reports
