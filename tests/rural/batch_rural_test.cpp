// tx2022 lcdpr and lcdpr-import: the real program on real folders, the tables read back by dbfread.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using Folder = tx::testing::TempFolder;
using Outcome = tx::testing::ProgramRun;

struct Office {
  Folder program, data;
  Outcome with(std::vector<std::string> args, bool mergeStderr = false, const Folder* in = nullptr) const {
    args.insert(args.begin(), TX2022_BINARY);
    args.insert(args.end(), {"--program-dir", program.path.string(), "--data-dir", (in ? *in : data).path.string()});
    return tx::testing::runProgram(args, mergeStderr);
  }
  std::string file(const std::string& name, const std::string& text) const {
    std::ofstream(data.path / name) << text;
    return (data.path / name).string();
  }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A rural return kept as an LCDPR cash book; `entryDate` is the date of its expense.
std::string ruralReturn(const std::string& entryDate = "2021-03-20") {
  return R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{)"
         R"("IMP09":[{"NOMECONTR":"ANA LAVRADORA","TIPOEND":"RUA","ENDERECO":"DAS FLORES","NUMERO":"10",)"
         R"("BAIRRO":"CENTRO","MUNICIPIO":"CAMPINAS","UF":"SP","CEP":"13010-000","EMAIL":"ana@example.com",)"
         R"("TEMRURAL":"S","ATV_BRASIL":"S"}],)"
         R"("IMP15":[{"ATV_BRASIL":"S","TIPO_LANCA":2,"I3_03OR":"1500.00","I3_03OD":"320.55",)"
         R"("NOME_CONT":"MARIA CONTADORA","CPFCNPJ_CO":"111.444.777-35","CRC_CONT":"SP1","FONE_CONT":"19999990000"}],)"
         R"("IMP16":[{"ATV_BRASIL":"S","I2R_00":1,"I2R_01":"SITIO BOA VISTA","I2R_03":"12345678","I2R_04":"100",)"
         R"("I2R_05":1,"I2R_06":"ESTRADA KM 5","CAEPF":"12345678901234","DISTR_IMR":"CAMPINAS","UF_IMR":"SP",)"
         R"("CODM_IMR":"9999999","CEP_IMR":13100000},)"
         R"({"ATV_BRASIL":"S","I2R_00":2,"I2R_01":"FAZENDA RIO","I2R_03":"87654321","I2R_04":"50",)"
         R"("I2R_05":2,"I2R_06":"ESTRADA KM 9","CAEPF":"12345678901234","DISTR_IMR":"CAMPINAS","UF_IMR":"SP",)"
         R"("CODM_IMR":"9999999","CEP_IMR":13100001,"TIPO_CONTR":1,"CPFPJ_CONT":"111.444.777-35",)"
         R"("NOME_CONTR":"PEDRO","PERC_CONTR":"50"}],)"
         R"("IMP19":[{"ATV_BRASIL":"S","DT_LC":"2021-03-05","TIPOCR":"C","VALOR":"1500.00","DESCR":"VENDA DE MILHO",)"
         R"("NROIMO":1,"COD_CONTA":1,"NUM_DOC":"NF 7","TIPODOC":1,"ID_PARTIC":"11.222.333/0001-81"},)"
         R"({"ATV_BRASIL":"S","DT_LC":")" + entryDate + R"(","TIPOCR":"D","VALOR":"320.55","DESCR":"ADUBO",)"
         R"("NROIMO":2,"COD_CONTA":0,"NUM_DOC":"","TIPODOC":3,"ID_PARTIC":"111.444.777-35"}],)"
         R"("IMP21":[{"ATV_BRASIL":"S","COD_CONTA":0,"NRO_BANCO":"000","NOM_BANCO":"Dinheiro","PAIS_CTA":"BR"},)"
         R"({"ATV_BRASIL":"S","COD_CONTA":1,"NRO_BANCO":"001","NOM_BANCO":"BANCO DO BRASIL","NRO_AGENC":1234,)"
         R"("NRO_CONTA":987654,"PAIS_CTA":"BR"}]}})";
}

// The rural tables of a folder as dbfread reads them, one line per record, in file order.
std::string ruralTables(const fs::path& folder) {
  static const char* script = R"(
import os, sys
from dbfread import DBF
keep = {'IMP15': ['ATV_BRASIL','I3_03OR','I3_03OD','TIPO_LANCA','NOME_CONT','CPFCNPJ_CO','CRC_CONT','FONE_CONT'],
        'IMP16': ['ATV_BRASIL','I2R_00','I2R_01','I2R_03','I2R_04','I2R_05','I2R_06','CAEPF','DISTR_IMR','UF_IMR',
                  'CODM_IMR','CEP_IMR','TIPO_CONTR','CPFPJ_CONT','NOME_CONTR','PERC_CONTR'],
        'IMP19': ['ATV_BRASIL','DT_LC','TIPOCR','VALOR','DESCR','NROIMO','COD_CONTA','NUM_DOC','TIPODOC','ID_PARTIC'],
        'IMP21': ['ATV_BRASIL','COD_CONTA','NRO_BANCO','NOM_BANCO','NRO_AGENC','NRO_CONTA','PAIS_CTA']}
for name in sorted(os.listdir(sys.argv[1])):
    up = name.upper()
    if not up.endswith('.DBF') or up[:5] not in keep:
        continue
    for r in DBF(os.path.join(sys.argv[1], name), encoding='cp850'):
        if r['CPF'].strip() == '52998224725':
            print(up[:5], [r[f] for f in keep[up[:5]]])
)";
  std::string cmd = "/usr/bin/python3 -c \"$(cat <<'PY'\n" + std::string(script) + "\nPY\n)\" " + folder.string();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(LcdprBatch, AFileWrittenAndImportedElsewhereGivesTheSameTables) {
  Office o;
  ASSERT_EQ(o.with({"load", o.file("in.json", ruralReturn())}, true).status, 0);
  Folder out;
  Outcome w = o.with({"lcdpr", "52998224725", "--out", out.path.string()});
  ASSERT_EQ(w.status, 0) << w.out;
  const fs::path file = out.path / "LCDPR22-52998224725.txt";
  EXPECT_EQ(w.out, file.string() + "\n");
  const std::string text = slurp(file);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "0000|LCDPR|0013|52998224725|ANA LAVRADORA|0|0||01012021|31122021");
  EXPECT_NE(text.find("\r\n0045|002|1|11144477735|PEDRO|05000\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nQ100|20032021|002|000||3|ADUBO|11144477735|2|0000000000000000000|"
                      "0000000000000032055|0000000000000117945|P\r\n"),
            std::string::npos);

