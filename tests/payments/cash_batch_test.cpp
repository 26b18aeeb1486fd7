// Account entries and the cash book as an office's script runs them on a folder loaded with
// tx2022 load: entries added and transferred (the tables read back by an independent reader),
// the book as a print file and a PDF, and a transfer that meets a table another process holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "forked_child.h"
#include "recording_operator.h"
#include "run_program.h"
#include "tx/payments/account_entries_tables.h"
#include "tx/store/catalogue.h"
#include "tx/store/operator.h"
#include "tx/store/table.h"

namespace tx::payments {
namespace {

namespace fs = std::filesystem;
using tx::testing::ProgramRun;
using tx::testing::runProgram;
using tx::testing::TempFolder;

const char* CPF = "52998224725";

struct Office {
  TempFolder program, data;
  ProgramRun run(std::vector<std::string> args, bool mergeStderr = false) const {
    args.insert(args.begin(), TX2022_BINARY);
    args.insert(args.end(), {"--program-dir", program.path.string(), "--data-dir", data.path.string()});
    return runProgram(args, mergeStderr);
  }
  std::string file(const std::string& name, const std::string& text) const {
    const fs::path f = data.path / name;
    std::ofstream(f) << text;
    return f.string();
  }
  void load(const std::string& json) const {
    ProgramRun r = run({"load", file("in.json", json)}, true);
    ASSERT_EQ(r.status, 0) << r.out;
  }
};

// A doctor keeping his cash book (CAL_AUTO 3): receipts and expenses of January and March, a
// company that paid him 1,000.00, a dependant.
const char* RETURN_JSON =
    R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{)"
    R"("IMP09":[{"NOMECONTR":"JOSE DA SILVA","TIPOEND":"RUA","ENDERECO":"DAS FLORES","NUMERO":"10",)"
    R"("CEP":"01001-000","MUNICIPIO":"SAO PAULO","UF":"SP","DDDTEL":"11","TELEFO":"912345678"}],)"
    R"("IMP01":[{"CAL_AUTO":3}],)"
    R"("IMP03":[{"NOMEDEPEN":"FILHO","CODIDEPEN":21,"CPFDEPEN":"11144477735","NRODEPEN":1}],)"
    R"("IMP02":[{"I1_1":"J","I1_2":"HOSPITAL SA","I1_3":"11.222.333/0001-81","I1_4":1000.00},)"
    R"({"I1_1":"F","I1_2":"Consulta A","I1_11":"S","I1_4":1000.00,"DT_LC":"2021-01-05"},)"
    R"({"I1_1":"L","I1_2":"Material","I1_11":"S","I1_4":200.00,"DT_LC":"2021-01-20"},)"
    R"({"I1_1":"F","I1_2":"Consulta B","I1_11":"S","I1_4":300.00,"DT_LC":"2021-03-02"},)"
    R"({"I1_1":"L","I1_2":"Aluguel","I1_11":"S","I1_4":450.00,"DT_LC":"2021-03-09"}]}})";

const char* ENTRIES_JSON =
    R"([{"CDCONTA":"1004","DESCONTA":"HOSPITAL SA","NROCGCCPF":"11222333000181","VALODESP":"85000.10"},)"
    R"({"CDCONTA":"1005","DESCONTA":"HOSPITAL SA","NROCGCCPF":"11.222.333/0001-81","VALODESP":9000},)"
    R"({"CDCONTA":"6010","DESCONTA":"DR JOAO","NROCGCCPF":"52998224725","VALODESP":250.5,"CPFDEPEN":"11144477735"}])";

std::vector<nlohmann::json> lines(const std::string& out) {
  std::vector<nlohmann::json> v;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] == '{') v.push_back(nlohmann::json::parse(l));
  return v;
}

// Rows of a table of the data folder as dbfread reads them: [{field: text}], deleted rows left out.
nlohmann::json readBack(const Office& o, const std::string& table, const std::vector<std::string>& fields) {
  static const char* script = R"(
import json, os, sys
from dbfread import DBF
folder, table, fields = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
name = [n for n in os.listdir(folder) if n.upper() == table + '.DBF'][0]
rows = []
for r in DBF(os.path.join(folder, name), encoding='cp850'):
    rows.append({f: str(r[f]).strip() for f in fields})
print(json.dumps(rows))
)";
  ProgramRun r = runProgram({"/usr/bin/python3", "-c", script, o.data.path.string(), table, nlohmann::json(fields).dump()});
  auto j = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_EQ(r.status, 0) << r.out;
  return r.status == 0 && !j.is_discarded() ? j : nlohmann::json::array();
}

