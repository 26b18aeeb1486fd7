// tx2022 check over a data folder written by tx2022 load: the notes as JSON lines, the exit
// status, and the notes table read back by an independent reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

struct Folders {
  tx::testing::TempFolder program{"tx-check-prog"}, data{"tx-check-data"};
  tx::testing::ProgramRun run(std::vector<std::string> args, bool mergeStderr = false) const {
    args.insert(args.begin(), TX2022_BINARY);
    args.insert(args.end(), {"--program-dir", program.path.string(), "--data-dir", data.path.string()});
    return tx::testing::runProgram(args, mergeStderr);
  }
};

std::vector<nlohmann::json> lines(const std::string& out) {
  std::vector<nlohmann::json> v;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) v.push_back(nlohmann::json::parse(l));
  return v;
}

// The notes table's live rows, as dbfread reads them: "CPF|CODERR|OBSERV|NOTAS" per line.
std::string notesTable(const fs::path& folder) {
  const char* script =
      "import sys, glob\n"
      "from dbfread import DBF\n"
      "path = [p for p in glob.glob(sys.argv[1] + '/*') if p.upper().endswith('IMP1122.DBF')][0]\n"
      "for r in DBF(path, encoding='cp850'):\n"
      "    print('%s|%d|%s|%s' % (r['CPF'], int(r['CODERR'] or 0), r['OBSERV'].rstrip(), r['NOTAS'].rstrip()))\n";
  return tx::testing::runProgram({"/usr/bin/python3", "-c", script, folder.string()}).out;
}

const char* kReturns = R"([
{"format":"tx2022-return/1","CPF":"11144477735","tables":{
  "IMP09":[{"NOMECONTR":"ANA DA SILVA","ENDERECO":"RUA DAS FLORES","CEP":"01001-000","MUNICIPIO":"SAO PAULO",
            "UF":"SP","CODMUNI":"7107","TITULO":"123456789012","RECIBOANT":"123456789012","DEBITAUT":"N"}],
  "IMP01":[{"DESPNAO":1200}],
  "IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA LTDA","I1_3":"11.222.333/0001-81","I1_4":50000,"I1_5":1000}],
  "IMP11":[{"NOTAS":"Cliente entrega recibos em maio"}]}},
{"format":"tx2022-return/1","CPF":"52998224725","tables":{
  "IMP09":[{"NOMECONTR":"RUI SOUZA","ENDERECO":"RUA B","CEP":"01001-000","MUNICIPIO":"SAO PAULO",
            "UF":"SP","CODMUNI":"7107","RECIBOANT":"123456789012","DEBITAUT":"N"}],
  "IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA LTDA","I1_3":"11.222.333/0001-81","I1_4":50000,"I1_5":1000}],
  "IMP03":[{"NOMEDEPEN":"LUCAS","CODIDEPEN":21,"DATADEPEN":"2012-04-01","NRODEPEN":1}],
  "IMP06":[{"I6_1":"DR JOSE","I6_3":10,"I6_4":600}],
  "IMP11":[{"NOTAS":"Ligar para o cliente"}]}}
])";

