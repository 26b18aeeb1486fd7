// The rural records of the official program's declaration files: files written by the test-only
// writer (write_rural_declaration.py, from the record positions) imported by the real program,
// the tables read back by the program's dump and by dbfread.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using Folder = tx::testing::TempFolder;
using Outcome = tx::testing::ProgramRun;
using nlohmann::json;

const std::string kCpf = "52998224725";

std::string v(const json& j) {
  if (j.is_null()) return "";
  return j.is_string() ? j.get<std::string>() : j.dump();
}
// A field of a dumped record ("" when the dump leaves it out as blank).
std::string f(const json& r, const char* field) { return r.contains(field) ? v(r[field]) : ""; }
// The record of `rows` whose `field` is `value` (the tables come back in their index order).
const json& by(const json& rows, const char* field, const std::string& value) {
  static const json none = json::object();
  for (const json& r : rows)
    if (f(r, field) == value) return r;
  ADD_FAILURE() << "no record with " << field << " = " << value;
  return none;
}

struct Office {
  Folder program{"tx-prog"}, data{"tx-data"}, files{"tx-irpf"};
  Outcome run(std::vector<std::string> args) const {
    args.insert(args.begin(), TX2022_BINARY);
    args.insert(args.end(), {"--program-dir", program.path.string(), "--data-dir", data.path.string()});
    return tx::testing::runProgram(args);
  }
  std::string declaration(const std::string& scenario) const {
    Outcome r = tx::testing::runProgram(
        {"python3", TX_RURAL_DECLARATION_WRITER, (files.path / scenario).string(), scenario});
    EXPECT_EQ(r.status, 0) << r.out;
    std::string path = r.out;
    while (!path.empty() && path.back() == '\n') path.pop_back();
    return path;
  }
  json tables() const {
    Outcome r = run({"dump", kCpf});
    EXPECT_EQ(r.status, 0) << r.out;
    return json::parse(r.out)["tables"];
  }
};

