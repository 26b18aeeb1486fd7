// tx2022 darf as an office's script runs it on a folder loaded with tx2022 load: the JSON of
// each DARF, the forms as a print file and a PDF, the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "run_program.h"
#include "tx/reports/page_render.h"
#include "tx/reports/print_files.h"

namespace tx::payments {
namespace {

namespace fs = std::filesystem;
using tx::testing::ProgramRun;
using tx::testing::runProgram;
using tx::testing::TempFolder;

struct Office {
  TempFolder program, data;
  ProgramRun run(std::vector<std::string> args, bool mergeStderr = false) const {
    args.insert(args.begin(), TX2022_BINARY);
    args.insert(args.end(), {"--program-dir", program.path.string(), "--data-dir", data.path.string()});
    return runProgram(args, mergeStderr);
  }
  void load(const std::string& json) const {
    const fs::path f = data.path / "in.json";
    std::ofstream(f) << json;
    ProgramRun r = run({"load", f.string()}, true);
    ASSERT_EQ(r.status, 0) << r.out;
  }
};

// 85,000.00 from a company with 9,000.00 withheld: 3,642.68 to pay in three quotas of 1,214.22;
// a direct donation to a children's fund; a carnê-leão month of a dependant's sale of shares.
const char* RETURN_JSON =
    R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{)"
    R"("IMP09":[{"NOMECONTR":"JOSÉ DA SILVA","USAPADRAO":"N","TELEFO":"987654321","NASCIMENTO":"1970-03-02"}],)"
    R"("IMP01":[{"QTD_QUOTA":3}],)"
    R"("IMP02":[{"I1_1":"J","I1_2":"EMPRESA LTDA","I1_3":"11222333000181","I1_4":85000.00,"I1_5":9000.00}],)"
    R"("IMP06":[{"I6_1":"FUNDO NACIONAL DA CRIANCA","I6_2":"11222333000181","I6_3":39,"I6_4":300.00}]}})";

std::vector<nlohmann::json> lines(const std::string& out) {
  std::vector<nlohmann::json> v;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) v.push_back(nlohmann::json::parse(l));
  return v;
}

TEST(DarfBatch, QuotaThreeOnItsDueDateCarriesJunesSelicAndOnePercent) {
  Office o;
  o.load(RETURN_JSON);
  ProgramRun r = o.run({"darf", "12345678909", "--kind", "1", "--quota", "3", "--pay-date", "2022-07-29"});
  ASSERT_EQ(r.status, 0) << r.out;
  auto v = lines(r.out);
  ASSERT_EQ(v.size(), 1u) << r.out;
  const auto& d = v[0];
  EXPECT_EQ(d["code"], "0211");
  EXPECT_EQ(d["quota"], 3);
  EXPECT_EQ(d["QTD_QUOTA"], 3);
  EXPECT_EQ(d["due"], "2022-07-29");
  EXPECT_EQ(d["period"], "2021-12-31");
  // Exact decimals in the line itself, not through a binary float.
  EXPECT_NE(r.out.find("\"principal\":1214.22,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"finePercent\":0.00,\"fine\":0.00,\"interestPercent\":2.02,\"interest\":24.52,"
                       "\"total\":1238.74"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(d["lines"][4], "Pagto. da quota 3 de 3 do IRPF/2022");
  EXPECT_EQ(d["site"]["code"], "0211 - 01");
  EXPECT_EQ(d["site"]["total"], "1238,74");
  EXPECT_EQ(d["selicStale"], false);
}

TEST(DarfBatch, EveryQuotaPaidLateTogetherAsPrintFileAndPdf) {
  Office o;
  o.load(RETURN_JSON);
  const std::string txt = (o.data.path / "darf.txt").string(), pdf = (o.data.path / "darf.pdf").string();
  ProgramRun r = o.run({"darf", "12345678909", "--kind", "1", "--pay-date", "2022-08-15", "--txt", txt, "--pdf", pdf});
  ASSERT_EQ(r.status, 0) << r.out;
  auto v = lines(r.out);
  ASSERT_EQ(v.size(), 3u) << r.out;
  // Quota 1: 76 days late from 01/06, fine capped at 20 %; June + July + 1 % = 3.05 %.
  EXPECT_NE(r.out.find("\"quota\":1,\"QTD_QUOTA\":3,"), std::string::npos);
  EXPECT_NE(r.out.find("\"daysLate\":76,\"principal\":1214.22,\"finePercent\":20.00,\"fine\":242.84,"
                       "\"interestPercent\":3.05,\"interest\":37.03,\"total\":1494.09"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(v[0]["validity"], "Valido p/ pagamento ate 31/08/2022");
  // Quota 3 paid ahead of 29/07? No: after it, 15 days late from 01/08.
  EXPECT_EQ(v[2]["daysLate"], 15);

  auto bytes = reports::readWholeFile(txt);
  ASSERT_TRUE(bytes);
  auto pages = reports::paginate(*bytes);
  ASSERT_EQ(pages.size(), 3u);  // one page a DARF, two copies each
  const std::string first = reports::pageText(pages[0]);
  EXPECT_NE(first.find("JOS"), std::string::npos);
  EXPECT_NE(first.find("1.494,09"), std::string::npos) << first;
  EXPECT_NE(bytes->find("JOS\x90 DA SILVA"), std::string::npos);  // code page 850
  EXPECT_TRUE(fs::exists(o.program.path / "NAO-DOS.TXT"));

  ProgramRun text = runProgram({"pdftotext", "-layout", pdf, "-"});
  ASSERT_EQ(text.status, 0) << text.out;
  EXPECT_NE(text.out.find("07-Valor do principal"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("1.494,09"), std::string::npos) << text.out;
  ProgramRun info = runProgram({"pdfinfo", pdf});
  EXPECT_NE(info.out.find("Darf Quotas 1 ate 3 do IRPF2022 - JOSE SILVA"), std::string::npos) << info.out;
}

TEST(DarfBatch, DonationWeekendPaymentAndTheRefusals) {
  Office o;
  o.load(RETURN_JSON);
  // Saturday 28/05/2022 moves to Monday 30/05, told on stderr.
  ProgramRun eca = o.run({"darf", "12345678909", "--kind", "7", "--pay-date", "2022-05-28"}, true);
  ASSERT_EQ(eca.status, 0) << eca.out;
  EXPECT_NE(eca.out.find("O dia lançado para pagamento é um Sabado"), std::string::npos) << eca.out;
  EXPECT_NE(eca.out.find("\"payment\":\"2022-05-30\""), std::string::npos) << eca.out;
  EXPECT_NE(eca.out.find("\"code\":\"3351\""), std::string::npos);
  EXPECT_NE(eca.out.find("\"reference\":\"11222333000181"), std::string::npos);
  EXPECT_NE(eca.out.find("O código para doação para o ECA ou IDOSO somente no IRPF"), std::string::npos);

  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"darf", "12345678909", "--kind", "1", "--quota", "4"}, "Essa quota não existe !!"},
      {{"darf", "11144477735", "--kind", "1"}, "não está cadastrado"},
      {{"darf", "12345678909", "--kind", "12"}, "--kind"},
      {{"darf", "12345678909", "--kind", "1", "--pay-date", "2022-02-30"}, "--pay-date"},
      {{"darf", "12345678909", "--kind", "1", "--quota", "3-1"}, "--quota"},
      {{"darf", "12345678909", "--kind", "2", "--month", "3"}, "Não há carnê Leão a pagar nesse mês."},
      {{"darf", "12345678909", "--kind", "7", "--pay-date", "2022-06-01"}, "só é permitido"},
      {{"darf", "12345678909", "--kind", "11", "--pay-date", "2022-05-31"}, "Não existe doação para o Idoso nesse CPF!"},
  };
  for (const auto& c : cases) {
    ProgramRun r = o.run(c.args, true);
    EXPECT_EQ(r.status, 1) << c.args[3] << ": " << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

TEST(DarfBatch, ASelicTableBehindThePaymentIsToldAndTheDarfStillMade) {
  Office o;
  o.load(RETURN_JSON);
  // The shipped table ends in December 2023: paid in March 2024 it lacks January and February.
  ProgramRun r = o.run({"darf", "12345678909", "--kind", "6", "--pay-date", "2024-03-15"}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  // The late-filing fine itself carries no interest: nothing stale to say.
  EXPECT_EQ(r.out.find("desatualizado"), std::string::npos) << r.out;
  ProgramRun q = o.run({"darf", "12345678909", "--kind", "1", "--quota", "1", "--pay-date", "2024-03-15"}, true);
  ASSERT_EQ(q.status, 0) << q.out;
  EXPECT_NE(q.out.find("Atenção! O cadastro da Selic está desatualizado."), std::string::npos) << q.out;
  EXPECT_NE(q.out.find("\"selicStale\":true"), std::string::npos) << q.out;
}

TEST(DarfBatch, ATypedDarfFromItsJsonBoxesAndTheRefusals) {
  Office o;
  o.load(RETURN_JSON);
  const fs::path boxes = o.data.path / "typed.json";
  std::ofstream(boxes) << R"({"period":"2021-12-31","cpfCnpj":"11.222.333/0001-81","code":"2089","principal":"1000.00",)"
                          R"("due":"2022-01-31","name":"CONSTRUTORA EXEMPLO LTDA","lines":["IRPJ","","","","Trimestre 4/2021"]})";
  const std::string txt = (o.data.path / "typed.txt").string();
  ProgramRun r = o.run({"darf", "12345678909", "--kind", "9", "--typed", boxes.string(), "--pay-date", "2022-02-10",
                        "--txt", txt});
  ASSERT_EQ(r.status, 0) << r.out;
  auto v = lines(r.out);
  ASSERT_EQ(v.size(), 1u) << r.out;
  EXPECT_EQ(v[0]["kind"], 9);
  EXPECT_EQ(v[0]["CPF"], "11.222.333/0001-81");
  EXPECT_EQ(v[0]["code"], "2089");
  EXPECT_EQ(v[0]["name"], "CONSTRUTORA EXEMPLO LTDA");
  EXPECT_NE(r.out.find("\"daysLate\":10,\"principal\":1000.00,\"finePercent\":3.30,\"fine\":33.00,"
                       "\"interestPercent\":1.00,\"interest\":10.00,\"total\":1043.00"),
            std::string::npos)
      << r.out;
  auto bytes = reports::readWholeFile(txt);
  ASSERT_TRUE(bytes);
  const std::string page = reports::pageText(reports::paginate(*bytes).at(0));
  EXPECT_NE(page.find("|11.222.333/0001-81|"), std::string::npos) << page;
  EXPECT_NE(page.find("Trimestre 4/2021"), std::string::npos) << page;

  // The boxes left out take the contributor's: his CPF and name.
  std::ofstream(boxes) << R"({"period":"2021-12-31","code":"2089","principal":50,"due":"2022-01-31"})";
  r = o.run({"darf", "12345678909", "--kind", "9", "--typed", boxes.string(), "--pay-date", "2022-01-31"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(lines(r.out).at(0)["CPF"], "123.456.789-09");
  EXPECT_EQ(lines(r.out).at(0)["name"], "JOSÉ DA SILVA");
  EXPECT_NE(r.out.find("\"total\":50.00"), std::string::npos) << r.out;

  struct Case {
    const char* json;
    const char* says;
  } cases[] = {
      {R"({"period":"2021-12-31","code":"20","principal":"10","due":"2022-01-31"})", "4 dígitos"},
      {R"({"period":"2021-12-31","code":"2089","principal":"10","due":"2022-01-31","cpfCnpj":"11222333000182"})", "CNPJ"},
      {R"({"period":"2021-12-31","code":"2089","due":"2022-01-31"})", "Informe o valor do principal (07)."},
      {R"({"period":"2021-13-31","code":"2089","principal":"10","due":"2022-01-31"})", "\"period\" inválida"},
      {R"(["not", "an", "object"])", "JSON inválido"},
  };
  for (const auto& c : cases) {
    std::ofstream(boxes) << c.json;
    ProgramRun bad = o.run({"darf", "12345678909", "--kind", "9", "--typed", boxes.string()}, true);
    EXPECT_EQ(bad.status, 1) << c.json << ": " << bad.out;
    EXPECT_NE(bad.out.find(c.says), std::string::npos) << c.json << ": " << bad.out;
  }
  ProgramRun none = o.run({"darf", "12345678909", "--kind", "9"}, true);
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("--typed"), std::string::npos) << none.out;
}

TEST(DarfBatch, TheQuotasDueDatesAreChangedStoredAndUsed) {
  Office o;
  o.load(RETURN_JSON);
  ProgramRun shown = o.run({"darf-dates"});
  ASSERT_EQ(shown.status, 0) << shown.out;
  auto before = nlohmann::json::parse(shown.out);
  EXPECT_EQ(before["due"][2], "2022-07-29");
  ProgramRun set = o.run({"darf-dates", "--set", "3=2022-08-05", "--dollar", "5.1234"});
  ASSERT_EQ(set.status, 0) << set.out;
  auto after = nlohmann::json::parse(set.out);
  EXPECT_EQ(after["due"][2], "2022-08-05");
  EXPECT_EQ(after["due"][1], before["due"][1]);
  EXPECT_NE(set.out.find("\"dollar\":5.1234"), std::string::npos) << set.out;
  // Quota 3 now falls due on 05/08: paid that day it carries no fine.
  ProgramRun q3 = o.run({"darf", "12345678909", "--kind", "1", "--quota", "3", "--pay-date", "2022-08-05"});
  ASSERT_EQ(q3.status, 0) << q3.out;
  EXPECT_EQ(lines(q3.out).at(0)["due"], "2022-08-05");
  EXPECT_EQ(lines(q3.out).at(0)["fine"], 0);
  // A due date typed for one DARF only: quota 1 due Friday 10/06 paid Monday 13/06, the first
  // business day after it, is one day late; DEFINE keeps its date.
  ProgramRun q1 = o.run({"darf", "12345678909", "--kind", "1", "--quota", "1", "--due", "2022-06-10", "--pay-date",
                         "2022-06-13"});
  ASSERT_EQ(q1.status, 0) << q1.out;
  EXPECT_EQ(lines(q1.out).at(0)["due"], "2022-06-10");
  EXPECT_EQ(lines(q1.out).at(0)["daysLate"], 1);
  EXPECT_EQ(nlohmann::json::parse(o.run({"darf-dates"}).out)["due"][0], "2022-05-31");  // not stored

  for (const auto& args : std::vector<std::vector<std::string>>{{"darf-dates", "--set", "9=2022-08-05"},
                                                                {"darf-dates", "--set", "3=2022-02-30"},
                                                                {"darf-dates", "--dollar", "1000"}}) {
    ProgramRun bad = o.run(args, true);
    EXPECT_EQ(bad.status, 1) << args[2] << ": " << bad.out;
  }
  EXPECT_EQ(nlohmann::json::parse(o.run({"darf-dates"}).out), after);  // nothing changed by the refusals
}

}  // namespace
}  // namespace tx::payments