  Folder other;
  Outcome refused = o.with({"lcdpr-import", file.string()}, false, &other);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("Não encontrado o CPF 529.982.247-25!"), std::string::npos) << refused.out;
  Outcome imported = o.with({"lcdpr-import", file.string(), "--create"}, false, &other);
  ASSERT_EQ(imported.status, 0) << imported.out;
  EXPECT_EQ(imported.out, "OK 52998224725\n");

  const std::string before = ruralTables(o.data.path), after = ruralTables(other.path);
  EXPECT_NE(before.find("IMP19"), std::string::npos) << before;
  EXPECT_EQ(after, before);
  // The new register record has the file's name and address.
  Outcome dump = o.with({"dump", "52998224725"}, false, &other);
  EXPECT_NE(dump.out.find("\"NOMECONTR\":\"ANA LAVRADORA\""), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("\"ENDERECO\":\"DAS FLORES\""), std::string::npos);
}

// The rural annex through the print command: page set 1 both blocks, page set 3 only the second.
TEST(LcdprBatch, TheRuralAnnexPrints) {
  Office o;
  ASSERT_EQ(o.with({"load", o.file("in.json", ruralReturn())}, true).status, 0);
  Folder out;
  const std::string all = (out.path / "all.txt").string(), second = (out.path / "second.txt").string();
  ASSERT_EQ(o.with({"print", "52998224725", "--what", "3", "--set", "1", "--txt", all}).status, 0);
  ASSERT_EQ(o.with({"print", "52998224725", "--what", "3", "--set", "3", "--txt", second}).status, 0);
  const std::string a = slurp(all), b = slurp(second);
  EXPECT_NE(a.find("ATIVIDADE RURAL - BRASIL"), std::string::npos);
  EXPECT_NE(a.find("SITIO BOA VISTA"), std::string::npos);
  EXPECT_NE(a.find("MOVIMENTACAO DO REBANHO"), std::string::npos);
  EXPECT_EQ(b.find("SITIO BOA VISTA"), std::string::npos);
  EXPECT_NE(b.find("MOVIMENTACAO DO REBANHO"), std::string::npos);
}