// Selected fields of the taxpayer's records in the folder's tables, read by dbfread.
std::string dbfRows(const fs::path& folder) {
  static const char* script = R"(
import os, sys
from dbfread import DBF
keep = {'IMP09': ['TEMRURAL', 'ATV_BRASIL', 'ZEB_EXTER'],
        'IMP16': ['ATV_BRASIL', 'I2R_00', 'I2R_01', 'I2R_02', 'I2R_04', 'CPF_NOME', 'VALUSE', 'OPC20US'],
        'IMP18': ['ATV_BRASIL', 'I9R_0', 'ITEM', 'I9R_2', 'I9R_3']}
for name in sorted(os.listdir(sys.argv[1])):
    up = name.upper()
    if not up.endswith('.DBF') or up[:5] not in keep:
        continue
    for r in DBF(os.path.join(sys.argv[1], name), encoding='cp850'):
        if r['CPF'].strip() == '52998224725':
            print(up[:5], '|'.join(str(r[f]).strip() for f in keep[up[:5]]))
)";
  const std::string cmd =
      "/usr/bin/python3 -c \"$(cat <<'PY'\n" + std::string(script) + "\nPY\n)\" " + folder.string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(RuralImport, ACurrentReturnFillsTheRuralTablesAndFeedsTheResult) {
  Office o;
  Outcome r = o.run({"import", "--create", o.declaration("current")});
  ASSERT_EQ(r.status, 0) << r.out;
  const json t = o.tables();
  const json& reg = t["IMP09"][0];
  EXPECT_EQ(f(reg, "TEMRURAL"), "S");
  EXPECT_EQ(f(reg, "ZEB_EXTER"), "S");  // a property abroad

  // Properties in file order, with the file's codes; partners of the second one in file order
  // (an empty document is a foreigner's); a partner of a property the file lacks is left out.
  ASSERT_EQ(t["IMP16"].size(), 3u);
  const json& first = by(t["IMP16"], "I2R_01", "SÍTIO BOA VISTA");
  EXPECT_EQ(f(first, "I2R_00"), "7");
  EXPECT_EQ(f(first, "I2R_03"), "11112222");
  EXPECT_EQ(f(first, "I2R_06"), "ESTRADA DO CAFÉ KM 5");
  EXPECT_EQ(f(first, "I2R_02"), "125.5");
  EXPECT_EQ(f(first, "I2R_04"), "100.0");
  EXPECT_EQ(f(first, "CPF_NOME"), "");
  const json& second = by(t["IMP16"], "I2R_01", "FAZENDA RIO");
  EXPECT_EQ(f(second, "I2R_00"), "9");
  EXPECT_EQ(f(second, "I2R_05"), "2");
  EXPECT_EQ(f(second, "I2R_07"), "2");
  EXPECT_EQ(f(second, "CPF_NOME"), "111.444.777-35,PEDRO PARCEIRO,000.000.000-00,ESTRANGEIRO UNICO,");
  // The result abroad lands in the property abroad: 3000.00 reais for 600.00 dollars is a rate
  // of 5.00; 20 % of the 5000.00 receipts is 200.00 dollars.
  const json& abroad = by(t["IMP16"], "I2R_01", "RANCHO DEL SUR");
  EXPECT_EQ(f(abroad, "ATV_BRASIL"), "N");
  EXPECT_EQ(f(abroad, "CODPAIS"), "063");
  EXPECT_EQ(f(abroad, "RECEXT"), "5000.0");
  EXPECT_EQ(f(abroad, "DESEXT"), "2000.0");
  EXPECT_EQ(f(abroad, "RESUS"), "600.0");
  EXPECT_EQ(f(abroad, "VALUSE"), "5.0");
  EXPECT_EQ(f(abroad, "OPC20US"), "200.0");

  // The activity of Brazil: monthly totals, losses, advances, option and herd.
  const json* brazil = nullptr;
  for (const json& a : t["IMP15"])
    if (f(a, "ATV_BRASIL") == "S") brazil = &a;
  ASSERT_NE(brazil, nullptr);
  EXPECT_EQ(f(*brazil, "I3_03OR"), "1500.0");
  EXPECT_EQ(f(*brazil, "I3_03OD"), "320.55");
  EXPECT_EQ(f(*brazil, "I3_11OD"), "100.0");
  EXPECT_EQ(f(*brazil, "SO_TOTAL"), "true");
  EXPECT_EQ(f(*brazil, "I4R_04"), "1200.0");
  EXPECT_EQ(f(*brazil, "I5_09"), "500.0");
  EXPECT_EQ(f(*brazil, "I5_10"), "200.0");
  EXPECT_EQ(f(*brazil, "OPT_20"), "S");
  for (auto [field, want] : {std::pair{"I7_1B", "10"}, {"I7_2B", "5"}, {"I7_3B", "3"}, {"I7_4B", "2"},
                             {"I7_5B", "6"}, {"I7_1V1", "4"}, {"I7_3V1", "1"}})
    EXPECT_EQ(f(*brazil, field), want) << field;
  EXPECT_EQ(f(*brazil, "I7_V1"), "OUTROS");

  // Assets and debts numbered in file order.
  ASSERT_EQ(t["IMP17"].size(), 2u);
  const json& tractor = by(t["IMP17"], "I8R_1", "TRATOR");
  EXPECT_EQ(f(tractor, "I8R_0") + "/" + f(tractor, "ITEM"), "10/1");
  EXPECT_EQ(f(tractor, "I8R_3"), "105");
  EXPECT_EQ(f(tractor, "CODIGO"), "1");
  EXPECT_EQ(f(tractor, "I8R_2"), "80000.0");
  EXPECT_EQ(f(tractor, "I8R_5"), "75000.0");
  const json& land = by(t["IMP17"], "I8R_1", "TERRA NA ARGENTINA");
  EXPECT_EQ(f(land, "I8R_0") + "/" + f(land, "ITEM"), "20/2");
  EXPECT_EQ(f(land, "ATV_BRASIL"), "N");
  ASSERT_EQ(t["IMP18"].size(), 2u);
  const json& loan = by(t["IMP18"], "I9R_1", "FINANCIAMENTO DO TRATOR");
  EXPECT_EQ(f(loan, "I9R_0") + "/" + f(loan, "ITEM"), "10/1");
  EXPECT_EQ(f(loan, "I9R_4"), "12000.0");
  EXPECT_EQ(f(by(t["IMP18"], "I9R_1", "EMPRESTIMO QUITADO"), "I9R_0"), "20");

  // The computation takes the imported activity: 20 % of the 1500.00 gross revenue.
  Outcome c = o.run({"calc", kCpf});
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(v(json::parse(c.out)["I13_07"]), "300.0");

  // The tables on disk, read by dbfread.
  EXPECT_EQ(dbfRows(o.data.path),
            "IMP09 S|S|S\n"
            "IMP16 S|7|SÍTIO BOA VISTA|125.5|100.0||0.0|0.0\n"
            "IMP16 S|9|FAZENDA RIO|300.0|50.0|111.444.777-35,PEDRO PARCEIRO,000.000.000-00,ESTRANGEIRO UNICO,|0.0|0.0\n"
            "IMP16 N|3|RANCHO DEL SUR|80.0|100.0||5.0|200.0\n"
            "IMP18 S|10|1|40000.0|30000.0\n"
            "IMP18 S|20|2|5000.0|0.0\n");
}

