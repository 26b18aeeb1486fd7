// tx2022 gains and calc on a return written by tx2022 load, the real program on real folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using Folder = tx::testing::TempFolder;
using Outcome = tx::testing::ProgramRun;

struct Office {
  Folder program, data;
  Outcome with(std::vector<std::string> args, bool mergeStderr = false) const {
    args.insert(args.begin(), TX2022_BINARY);
    args.insert(args.end(), {"--program-dir", program.path.string(), "--data-dir", data.path.string()});
    return tx::testing::runProgram(args, mergeStderr);
  }
  std::string file(const std::string& name, const std::string& text) const {
    std::ofstream(data.path / name) << text;
    return (data.path / name).string();
  }
};

std::vector<nlohmann::json> lines(const std::string& out) {
  std::vector<nlohmann::json> v;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) v.push_back(nlohmann::json::parse(l));
  return v;
}

// A property sold in 2021 (FR2 over 138 months), shares at moving average cost and a common
// worksheet with a loss carried from 2020.
const char* kReturn =
    R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{"IMP09":[{"NOMECONTR":"ANA"}],)"
    R"("IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA LTDA","I1_4":"85000.00"}],)"
    R"("IMP07":[{"TIPO_BEM":1,"BEM_NRO":1,"CPFALIEN":"52998224725","DATA_ALI":"2021-08-20","DATA_ADQ":"2010-03-10",)"
    R"("VAL_ALI":"500000.00","CUS_ATUAL":"200000.00","VAL_CORR":"10000.00","BEMBRASIL":"S","PEQ_VALOR":"N",)"
    R"("UNIC_IMOV":"N","USU_440":"S","VEN_PRAZO":"N","VENDAANT":"N","IMPPAGO":"26859.08"},)"
    R"({"TIPO_BEM":3,"BEM_NRO":2,"CPFALIEN":"52998224725","VAL_ALI":"5000.00","TIPOPART":1,"PEQ_VALOR":"N",)"
    R"("VEN_PRAZO":"N","VENDAANT":"N"},)"
    R"({"TIPO_BEM":4,"RVAR_NRO":15,"DAY_TRADE":"1","REC_MES01":"-1000.00"},)"
    R"({"TIPO_BEM":4,"RVAR_NRO":1,"DAY_TRADE":"1","REC_MES03":"3000.00"}],)"
    R"("IMP08":[{"BEM_NRO":2,"TIPO_OPER":2,"MOV_ACAO":100,"VALOR_CUST":"1000.00","DATA_CUST":"2021-01-05"},)"
    R"({"BEM_NRO":2,"TIPO_OPER":2,"MOV_ACAO":100,"VALOR_CUST":"1200.00","DATA_CUST":"2021-02-05"},)"
    R"({"BEM_NRO":2,"TIPO_OPER":3,"MOV_ACAO":150,"DATA_CUST":"2021-03-10"},)"
    R"({"BEM_NRO":2,"TIPO_OPER":2,"MOV_ACAO":100,"VALOR_CUST":"1400.00","DATA_CUST":"2021-04-05"},)"
    R"({"BEM_NRO":2,"TIPO_OPER":3,"MOV_ACAO":100,"DATA_CUST":"2021-07-05"}]}})";

