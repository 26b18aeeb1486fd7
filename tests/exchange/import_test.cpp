// Import of the official program's files: declaration files written by the test-only writer
// (write_declaration.py, from the record positions of the file format) read back by the
// program, receipts and their notes, the transmitted-returns folder, and files that must be
// refused without a byte of the tables changing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "run_program.h"
#include "tx/exchange/import_return.h"
#include "tx/exchange/official_files.h"

namespace tx::exchange::test {
namespace {

namespace fs = std::filesystem;
using Folder = tx::testing::TempFolder;
using Outcome = tx::testing::ProgramRun;

const std::string kCpf = "52998224725";

// A value of the dump or of calc as text: strings as they are, numbers as the JSON parser
// gives them back ("1438.5", "100000.0").
std::string v(const nlohmann::json& j) {
  if (j.is_null()) return "";
  return j.is_string() ? j.get<std::string>() : j.dump();
}

std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test-only writer: writes the scenario's files into `dir` and gives the declaration's path.
fs::path writeDeclaration(const fs::path& dir, const std::string& scenario, std::vector<std::string> extra = {}) {
  std::vector<std::string> argv{"python3", TX_DECLARATION_WRITER, dir.string(), scenario};
  argv.insert(argv.end(), extra.begin(), extra.end());
  Outcome r = tx::testing::runProgram(argv);
  EXPECT_EQ(r.status, 0) << r.out;
  std::string path = r.out;
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().string()] = bytes(e.path());
  return out;
}

// The records of one table of a data folder as dbfread reads them (the taxpayer's, in file
// order): one line per record, the fields asked for joined by "|".
std::vector<std::string> dbfRows(const fs::path& folder, const std::string& table,
                                 const std::vector<std::string>& fields) {
  static const char* script = R"(
import os, sys
from dbfread import DBF
folder, table, fields = sys.argv[1], sys.argv[2], sys.argv[3:]
for name in sorted(os.listdir(folder)):
    if name.upper() == table + '22.DBF':
        for r in DBF(os.path.join(folder, name), encoding='cp850'):
            if r['CPF'].strip() == '52998224725':
                print('|'.join('' if r[f] is None else str(r[f]).strip() for f in fields))
)";
  std::vector<std::string> argv{"/usr/bin/python3", "-c", script, folder.string(), table};
  argv.insert(argv.end(), fields.begin(), fields.end());
  Outcome r = tx::testing::runProgram(argv);
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> rows;
  std::string line;
  for (char c : r.out) {
    if (c != '\n') {
      line += c;
      continue;
    }
    rows.push_back(line);
    line.clear();
  }
  return rows;
}

struct Office {
  Folder program{"tx-prog"}, data{"tx-data"}, files{"tx-irpf"};
  Outcome run(std::vector<std::string> args, bool merge = false) const {
    args.insert(args.begin(), TX2022_BINARY);
    args.insert(args.end(), {"--program-dir", program.path.string(), "--data-dir", data.path.string()});
    return tx::testing::runProgram(args, merge);
  }
  nlohmann::json dump(const std::string& cpf = kCpf) const {
    Outcome r = run({"dump", cpf});
    EXPECT_EQ(r.status, 0) << r.out;
    return nlohmann::json::parse(r.out);
  }
  Outcome load(const std::string& json) const {
    const fs::path f = files.path / "in.json";
    std::ofstream(f) << json;
    return run({"load", f.string()});
  }
};

// ---------------------------------------------------------------------------------------------
// Pure reading.

TEST(ReceiptNumber, TenDigitsTakeTheirTwoCheckDigits) {
  // 1234567890: weights 11..2 give 255, 11 - 255 % 11 = 9; then 12345678909 gives 318 -> 1.
  EXPECT_EQ(fullReceipt("1234567890"), "123456789091");
  EXPECT_EQ(fullReceipt("          "), "");
  EXPECT_EQ(fullReceipt("0000000000"), "");
}