TEST(RuralImport, LastYearsReturnNumbersPropertiesPerActivityAndCarriesBalances) {
  Office o;
  Outcome r = o.run({"import", "--create", o.declaration("previous")});
  ASSERT_EQ(r.status, 0) << r.out;
  const json t = o.tables();
  EXPECT_EQ(f(t["IMP09"][0], "ZEB_EXTER"), "S");
  ASSERT_EQ(t["IMP16"].size(), 3u);
  // Codes numbered from 1 for each activity; the register number from its own place.
  EXPECT_EQ(f(by(t["IMP16"], "I2R_01", "SÍTIO BOA VISTA"), "I2R_00"), "1");
  EXPECT_EQ(f(by(t["IMP16"], "I2R_01", "FAZENDA RIO"), "I2R_00"), "2");
  EXPECT_EQ(f(by(t["IMP16"], "I2R_01", "RANCHO DEL SUR"), "I2R_00"), "1");
  EXPECT_EQ(f(by(t["IMP16"], "I2R_01", "FAZENDA RIO"), "I2R_03"), "33334444");
  const json* brazil = nullptr;
  for (const json& a : t["IMP15"])
    if (f(a, "ATV_BRASIL") == "S") brazil = &a;
  ASSERT_NE(brazil, nullptr);
  // No monthly totals from last year; its loss to carry and its advance; the herd left at the
  // end of last year (10 + 5 + 3 - 2 - 6) is the initial stock.
  EXPECT_EQ(f(*brazil, "I3_03OR"), "");
  EXPECT_EQ(f(*brazil, "I4R_04"), "900.0");
  EXPECT_EQ(f(*brazil, "I5_09"), "");
  EXPECT_EQ(f(*brazil, "I5_10"), "500.0");
  EXPECT_EQ(f(*brazil, "I7_1B"), "10");
  EXPECT_EQ(f(*brazil, "I7_2B") + f(*brazil, "I7_5B"), "");
  EXPECT_EQ(f(*brazil, "I7_1V1"), "5");
  // Values at the end of last year become the values at the end of the year before; a debt
  // settled last year is not carried.
  EXPECT_EQ(f(by(t["IMP17"], "I8R_1", "TRATOR"), "I8R_2"), "75000.0");
  EXPECT_EQ(f(by(t["IMP17"], "I8R_1", "TRATOR"), "I8R_5"), "");
  ASSERT_EQ(t["IMP18"].size(), 1u);
  EXPECT_EQ(f(t["IMP18"][0], "I9R_2"), "30000.0");
  EXPECT_EQ(f(t["IMP18"][0], "I9R_3"), "");
}

TEST(RuralImport, AResultAbroadOfZeroDollarsGivesNoRateAndKeepsItsFigures) {
  Office o;
  Outcome r = o.run({"import", "--create", o.declaration("zero-dollar")});
  ASSERT_EQ(r.status, 0) << r.out;
  const json t = o.tables();
  ASSERT_EQ(t["IMP16"].size(), 2u);
  const json& abroad = by(t["IMP16"], "ATV_BRASIL", "N");
  EXPECT_EQ(f(abroad, "CODPAIS"), "063");
  EXPECT_EQ(f(abroad, "RECEXT"), "5000.0");
  EXPECT_EQ(f(abroad, "VALUSE") + f(abroad, "OPC20US") + f(abroad, "OPC20RS"), "");
  EXPECT_EQ(f(t["IMP09"][0], "ZEB_EXTER"), "S");
}

TEST(RuralImport, TheRuralActivityAloneLeavesTheRestOfTheReturn) {
  Office o;
  const fs::path in = o.files.path / "in.json";
  std::ofstream(in) << R"({"format":"tx2022-return/1","CPF":")" << kCpf
                    << R"(","tables":{"IMP09":[{"NOMECONTR":"ANA LAVRADORA"}],)"
                       R"("IMP02":[{"I1_1":"J","I1_2":"EMPRESA","I1_4":"1000.00"}]}})";
  ASSERT_EQ(o.run({"load", in.string()}).status, 0);

  Outcome none = o.run({"import", "--rural", o.declaration("none")});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("Esse contribuinte não tem Atividade Rural"), std::string::npos) << none.out;

  Outcome r = o.run({"import", "--rural", o.declaration("current")});
  ASSERT_EQ(r.status, 0) << r.out;
  const json t = o.tables();
  EXPECT_EQ(f(t["IMP09"][0], "NOMECONTR"), "ANA LAVRADORA");
  EXPECT_EQ(f(t["IMP09"][0], "TEMRURAL"), "S");
  ASSERT_EQ(t["IMP02"].size(), 1u);
  EXPECT_EQ(f(t["IMP02"][0], "I1_4"), "1000.0");
  EXPECT_EQ(t["IMP16"].size(), 3u);
  EXPECT_EQ(t["IMP18"].size(), 2u);
}

}  // namespace