TEST(GainsBatch, OperationsMonthsAndTotalsOfALoadedReturn) {
  Office o;
  Outcome loaded = o.with({"load", o.file("in.json", kReturn)}, true);
  ASSERT_EQ(loaded.status, 0) << loaded.out;

  Outcome g = o.with({"gains", "52998224725"});
  ASSERT_EQ(g.status, 0) << g.out;
  auto out = lines(g.out);
  ASSERT_EQ(out.size(), 2u + 12u + 12u + 1u);  // two alienations, two worksheets, totals
  EXPECT_EQ(out[0]["tipo"], "imovel");
  EXPECT_NEAR(out[0]["FR2"].get<double>(), 0.38254971, 1e-9);
  EXPECT_NEAR(out[0]["GAN_TRIV"].get<double>(), 179060.59, 1e-9);
  EXPECT_NEAR(out[0]["VAL_IMPOSV"].get<double>(), 26859.08, 1e-9);
  ASSERT_EQ(out[0]["meses"].size(), 1u);
  EXPECT_EQ(out[0]["meses"][0]["mes"], 8);
  EXPECT_NEAR(out[1]["CUS_ATUAL"].get<double>(), 2950.00, 1e-9);
  EXPECT_EQ(out[1]["DATA_ALI"], "2021-07-05");
  EXPECT_NEAR(out[1]["VAL_IMPOSV"].get<double>(), 307.50, 1e-9);
  EXPECT_EQ(out[2]["mercado"], "comum");
  EXPECT_EQ(out[2]["mes"], 1);
  EXPECT_NEAR(out[2]["linhas"]["17"].get<double>(), -1000.00, 1e-9);
  EXPECT_NEAR(out[4]["linhas"]["16"].get<double>(), 2000.00, 1e-9);  // March
  EXPECT_NEAR(out[4]["linhas"]["18"].get<double>(), 300.00, 1e-9);
  const auto& totals = out.back();
  EXPECT_NEAR(totals["I3_20"].get<double>(), 1000.00, 1e-9);
  EXPECT_NEAR(totals["I4_02"].get<double>(), 154251.51, 1e-9);  // 179,060.59 - 26,859.08 + 2,050.00
  EXPECT_NEAR(totals["I3_04REDUC"].get<double>(), 110939.41, 1e-9);

  Outcome calc = o.with({"calc", "52998224725"});
  ASSERT_EQ(calc.status, 0) << calc.out;
  auto c = nlohmann::json::parse(calc.out);
  EXPECT_NEAR(c["I4_02"].get<double>(), 154251.51, 1e-9);
  EXPECT_NEAR(c["I4_03"].get<double>(), 2000.00, 1e-9);
  EXPECT_NEAR(c["I3_20"].get<double>(), 1000.00, 1e-9);
  EXPECT_NEAR(c["I3_04"].get<double>(), 110939.41, 1e-9);
  EXPECT_NEAR(c["I13_46"].get<double>(), 26859.08, 1e-9);
}

TEST(GainsBatch, StatementsThroughThePrintCommand) {
  Office o;
  ASSERT_EQ(o.with({"load", o.file("in.json", kReturn)}, true).status, 0);
  const std::string gains = (o.data.path / "gains.txt").string(), variable = (o.data.path / "rv.txt").string();
  Outcome g = o.with({"print", "52998224725", "--what", "6", "--txt", gains}, true);
  ASSERT_EQ(g.status, 0) << g.out;
  Outcome v = o.with({"print", "52998224725", "--what", "7", "--txt", variable}, true);
  ASSERT_EQ(v.status, 0) << v.out;
  std::ifstream gi(gains, std::ios::binary), vi(variable, std::ios::binary);
  std::string gt((std::istreambuf_iterator<char>(gi)), {}), vt((std::istreambuf_iterator<char>(vi)), {});
  EXPECT_NE(gt.find("DEMONSTRATIVO DA APURACAO DOS GANHOS DE CAPITAL N. 01"), std::string::npos) << gt;
  EXPECT_NE(gt.find("PARTICIPACAO SOCIETARIA"), std::string::npos);
  EXPECT_NE(vt.find("APURACAO DE GANHOS OU PERDAS E DO IMPOSTO NA RENDA VARIAVEL"), std::string::npos) << vt;
}

TEST(GainsBatch, UnknownReturnIsNamed) {
  Office o;
  Outcome loaded = o.with({"load", o.file("in.json", kReturn)}, true);
  ASSERT_EQ(loaded.status, 0) << loaded.out;
  Outcome g = o.with({"gains", "11144477735"}, true);
  EXPECT_EQ(g.status, 1);
  EXPECT_NE(g.out.find("não está cadastrado"), std::string::npos) << g.out;
  EXPECT_EQ(o.with({"gains", "123"}, true).status, 1);
}

}  // namespace