TEST(ReceiptFileNotes, FinesPendingYearsDebtAndAMessageInPiecesOf75) {
  const std::string message = std::string(75, 'A') + std::string(75, 'B') + std::string(10, 'C');
  std::string nc = "NC001" + std::string(124, ' ') + "20220601" + "02" + "00000000123456";
  std::string text = "HC" + kCpf + "\r\nRC" + std::string(14, ' ') + "28042022\r\n" + nc + "\r\n" +
                     "VC" + std::string("10000") + "001" + "1" + "15052022" + "0\r\nMC" + message + std::string(14, 'X') + "\r\nTC\r\nMCdepois do fim" +
                     std::string(14, 'X') + "\r\n";
  ReceiptFile r = readReceiptFile(text, "x.REC");
  ASSERT_TRUE(r.ok()) << r.problem().message();
  EXPECT_EQ(r.cpf, kCpf);
  EXPECT_EQ(r.delivered.shown(), "28/04/2022");
  EXPECT_EQ(r.rectifications, 1);
  std::vector<std::string> notes = receiptNotes(r, 2022);
  std::vector<std::string> expected = {
      "Existe multa de R$ 1.234,56 datado de 01/06/2022 com 2 meses de atraso",
      "Existe pendencia na declaracao de       2021",
      "Existe Debito pendente na Receita Federal em 15/05/2022",
      std::string(75, 'A'), std::string(75, 'B'), std::string(10, 'C')};
  EXPECT_EQ(notes, expected);
  EXPECT_EQ(receiptNotes(r, 2022, true)[2], "Existe debito Pendente em 15/05/2022");
}

TEST(DeclarationLines, LfCrLfAndNulEndLinesAndWindowsTextIsKept) {
  // "Ã" in the Windows code page is one byte; in UTF-8 two: both are one character.
  EXPECT_EQ(officialLines(std::string_view("AB\r\nC\xC3O\nD\0E", 11)).size(), 4u);
  EXPECT_EQ(officialLines(std::string("J\xC3O\n")), officialLines(std::string("J\xC3\x83O\n")));
  FixedLine l(officialLines(std::string("16J\xC3O"))[0], 2, nullptr);
  EXPECT_EQ(l.text(3, 5), "JÃO");
}

// A file cut or spoiled in several ways: each gives its message with the file and line, and the
// reader never reads past a line's end.
TEST(DeclarationProblems, ShortAndGarbledLinesAreNamedWithFileAndLine) {
  Folder dir("tx-dec");
  const fs::path dec = writeDeclaration(dir.path, "full");
  const std::string good = bytes(dec);
  auto lines = officialLines(good);
  auto join = [](const std::vector<std::string>& ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\n";
    return s;
  };
  struct Case {
    const char* what;
    std::function<std::string()> make;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"asset line cut", [&] { auto ls = lines; ls[8].resize(600); return join(ls); }, "linha 9: registro 27 incompleto"},
      {"end record missing", [&] { auto ls = lines; ls.pop_back(); return join(ls); }, "falta o registro final T9"},
      {"letters in an amount", [&] { auto ls = lines; ls[2].replace(2 + 85, 3, "1A2"); return join(ls); },
       "linha 3: registro 21: valor não numérico nas posições 86-98"},
      {"identification missing", [&] { auto ls = lines; ls.erase(ls.begin() + 1); return join(ls); },
       "linha 2: Leiaute diferente do esperado"},
      {"file cut in the header", [&] { return good.substr(0, 300); }, "linha 1: registro IR incompleto"},
      {"number wider than its field", [&] { auto ls = lines; ls[8].replace(2 + 889, 5, "99999"); return join(ls); },
       "linha 9: registro 27: "},
      {"bad date", [&] { auto ls = lines; ls[2].replace(2 + 137, 8, "31132021"); return join(ls); },
       "linha 3: registro 21: data inválida nas posições 138-145"},
  };
  for (const auto& c : cases) {
    DeclarationFile f = readDeclarationFile(c.make(), "X.DEC");
    std::optional<FileProblem> problem = f.ok() ? std::nullopt : std::optional(f.problem());
    if (!problem) {
      ImportRequest q;
      q.file = &f;
      q.clock = &tx::clock();
      ImportResult r = buildImportedReturn(q);
      problem = r.problem;
    }
    ASSERT_TRUE(problem) << c.what;
    EXPECT_NE(problem->message().find("X.DEC"), std::string::npos) << c.what << ": " << problem->message();
    EXPECT_NE(problem->message().find(c.expected), std::string::npos) << c.what << ": " << problem->message();
  }
}