TEST(CashBatch, EntriesAddedAndTransferredOnceAsAnIndependentReaderSeesThem) {
  Office o;
  o.load(RETURN_JSON);
  ProgramRun added = o.run({"entries", CPF, "--add", o.file("e.json", ENTRIES_JSON)});
  ASSERT_EQ(added.status, 0) << added.out;
  EXPECT_EQ(lines(added.out).size(), 3u);

  // One refused entry adds none of the file.
  ProgramRun refused = o.run({"entries", CPF, "--add",
                              o.file("bad.json", R"([{"CDCONTA":"1004","DESCONTA":"X","NROCGCCPF":"11222333000181","VALODESP":1},)"
                                                 R"({"CDCONTA":"2001","DESCONTA":"X","VALODESP":1,"MESINI":3,"MESFIM":13}])")});
  EXPECT_EQ(refused.status, 1);
  auto r = lines(refused.out);
  ASSERT_EQ(r.size(), 2u) << refused.out;
  EXPECT_EQ(r[0]["ok"], true);
  EXPECT_EQ(r[1]["ok"], false);
  EXPECT_EQ(r[1]["field"], "MESFIM");
  EXPECT_EQ(lines(o.run({"entries", CPF}).out).size(), 3u);

  ProgramRun t = o.run({"entries", CPF, "--transfer"});
  ASSERT_EQ(t.status, 0) << t.out;
  auto done = lines(t.out);
  ASSERT_EQ(done.size(), 4u) << t.out;
  EXPECT_EQ(done.back()["done"], "Feitos   3 lancamentos");

  auto entries = readBack(o, "IMP1322", {"CPF", "CDCONTA", "NROITEM", "LANCADO", "NROCGCCPF"});
  ASSERT_EQ(entries.size(), 3u) << entries.dump();
  for (const auto& e : entries) EXPECT_EQ(e["LANCADO"], "True") << e.dump();
  EXPECT_EQ(entries[2]["NROITEM"], "3");
  EXPECT_EQ(entries[0]["NROCGCCPF"], "11.222.333/0001-81");
  const std::vector<std::string> incomeFields{"I1_1", "I1_2", "I1_3", "I1_4", "I1_5"};
  auto income = readBack(o, "IMP0222", incomeFields);
  ASSERT_EQ(income.size(), 5u) << income.dump();  // the hospital's row replaced, none added
  nlohmann::json hospital;
  for (const auto& row : income)
    if (row["I1_1"] == "J") hospital = row;
  EXPECT_EQ(hospital["I1_4"], "85000.1");
  EXPECT_EQ(hospital["I1_5"], "9000.0");
  auto payments = readBack(o, "IMP0622", {"I6_1", "I6_2", "I6_3", "I6_4", "I6_6"});
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0]["I6_2"], "529.982.247-25");
  EXPECT_EQ(payments[0]["I6_3"], "10");
  EXPECT_EQ(payments[0]["I6_4"], "250.5");
  EXPECT_EQ(payments[0]["I6_6"], "1");

  // A second transfer adds nothing.
  ProgramRun again = o.run({"entries", CPF, "--transfer"});
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(lines(again.out).back()["done"], "Feito   0 lancamento");
  EXPECT_EQ(readBack(o, "IMP0222", incomeFields), income);
  EXPECT_EQ(readBack(o, "IMP0622", {"I6_1", "I6_2", "I6_3", "I6_4", "I6_6"}), payments);
}

TEST(CashBatch, TheBookAsPrintFileAndPdfWithItsTermsOrOneMonthWithout) {
  Office o;
  o.load(RETURN_JSON);
  const std::string txt = (o.data.path / "livro.txt").string(), pdf = (o.data.path / "livro.pdf").string();
  ProgramRun r = o.run({"cashbook", CPF, "--txt", txt, "--pdf", pdf});
  ASSERT_EQ(r.status, 0) << r.out;
  auto v = lines(r.out);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]["pages"], 3);
  std::ifstream in(txt, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(bytes.find("T E R M O   D E   A B E R T U R A"), std::string::npos);
  EXPECT_NE(bytes.find("T E R M O   D E   E N C E R R A M E N T O"), std::string::npos);
  EXPECT_NE(bytes.find("Deficit do Mes"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n"), std::string::npos);
  std::ifstream p(pdf, std::ios::binary);
  std::string head(4, '\0');
  p.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");

  ProgramRun march = o.run({"cashbook", CPF, "--months", "3", "--carry", "--txt", txt});
  ASSERT_EQ(march.status, 0) << march.out;
  EXPECT_EQ(lines(march.out)[0]["pages"], 1);
  std::ifstream in2(txt, std::ios::binary);
  std::string one((std::istreambuf_iterator<char>(in2)), {});
  EXPECT_EQ(one.find("T E R M O"), std::string::npos);
  EXPECT_NE(one.find("Ref. Mar/2021 Pag. 001"), std::string::npos);
  EXPECT_NE(one.find("Saldo Anterior"), std::string::npos);

  // The print job's page 10 (report type 10) is the same book for the whole year.
  ProgramRun printed = o.run({"print", CPF, "--what", "10", "--txt", txt});
  ASSERT_EQ(printed.status, 0) << printed.out;
  EXPECT_EQ(lines(printed.out)[0]["pages"], 3);
  std::ifstream in3(txt, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in3)), {}), bytes);

  // A return that keeps no cash book, a month without entries: nothing to print.
  ProgramRun empty = o.run({"cashbook", CPF, "--months", "7", "--txt", txt}, true);
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.out.find("Nada para imprimir!!"), std::string::npos) << empty.out;
  EXPECT_EQ(o.run({"cashbook", CPF, "--months", "13", "--txt", txt}).status, 1);
  EXPECT_EQ(o.run({"cashbook", CPF, "--rural", "--txt", txt}).status, 1);
}