// A backup of the rural cash book replaces the return's entries; a bad line changes nothing.
TEST(LcdprBatch, TheRuralCashBookFile) {
  Office o;
  ASSERT_EQ(o.with({"load", o.file("in.json", ruralReturn())}, true).status, 0);
  auto line = [](std::initializer_list<std::pair<size_t, std::string>> fields) {
    std::string l(300, ' ');
    for (const auto& [at, text] : fields) l.replace(at - 1, text.size(), text);
    return l + "\r\n";
  };
  const std::string good = line({{1, "03"}, {4, "09042021"}, {12, "1"}, {20, "VENDA DE CAFE"}, {275, "0000000099900"}});
  const std::string before = ruralTables(o.data.path);
  Outcome bad = o.with({"rural-cashbook-import", "52998224725", o.file("bad.txt", good + line({{1, "04"}, {3, "Z"}}))});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("Linha 2: mês \"Z\" inválido"), std::string::npos) << bad.out;
  EXPECT_EQ(ruralTables(o.data.path), before);
  Outcome ok = o.with({"rural-cashbook-import", "52998224725", o.file("good.txt", good)});
  ASSERT_EQ(ok.status, 0) << ok.out;
  const std::string after = ruralTables(o.data.path);
  EXPECT_EQ(after.find("ADUBO"), std::string::npos) << after;
  EXPECT_NE(after.find("VENDA DE CAFE"), std::string::npos) << after;
}

TEST(LcdprBatch, EntriesOutsideTheBaseYearAreListedAndNothingChanges) {
  Office o;
  ASSERT_EQ(o.with({"load", o.file("in.json", ruralReturn("2020-11-20"))}, true).status, 0);
  const std::string tables = ruralTables(o.data.path);
  Folder out;
  Outcome w = o.with({"lcdpr", "52998224725", "--out", out.path.string()}, true);
  EXPECT_EQ(w.status, 1);
  EXPECT_NE(w.out.find("Lançamento 1 (Despesa de 20/11/2020, 320.55, ADUBO) fora do ano-base 2021"), std::string::npos)
      << w.out;
  EXPECT_NE(w.out.find("Arquivo não foi criado devido a pendências."), std::string::npos);
  EXPECT_TRUE(fs::is_empty(out.path));
  EXPECT_EQ(ruralTables(o.data.path), tables);
}

TEST(LcdprBatch, AFileWithABadCpfChangesNothing) {
  Office o;
  ASSERT_EQ(o.with({"load", o.file("in.json", ruralReturn())}, true).status, 0);
  Folder out;
  ASSERT_EQ(o.with({"lcdpr", "52998224725", "--out", out.path.string()}).status, 0);
  std::string text = slurp(out.path / "LCDPR22-52998224725.txt");
  // The same file under a CPF whose check digits are wrong, and a file cut short.
  std::ofstream(out.path / "short.txt") << text.substr(0, text.find("Q100"));
  text.replace(text.find("52998224725"), 11, "52998224700");
  std::ofstream(out.path / "bad.txt") << text;
  Folder other;
  Outcome bad = o.with({"lcdpr-import", (out.path / "bad.txt").string(), "--create"}, false, &other);
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "ERRO " + (out.path / "bad.txt").string() + " Linha 1: CPF 52998224700 inválido\n");
  EXPECT_EQ(ruralTables(other.path), "");
  // Over a registered return, a file cut short leaves every table as it was.
  const std::string tables = ruralTables(o.data.path);
  Outcome cut = o.with({"lcdpr-import", (out.path / "short.txt").string()});
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.out.find("Falta o registro 9999 no fim do arquivo"), std::string::npos) << cut.out;
  EXPECT_EQ(ruralTables(o.data.path), tables);
}

}  // namespace