TEST(TransmittedFolder, TheYearIsReplacedInTheProgramFolderOnly) {
  std::string why;
  EXPECT_EQ(transmittedFolder("/srv/2020/IRPF2022/APLICACAO/DADOS", 2020, &why), "/srv/2020/IRPF2020/TRANSMITIDAS");
  EXPECT_EQ(transmittedFolder("/srv/2020/IRPF2022/aplicacao/dados", 0, &why), "/srv/2020/IRPF2022/TRANSMITIDAS");
  EXPECT_EQ(transmittedFolder("/srv/2020/IRPF/APLICACAO/DADOS", 2020, &why), "");
  EXPECT_NE(why.find("não existe nenhuma declaração transmitida"), std::string::npos);
  EXPECT_EQ(transmittedFolder("", 0, &why), "");
  EXPECT_EQ(transmittedFolder("/srv/IRPF2022/DADOS", 0, &why), "");
}

// ---------------------------------------------------------------------------------------------
// The program run as an office's script runs it.

TEST(ImportCommand, AWholeReturnWithItsReceiptIsReadAndCalcsToTheFileTotals) {
  Office o;
  const fs::path dec = writeDeclaration(o.files.path, "full", {"--crlf"});
  Outcome r = o.run({"import", "--create", dec.string()});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "OK " + kCpf + "\n");
  nlohmann::json d = o.dump();
  const auto& t = d["tables"];
  const auto& reg = t["IMP09"][0];
  EXPECT_EQ(reg["NOMECONTR"], "JOÃO DA CONCEIÇÃO");
  EXPECT_EQ(reg["NRORECIBO"], "123456789091");
  EXPECT_EQ(reg["USAPADRAO"], "N");
  EXPECT_EQ(reg["DDDTEL"], "19");
  EXPECT_EQ(reg["TELEFO"], "32345678");
  EXPECT_EQ(reg["DENTREGA"], "2022-04-28");
  EXPECT_EQ(v(reg["NRETIF"]), "1");
  EXPECT_EQ(reg["CONTACO"], "       1234567");
  // The income, the people (the one over 22 stays: batch answers "N" to removing him), the
  // payments with the education surplus and the dependant's link, assets and debts.
  ASSERT_EQ(t["IMP02"].size(), 1u);
  EXPECT_EQ(t["IMP02"][0]["I1_3"], "11.222.333/0001-81");
  EXPECT_EQ(v(t["IMP02"][0]["I1_4"]), "100000.0");
  ASSERT_EQ(t["IMP03"].size(), 2u);
  EXPECT_EQ(t["IMP03"][0]["NOMEDEPEN"], "FILHO UM");
  ASSERT_EQ(t["IMP06"].size(), 2u);
  EXPECT_EQ(v(t["IMP06"][0]["I6_5"]), "1438.5");
  EXPECT_EQ(v(t["IMP06"][0]["I6_6"]), "1");
  ASSERT_EQ(t["IMP04"].size(), 4u);
  std::vector<std::string> items;
  for (const auto& a : t["IMP04"]) items.push_back(a.contains("I7_1") ? v(a["I7_1"]) : "0");
  EXPECT_EQ(items, (std::vector<std::string>{"1", "2", "0", "3"}));
  EXPECT_EQ(v(t["IMP05"][0]["I8_7"]), "6000.0");
  // Variable income: line 1 of common operations in January, the carried result as line 15.
  int worksheet = 0;
  for (const auto& g : t["IMP07"]) worksheet += v(g["TIPO_BEM"]) == "4";
  EXPECT_EQ(worksheet, 2);
  // The receipt's notes.
  std::vector<std::string> notes;
  for (const auto& n : t["IMP11"]) notes.push_back(n["OBSERV"]);
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes[1], "Existe pendencia na declaracao de       2021");

  // The recomputation gives the totals the header carries: taxable 100000.00, exempt 50.00 (losses
  // of variable income recovered), exclusively taxed 8684.00 (the 13th salary and the net gain of
  // variable income; write_declaration.py, scenario "full").
  Outcome c = o.run({"calc", kCpf});
  ASSERT_EQ(c.status, 0) << c.out;
  nlohmann::json calc = nlohmann::json::parse(c.out);
  EXPECT_EQ(v(calc["I13_08"]), "100000.0");
  EXPECT_EQ(v(calc["I13_44"]), "50.0");
  EXPECT_EQ(v(calc["I13_45"]), "8684.0");

  // A second import gives the same return, notes not doubled.
  ASSERT_EQ(o.run({"import", dec.string()}).status, 0);
  EXPECT_EQ(o.dump()["tables"]["IMP11"].size(), 6u);
}