TEST(CheckBatch, NotesOfEveryReturnAsJsonLinesAndSavedOnce) {
  Folders f;
  const fs::path file = f.data.path / "returns.json";
  std::ofstream(file) << kReturns;
  auto loaded = f.run({"load", file.string()}, true);
  ASSERT_EQ(loaded.status, 0) << loaded.out;

  auto first = f.run({"check", "--all"});
  EXPECT_EQ(first.status, 1) << first.out;  // the second return has errors
  std::map<std::string, std::vector<nlohmann::json>> notes, summary;
  for (const auto& l : lines(first.out)) (l.contains("verdict") ? summary : notes)[l["CPF"]].push_back(l);
  ASSERT_EQ(summary["11144477735"].size(), 1u) << first.out;
  EXPECT_EQ(summary["11144477735"][0]["verdict"], "Declaração OK e pronta para transferir") << first.out;
  EXPECT_TRUE(notes["11144477735"].empty()) << first.out;
  EXPECT_EQ(summary["52998224725"][0]["saved"], true);

  std::set<int> codes;
  for (const auto& n : notes["52998224725"]) {
    codes.insert(n["code"].get<int>());
    if (n["code"] == 46) {
      EXPECT_EQ(n["grade"], "erro");
      EXPECT_EQ(n["text"], "Dependente sem CPF: obrigatorio para qualquer idade");
      EXPECT_EQ(n["screen"], 4);
      EXPECT_EQ(n["page"], 41);
      EXPECT_EQ(n["record"], 1);
    }
  }
  for (int code : {8, 19, 46}) EXPECT_TRUE(codes.count(code)) << code << "\n" << first.out;

  // Saved once, whatever the number of runs; the personal notes stay.
  const std::string table = notesTable(f.data.path);
  EXPECT_NE(table.find("11144477735|0||Cliente entrega recibos em maio"), std::string::npos) << table;
  EXPECT_NE(table.find("52998224725|0||Ligar para o cliente"), std::string::npos) << table;
  EXPECT_NE(table.find("52998224725|46|Dependente sem CPF: obrigatorio para qualquer idade|"), std::string::npos)
      << table;
  auto again = f.run({"check", "52998224725"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(notesTable(f.data.path), table);

  EXPECT_EQ(f.run({"check", "11144477735"}).status, 0);
  auto unknown = f.run({"check", "12345678909"}, true);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.out.find("não está cadastrado"), std::string::npos) << unknown.out;
}

// A return with a refund into a bank the banks list does not allow, carnê-leão income paid by
// the taxpayer himself, and a shared rural property without its partners: each note as one JSON
// line with where it leads.
TEST(CheckBatch, BankCarneLeaoAndRuralRulesReachTheJsonLines) {
  Folders f;
  const fs::path file = f.data.path / "returns.json";
  std::ofstream(file) << R"({"format":"tx2022-return/1","CPF":"11144477735","tables":{
  "IMP09":[{"NOMECONTR":"ANA DA SILVA","ENDERECO":"RUA DAS FLORES","CEP":"01001-000","MUNICIPIO":"SAO PAULO",
            "UF":"SP","CODMUNI":"7107","TITULO":"123456789012","RECIBOANT":"123456789012","DEBITAUT":"N",
            "BANCO":"999","AGENCIA":"1234","CONTACO":"55555","TIPOCONTA":1,"TEMRURAL":"S"}],
  "IMP01":[{"DESPNAO":1200,"CAL_AUTO":1}],
  "IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA LTDA","I1_3":"11.222.333/0001-81","I1_4":50000,"I1_5":20000},
           {"I1_1":"F","I1_11":"S","I1_2":"ANA","I1_3":"111.444.777-35","I1_41":"T","I1_4":900,"I1_403":900}],
  "IMP16":[{"ATV_BRASIL":"S","I2R_01":"SITIO","I2R_02":10,"I2R_03":"12345678","I2R_04":50,"I2R_05":1,
            "I2R_06":"ESTRADA 1","I2R_07":1}]}})";
  auto loaded = f.run({"load", file.string()}, true);
  ASSERT_EQ(loaded.status, 0) << loaded.out;
  auto run = f.run({"check", "11144477735"});
  std::map<std::string, nlohmann::json> byText;
  for (const auto& l : lines(run.out))
    if (l.contains("text")) byText[l["text"]] = l;
  struct Expected {
    const char* text;
    int screen, record, page, column;
  } const expected[] = {
      {"O Banco 999 nao esta autorizado para deposito em conta", 6, 0, 61, 0},
      {"O pagador nao pode ser do proprio contribuinte - Linha   1", 2, 1, 21, 0},
      {"Necessario colocar pelo menos um cpf e nome do participante", 12, 1, 121, 9},
  };
  for (const Expected& e : expected) {
    ASSERT_TRUE(byText.count(e.text)) << e.text << "\n" << run.out;
    const nlohmann::json& n = byText[e.text];
    EXPECT_EQ(n["code"], 99);
    EXPECT_EQ(n["grade"], "perigo");
    EXPECT_EQ((std::vector<int>{n["screen"], n["record"], n["page"], n["column"]}),
              (std::vector<int>{e.screen, e.record, e.page, e.column}))
        << e.text;
  }
  EXPECT_EQ(run.status, 0) << "dangers only: no error\n" << run.out;
}

}  // namespace