// The rural book in batch: --summary adds the activity's months on a page after the book.
TEST(CashBatch, TheRuralBookTakesItsMonthlySummaryWhenAsked) {
  Office o;
  o.load(R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{)"
         R"("IMP09":[{"NOMECONTR":"JOSE DA SILVA","TEMRURAL":"S"}],)"
         R"("IMP15":[{"TIPO_LANCA":3,"ATV_BRASIL":"S","I3_03OR":1000.00,"I3_03OD":250.00,"I4R_01":1000.00,"I4R_02":250.00}],)"
         R"("IMP19":[{"DT_LC":"2021-03-04","DESCR":"Venda de milho","VALOR":1000.00}]}})");
  const std::string txt = (o.data.path / "rural.txt").string();
  for (bool summary : {false, true}) {
    std::vector<std::string> args{"cashbook", CPF, "--rural", "--txt", txt};
    if (summary) args.push_back("--summary");
    ProgramRun r = o.run(args, true);
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(txt, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.find("RECEITA BRUTA MENSAL") != std::string::npos, summary) << summary;
  }
}

// Another terminal keeps the income table open while the transfer saves: the save cannot take
// it, the operator ends the wait, and every entry stays pending with nothing written; once the
// table is free the same entries go through.
TEST(CashBatch, ATransferThatCannotTakeATableLeavesEveryEntryPending) {
  Office o;
  o.load(RETURN_JSON);
  ASSERT_EQ(o.run({"entries", CPF, "--add", o.file("e.json", ENTRIES_JSON)}).status, 0);

  StoreContext& ctx = storeContext();
  const StoreContext saved = ctx;
  ctx.ARQDEF = ctx.LOCTRAB = o.program.path.string() + "/";
  ctx.LOCARQ = o.data.path.string() + "/";
  ctx.NUSU = "05";
  RecordingOperator rec;
  rec.realPause = false;
  rec.escAfterPolls = 2;
  setOperator(&rec);
  std::string why;
  auto chart = readChart(&why);
  ASSERT_TRUE(chart) << why;

  const std::string income = catalogueEntry(2)->path();
  {
    tx::testing::Child other([&](tx::testing::Child& c) {
      Status s;
      auto t = Table::open(income, OpenMode::Shared, &s);
      c.say(bool(t));
      c.receive();
    });
    ASSERT_EQ(other.receive(), 'y');
    SavedTransfer t = transferAndSave(CPF, *chart);
    EXPECT_FALSE(t.error.empty());
    EXPECT_TRUE(t.report.transferred.empty());
    EXPECT_EQ(t.report.pending.size(), 3u);
    for (const auto& p : t.report.pending) EXPECT_EQ(p.message, t.error);
    other.send('.');
    other.wait();
  }
  for (const auto& e : readBack(o, "IMP1322", {"LANCADO"})) EXPECT_EQ(e["LANCADO"], "False");
  for (const auto& row : readBack(o, "IMP0222", {"I1_1", "I1_4"})) {
    if (row["I1_1"] == "J") { EXPECT_EQ(row["I1_4"], "1000.0"); }
  }

  SavedTransfer t = transferAndSave(CPF, *chart);
  EXPECT_TRUE(t.error.empty()) << t.error;
  EXPECT_EQ(t.report.transferred.size(), 3u);
  for (const auto& e : readBack(o, "IMP1322", {"LANCADO"})) EXPECT_EQ(e["LANCADO"], "True");
  setOperator(nullptr);
  workAreas().closeAll();
  ctx = saved;
}

}  // namespace
}  // namespace tx::payments