TEST(ImportCommand, UnicodeFileAndWindowsFileGiveTheSameReturn) {
  Office windows, unicode;
  ASSERT_EQ(windows.run({"import", "--create", writeDeclaration(windows.files.path, "full").string()}).status, 0);
  ASSERT_EQ(unicode.run({"import", "--create", writeDeclaration(unicode.files.path, "full", {"--utf8"}).string()}).status,
            0);
  // The same return but for the time of the save.
  auto saved = [](nlohmann::json d) {
    d["tables"]["IMP09"][0].erase("HORAFIM");
    return d;
  };
  EXPECT_EQ(saved(windows.dump()), saved(unicode.dump()));
}

TEST(ImportCommand, ARectificationIsPreferredOverTheOriginal) {
  Office o;
  writeDeclaration(o.files.path, "original");
  writeDeclaration(o.files.path, "rectification");
  Outcome r = o.run({"import", "--create", o.files.path.string()});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "OK " + kCpf + "\n");
  Outcome merged = o.run({"import", "--create", o.files.path.string()}, true);
  EXPECT_NE(merged.out.find("ORIGI.DEC: substituída pela retificadora"), std::string::npos) << merged.out;
  EXPECT_EQ(o.dump()["tables"]["IMP09"][0]["RECIBOATU"], "555555555550");
}

TEST(ImportCommand, BadFilesChangeNothing) {
  Office o;
  ASSERT_EQ(o.load(R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{"IMP09":[{"NOMECONTR":"ANTIGA"}]}})")
                .status,
            0);
  const fs::path dec = writeDeclaration(o.files.path, "full");
  const std::string good = bytes(dec);
  const auto before = snapshot(o.data.path);
  struct Case {
    std::string content, expected;
  };
  const std::vector<Case> cases = {{good.substr(0, good.size() - 200), "linha"},
                                   {good.substr(0, good.find("T9")), "T9"},
                                   {std::string(good).replace(good.find("EMPRESA LTDA") + 60, 4, "12X4"), "linha 3"}};
  for (const auto& c : cases) {
    std::ofstream(dec, std::ios::binary | std::ios::trunc) << c.content;
    Outcome r = o.run({"import", dec.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("ERRO " + dec.string() + " ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    EXPECT_EQ(snapshot(o.data.path), before);
  }
  // A return open on another terminal is listed, not imported.
  ASSERT_EQ(o.load(R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{"IMP09":[{"NOMECONTR":"ANTIGA","NUSUAT":"07"}]}})")
                .status,
            0);
  std::ofstream(dec, std::ios::binary | std::ios::trunc) << good;
  const auto open = snapshot(o.data.path);
  Outcome r = o.run({"import", dec.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("em uso no terminal 07"), std::string::npos) << r.out;
  EXPECT_EQ(snapshot(o.data.path), open);
}

TEST(ImportCommand, LastYearsReturnSeedsANewOneAndNeverReplacesAnExistingOne) {
  Office o;
  const fs::path dec = writeDeclaration(o.files.path, "previous");
  Outcome r = o.run({"import", "--create", dec.string()});
  ASSERT_EQ(r.status, 0) << r.out;
  const auto t = o.dump()["tables"];
  EXPECT_EQ(v(t["IMP02"][0]["I1_4"]), "0.01");
  EXPECT_EQ(t["IMP09"][0]["RECIBOANT"], "123456789091");
  // Assets: the zero ones are left, the old code 45 is carried at 0.01, both values the current.
  std::vector<std::pair<std::string, std::string>> values;
  for (const auto& a : t["IMP04"]) values.push_back({v(a["I7_3"]), v(a["I7_4"])});
  EXPECT_EQ(values, (std::vector<std::pair<std::string, std::string>>{
                        {"300000.0", "300000.0"}, {"50000.0", "0.01"}, {"120000.0", "120000.0"}}));
  Outcome again = o.run({"import", dec.string()});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.out.find("não é substituída pela do ano anterior"), std::string::npos) << again.out;
}

// Capital gains ("60" to "75"): each kind of alienation with its parcels, purchasers, months
// and operations, read back from the tables by dbfread.
TEST(ImportCommand, CapitalGainRecordsFillTheGainTables) {
  Office o;
  const fs::path dec = writeDeclaration(o.files.path, "full", {"--gains"});
  Outcome r = o.run({"import", "--create", dec.string()});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> fields = {"BEM_NRO", "TIPO_BEM", "REFIRPF", "ESPC_BEM", "CODNATUR", "NATUOPER",
                                           "DATA_ADQ", "DATA_ALI", "VAL_ALI", "CUS_ATUAL", "BEMBRASIL", "CPFADQ",
                                           "CPFNOME", "MAISDE1", "PER_TRI", "MOV_ACAO", "TIPOPART"};
  const std::vector<std::string> gains = dbfRows(o.data.path, "IMP07", fields);
  const std::vector<std::string> expected = {
      // Nature 13 of the file (a donation in advance of the legitimate share) is read like any
      // other, and the records after it are read too.
      "1|1|001|CASA NA PRAIA|4|Doacao em Adianta.da Legitima|1990-02-10|2021-06-15|500000.0|200000.0|S||"
      "111.444.777-35,COMPRADOR UM,529.982.247-25,O PROPRIO,|S|55.11022|0|0",
      // Nature 0 of a description naming the stock exchange: the taxpayer is the purchaser.
      "2|2|002|ACOES NA BOLSA DE NOVA YORK|14|Alienacao de Acoes em Bolsa|2021-08-20|2021-08-20|30000.0|20000.0|N|"
      "529.982.247-25||N|0.0|0|0",
      "3|3|003|QUOTAS DA EMPRESA|0|Quotas||2021-09-01|90000.0|60000.0|||||33.333333|1200|2",
      "4|5||Dolar (Estados Unidos)|0|||2021-10-10|28000.0|25000.0||11.222.333/0001-81|||0.0|5000|0",
      // The worksheet lines of variable income stay.
      "0|4|||0||||0.0|0.0|||||0.0|0|0", "0|4|||0||||0.0|0.0|||||0.0|0|0"};
  EXPECT_EQ(gains, expected);
  // The abroad data of the movable and the month of the property.
  EXPECT_EQ(dbfRows(o.data.path, "IMP07", {"DOLARVEN", "VALALIUS", "DOLARAQU", "AQUI_BR", "AQUI_US", "CODEXTE"})[1],
            "5.25|6000.0|4.8|2000.0|2000.0|249");
  EXPECT_EQ(dbfRows(o.data.path, "IMP07", {"DIA_REC06", "REC_MES06", "IMP_PAG06", "VEN_PRAZO", "VAL_RECOL"})[0],
            "15|100000.0|4125.0|S|100000.0");
  // Cost parcels of the property; purchases of the quotas closed by the sale of all of them;
  // the currency's initial stock and its sale.
  const std::vector<std::string> operations =
      dbfRows(o.data.path, "IMP08", {"BEM_NRO", "TIPO_OPER", "DATA_CUST", "VALOR_CUST", "MOV_ACAO", "PER_CUST",
                                     "SALDO_ACAO", "LOTE"});
  EXPECT_EQ(operations, (std::vector<std::string>{"1|0|1990-02-10|150000.0|0|75.0|0|",
                                                  "1|0|1995-02-10|50000.0|0|25.0|0|",
                                                  "3|2|2021-09-01|50000.0|1000|0.0|1000|Quotas",
                                                  "3|2|2021-09-01|10000.0|200|0.0|1200|Quotas",
                                                  "4|1|2021-01-01|25000.0|5000|0.0|0|LOTE1",
                                                  "4|3|2021-10-10|28000.0|5000|0.0|0|LOTE1",
                                                  "3|3|2021-09-01|90000.0|1200|0.0|0|"}));
  // After the import: the house's upkeep, 1/120 of its value a month, is the year's
  // non-deductible expense (the flat of group 04 has none).
  EXPECT_EQ(dbfRows(o.data.path, "IMP10", {"CODDESP", "DESCDESP", "VALODESP", "DESCRITEM"}),
            (std::vector<std::string>{"1|Manutenção do imóvel|2500.0|CASA EM CAMPINAS"}));
  EXPECT_EQ(dbfRows(o.data.path, "IMP01", {"DESPNAO"}), (std::vector<std::string>{"30000.0"}));
  // A second import replaces the alienations instead of adding to them.
  ASSERT_EQ(o.run({"import", dec.string()}).status, 0);
  EXPECT_EQ(dbfRows(o.data.path, "IMP07", fields), expected);
  EXPECT_EQ(dbfRows(o.data.path, "IMP08", {"BEM_NRO"}).size(), operations.size());
}

TEST(ImportCommand, LastYearsGainsCarryOnlyWhatIsStillBeingReceived) {
  Office o;
  const fs::path dec = writeDeclaration(o.files.path, "previous", {"--gains"});
  ASSERT_EQ(o.run({"import", "--create", dec.string()}).status, 0);
  // The property sold in 2020 in instalments becomes an earlier year's alienation with what is
  // left to receive (400000 less 20000 received before 2020 and 80000 in 2020); the boat sold at
  // once and its cost parcel are left out.
  EXPECT_EQ(dbfRows(o.data.path, "IMP07", {"BEM_NRO", "TIPO_BEM", "VENDAANT", "VAL_ANTE", "VAL_DIFE", "VAL_RECOL"}),
            (std::vector<std::string>{"1|1|S|400000.0|300000.0|0.0", "0|4||0.0|0.0|0.0"}));
  EXPECT_EQ(dbfRows(o.data.path, "IMP08", {"BEM_NRO", "VALOR_CUST"}), (std::vector<std::string>{"1|100000.0"}));
}

TEST(ImportCommand, AGainRecordOfAnUnknownAlienationChangesNothing) {
  Office o;
  const fs::path dec = writeDeclaration(o.files.path, "full", {"--gains"});
  ASSERT_EQ(o.run({"import", "--create", dec.string()}).status, 0);
  const auto before = snapshot(o.data.path);
  std::string text = bytes(dec);
  const size_t parcel = text.find("\n66");
  text.replace(parcel + 1 + 2 + 31, 3, "009");
  std::ofstream(dec, std::ios::binary | std::ios::trunc) << text;
  Outcome r = o.run({"import", dec.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("registro 66: alienação 009 não encontrada"), std::string::npos) << r.out;
  EXPECT_EQ(snapshot(o.data.path), before);
}

// The carnê-leão program's export file: the monthly amounts through the same writer as a
// declaration's monthly records, the payments for work, the occupation in the register.
TEST(ImportCommand, TheCarneLeaoExportFileFillsTheMonthlyIncome) {
  Office o;
  const fs::path file = writeDeclaration(o.files.path, "carne-leao", {"--crlf"});
  // The taxpayer must be in the folder.
  Outcome missing = o.run({"import", "--carne-leao", file.string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("não foi localizado em nenhum das pastas logo não será  possível gravar o livro caixa"),
            std::string::npos)
      << missing.out;
  ASSERT_EQ(o.load(R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{"IMP09":[{"NOMECONTR":"JOAO"}],)"
                   R"("IMP01":[{"CAL_AUTO":0}],"IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA","I1_4":100}]}})")
                .status,
            0);
  for (int round = 0; round < 2; ++round) {  // a second import replaces what the first gave
    Outcome r = o.run({"import", "--carne-leao", file.string()});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "OK " + kCpf + "\n");
    const std::vector<std::string> income =
        dbfRows(o.data.path, "IMP02", {"I1_1", "I1_2", "I1_4", "DT_LC", "TIPOCR", "I1_3", "I1_40", "I1_41"});
    // The company's income stays; the totals of cash book, INSS and tax, then the rents month
    // by month, then the payments for work.
    std::vector<std::string> expected = {"J|EMPRESA|100.0|||||", "L|Despesas livro caixa|300.0|||||",
                                         "P|INSS|100.0|||||", "I|Receita Federal|50.0|||||"};
    const char* months[] = {"Janeiro", "Fevereiro", "Marco",    "Abril",   "Maio",     "Junho",
                            "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    for (int m = 0; m < 12; ++m)
      expected.push_back(std::string("F|Rendimento de Alugueis em ") + months[m] + "|1000.0|2021-" +
                         (m < 9 ? "0" : "") + std::to_string(m + 1) + "-01|C|||A");
    expected.push_back("F|Trabalho em Abril|2500.0|2021-04-15|C|11144477735||T");
    expected.push_back("F|Trabalho em Julho|1200.0|2021-07-01|C|22255588846|11144477735|T");
    EXPECT_EQ(income, expected);
  }
  EXPECT_EQ(dbfRows(o.data.path, "IMP09", {"CODAT", "CDPRO", "REGPROF"}),
            (std::vector<std::string>{"11|225|CRM 12345"}));
  EXPECT_EQ(dbfRows(o.data.path, "IMP01", {"CAL_AUTO", "SO_REC"}), (std::vector<std::string>{"1|True"}));

  // A thirteenth month or a short line: the file is refused whole.
  const std::string good = bytes(file);
  const auto before = snapshot(o.data.path);
  const size_t second = good.find("\n02");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(good).insert(second + 1, good.substr(second + 1, good.find('\n', second + 1) - second)),
       "mais de doze meses"},
      {good.substr(0, good.rfind("\n03") + 20) + "\r\n", "registro 03 incompleto"}};
  for (const auto& [content, expected] : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    Outcome r = o.run({"import", "--carne-leao", file.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    EXPECT_EQ(snapshot(o.data.path), before);
  }
}

TEST(ReceiptsCommand, ReceiptsOfDeliveredReturnsAndTheYearSummary) {
  Office o;
  const fs::path program = o.files.path / "IRPF2022";
  fs::create_directories(program / "APLICACAO" / "DADOS");
  writeDeclaration(program / "Transmitidas", "full");
  ASSERT_EQ(o.load(R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{"IMP09":[{"NOMECONTR":"JOAO","DENTREGA":"2022-04-28"}],"IMP11":[{"OBSERV":"NOTA"}]}})")
                .status,
            0);
  const std::string rota = (program / "APLICACAO" / "DADOS").string();
  Outcome r = o.run({"receipts", "--rotajava", rota});
  ASSERT_EQ(r.status, 0) << r.out;
  nlohmann::json line = nlohmann::json::parse(r.out);
  EXPECT_EQ(line["NRORECIBO"], "123456789091");
  EXPECT_EQ(line["saved"], true);
  EXPECT_EQ(o.dump()["tables"]["IMP09"][0]["NRORECIBO"], "123456789091");
  EXPECT_EQ(o.dump()["tables"]["IMP11"].size(), 7u);

  Outcome y = o.run({"receipts", "--year", "2022", "--rotajava", rota});
  ASSERT_EQ(y.status, 0) << y.out;
  nlohmann::json s = nlohmann::json::parse(y.out);
  EXPECT_EQ(s["BASECALC"], "80000.00");
  EXPECT_EQ(s["VALIRPF"], "-1500.00");
  EXPECT_EQ(s["TOTRTRIB"], "100000.00");
  EXPECT_EQ(s["ALIQEFET"], "12.35");
  EXPECT_EQ(s["stored"], true);
}

}  // namespace
}  // namespace tx::exchange::test
