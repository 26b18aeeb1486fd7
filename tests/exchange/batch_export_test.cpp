// tx2022 export run as an office's script runs it: worked returns loaded with the batch format,
// exported, the documents read back and compared with the recomputation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "run_program.h"
#include "tx/exchange/control_file.h"
#include "tx/store/decimal.h"
#include "xml_check.h"

namespace tx::exchange::test {
namespace {

namespace fs = std::filesystem;
using Folder = tx::testing::TempFolder;
using Outcome = tx::testing::ProgramRun;

std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The office's folders, the official program's data folder, and tx2022 run on them.
struct Office {
  Folder program{"tx-prog"}, data{"tx-data"}, irpf{"tx-irpf"};
  Outcome run(std::vector<std::string> args, bool withOut = false) const {
    args.insert(args.begin(), TX2022_BINARY);
    if (withOut) args.insert(args.end(), {"--out", irpf.path.string()});
    args.insert(args.end(),
                {"--program-dir", program.path.string(), "--data-dir", data.path.string()});
    return tx::testing::runProgram(args, false);
  }
  Outcome load(const std::string& json) const {
    const fs::path f = data.path / "in.json";
    std::ofstream(f) << json;
    return run({"load", f.string()});
  }
  fs::path doc(const std::string& cpf) const { return irpf.path / cpf / (cpf + "-0000000000.xml"); }
  fs::path conf(const std::string& cpf) const {
    return irpf.path / cpf / (cpf + "-0000000000.conf");
  }
};

// Three worked returns: simplified with a 13th salary; complete with dependants, payments,
// assets and debts; a refund to a bank account with an accented name.
const char* const kReturns = R"([
{"format":"tx2022-return/1","CPF":"12345678909","tables":{
 "IMP09":[{"NOMECONTR":"ANA SIMPLES","DDDTEL":"11","TELEFO":"33334444","MUNICIPIO":"CAMPINAS","UF":"SP"}],
 "IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA LTDA","I1_3":"11222333000181","I1_4":100000.00,"I1_5":10000.00,"I1_6":8000.00,"I1_7":7500.00}]}},
{"format":"tx2022-return/1","CPF":"52998224725","tables":{
 "IMP09":[{"NOMECONTR":"BRUNO COMPLETO","USAPADRAO":"N"}],
 "IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"INDUSTRIA SA","I1_3":"11222333000181","I1_4":120000.00,"I1_5":18000.00,"I1_6":9000.00,"I1_7":10000.00}],
 "IMP03":[{"NRODEPEN":1,"CODIDEPEN":21,"CPFDEPEN":"11144477735","NOMEDEPEN":"FILHO UM"},
          {"NRODEPEN":2,"CODIDEPEN":21,"CPFDEPEN":"52998224725","NOMEDEPEN":"FILHA DOIS"}],
 "IMP06":[{"I6_1":"ESCOLA","I6_2":"11222333000181","I6_3":1,"I6_4":3000.00,"I6_6":1},
          {"I6_1":"HOSPITAL","I6_2":"11222333000181","I6_3":10,"I6_4":2500.00},
          {"I6_1":"PREVIDENCIA","I6_2":"11222333000181","I6_3":36,"I6_4":5000.00},
          {"I6_1":"PARTIDO","I6_2":"11222333000181","I6_3":98,"I6_4":100.00}],
 "IMP04":[{"I7_0":1,"I7_1":1,"I7_2":"APARTAMENTO","I7_3":200000.00,"I7_4":200000.00,"GRPO":"01","CODB":"11"},
          {"I7_0":2,"I7_1":2,"I7_2":"CONTA CORRENTE","I7_3":1000.00,"I7_4":2500.00,"GRPO":"06","CODB":"01","NROBANCO":"104","CONTABAN":"013.0001234-5"}],
 "IMP05":[{"I8_0":1,"I8_1":1,"I8_2":"FINANCIAMENTO","I8_3":50000.00,"I8_4":40000.00,"I8_5":11,"I8_7":12000.00}]}},
{"format":"tx2022-return/1","CPF":"39053344705","tables":{
 "IMP09":[{"NOMECONTR":"CÉLIA & FILHOS","BANCO":"341","AGENCIA":"1234","CONTACO":"55555-1","TIPOCONTA":1}],
 "IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"COMÉRCIO","I1_3":"11222333000181","I1_4":30000.00,"I1_5":3000.00}]}}
])";

// The value of a line of `calc` output (its text, read exactly).
Decimal calcValue(const std::string& line, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex("\"" + name + "\":(-?[0-9.]+)")))
    return Decimal(-999999);
  return *Decimal::parse(m[1].str());
}

// An amount of the document read back ("" is zero).
Decimal amount(const pugi::xml_document& d, const std::string& path, const char* name) {
  std::string v = attr(d, path, name);
  if (v.empty()) return Decimal();
  auto parsed = Decimal::parseBr(v);
  return parsed ? *parsed : Decimal(-888888);
}

TEST(BatchExport, WorkedReturnsRoundTripThroughTheDocument) {
  Office o;
  ASSERT_EQ(o.load(kReturns).status, 0);
  Outcome calc = o.run({"calc", "--all"});
  ASSERT_EQ(calc.status, 0) << calc.out;
  Outcome exported = o.run({"export", "--all"}, true);
  ASSERT_EQ(exported.status, 0) << exported.out;

  std::istringstream lines(calc.out);
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex("\"CPF\":\"([0-9]{11})\"")));
    const std::string cpf = m[1];
    EXPECT_NE(exported.out.find("OK " + cpf + " " + o.doc(cpf).string()), std::string::npos)
        << exported.out;
    const std::string xml = bytes(o.doc(cpf));
    EXPECT_TRUE(wellFormed(xml)) << cpf;
    EXPECT_TRUE(plainAsciiBytes(xml)) << cpf;
    EXPECT_TRUE(controlFileMatches(bytes(o.conf(cpf)), xml)) << cpf;
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(xml.c_str()));
    const std::string c = "resumo/calculoImposto";
    const std::pair<const char*, const char*> lines[] = {
        {"rendPJRecebidoTitular", "I13_01"}, {"totalResultadosTributaveis", "I13_08"},
        {"baseCalculo", "I13_20"},           {"imposto", "I13_21"},
        {"impostoDevido", "I13_23"},         {"impostoRestituir", "I13_38"},
        {"totalImpostoPago", "I13_35"},      {"impostoRetidoFonteTitular", "I13_27"}};
    for (const auto& [attribute, summary] : lines)
      EXPECT_EQ(amount(d, c, attribute), calcValue(line, summary)) << cpf << " " << attribute;
    EXPECT_EQ(amount(d, c, "descontoSimplificado"), calcValue(line, "DESPADRAO")) << cpf;
    EXPECT_EQ(amount(d, c + "/parcelamento", "valorQuota"), calcValue(line, "I13_37")) << cpf;
    EXPECT_EQ(amount(d, "comparativo", "saldoPagarCompleta"), calcValue(line, "I13_36")) << cpf;
    EXPECT_EQ(amount(d, "resumo/outrasInformacoes", "bensDireitosExercicioAtual"),
              calcValue(line, "I13_40"))
        << cpf;
    EXPECT_EQ(amount(d, "resumo/outrasInformacoes", "dividasOnusReaisExercicioAtual"),
              calcValue(line, "I13_42"))
        << cpf;
    EXPECT_EQ(amount(d, "resumo/rendimentosTributaveisDeducoes", "totalDeducoes"),
              calcValue(line, "I13_19"))
        << cpf;
    EXPECT_EQ(amount(d, "resumo/rendimentosTributaveisDeducoes", "despesasInstrucao"),
              calcValue(line, "I13_13"))
        << cpf;
    EXPECT_EQ(amount(d, "resumo/rendimentosTributaveisDeducoes", "despesasMedicas"),
              calcValue(line, "I13_14"))
        << cpf;
    EXPECT_EQ(amount(d, "rendTributacaoExclusiva", "total"), calcValue(line, "I13_45")) << cpf;
    EXPECT_EQ(Decimal(std::stoi(attr(d, c + "/parcelamento", "numQuotas"))),
              calcValue(line, "QTD_QUOTA"))
        << cpf;
    ++checked;
  }
  EXPECT_EQ(checked, 3);

  // The lists of the complete return, item by item.
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(bytes(o.doc("52998224725")).c_str()));
  EXPECT_EQ(attr(d, "bens", "totalExercicioAtual"), "202.500,00");
  EXPECT_EQ(attr(d, "bens", "ultimoIndiceGerado"), "2");
  EXPECT_EQ(attr(d, "bens/item", "discriminacao"), "APARTAMENTO");
  pugi::xml_node account = at(d, "bens/item").next_sibling("item");
  EXPECT_STREQ(account.attribute("operacao").value(), "013");
  EXPECT_STREQ(account.attribute("conta").value(), "001234-5");
  EXPECT_EQ(attr(d, "dividas", "totalPgtoAnual"), "12.000,00");
  EXPECT_EQ(attr(d, "dividas/item", "codigo"), "11");
  EXPECT_EQ(attr(d, "pagamentos/item", "cpfDependente"), "111.444.777-35");
  EXPECT_EQ(attr(d, "pagamentos/item", "tipo"), "D");
  EXPECT_EQ(attr(d, "doacoesEleitorais/item", "valor"), "100,00");
  EXPECT_EQ(attr(d, "dependentes/item", "nome"), "FILHO UM");
  pugi::xml_document refund;
  ASSERT_TRUE(refund.load_string(bytes(o.doc("39053344705")).c_str()));
  EXPECT_EQ(attr(refund, "copiaIdentificador", "nome"), "CELIA e FILHOS");
  EXPECT_EQ(attr(refund, "resumo/calculoImposto", "contaCredito"), "55555");
  EXPECT_EQ(attr(refund, "resumo/calculoImposto", "dvContaCredito"), "1");
}

// A hash tool that fails: ERRO, exit 1, no control file, the earlier document and control file
// untouched, and neither the delivery date nor the sent status written.
TEST(BatchExport, AFailingHashToolChangesNothing) {
  Office o;
  ASSERT_EQ(o.load(kReturns).status, 0);
  const std::string cpf = "12345678909";
  Outcome failed = o.run({"export", cpf, "--hash-tool", "false", "--status", "7"}, true);
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.out.find("ERRO " + cpf + " A declaração não foi transferida"), std::string::npos)
      << failed.out;
  EXPECT_FALSE(fs::exists(o.irpf.path / cpf));
  Outcome dumped = o.run({"dump", cpf});
  EXPECT_EQ(dumped.out.find("DENTREGA"), std::string::npos) << dumped.out;
  EXPECT_EQ(dumped.out.find("\"ESTATUS\":7"), std::string::npos) << dumped.out;

  ASSERT_EQ(o.run({"export", cpf}, true).status, 0);
  const std::string before = bytes(o.doc(cpf)), beforeConf = bytes(o.conf(cpf));
  ASSERT_TRUE(o.run({"dump", cpf}).out.find("DENTREGA") != std::string::npos);
  for (const std::string tool :
       {"false", "true", R"x(["python3","-c","import sys; sys.exit(2)"])x"}) {
    Outcome again = o.run({"export", cpf, "--hash-tool", tool, "--status", "7"}, true);
    EXPECT_EQ(again.status, 1) << tool;
    EXPECT_EQ(bytes(o.doc(cpf)), before) << tool;
    EXPECT_EQ(bytes(o.conf(cpf)), beforeConf) << tool;
    EXPECT_EQ(o.run({"dump", cpf}).out.find("\"ESTATUS\":7"), std::string::npos) << tool;
  }
  // The same export with the real tool sets the sent status.
  ASSERT_EQ(o.run({"export", cpf, "--status", "7"}, true).status, 0);
  EXPECT_NE(o.run({"dump", cpf}).out.find("\"ESTATUS\":7"), std::string::npos);
}

// The register after a return was placed: the delivery date, and an invalid area code cleared
// (told on stderr).
TEST(BatchExport, APlacedReturnUpdatesTheRegister) {
  Office o;
  ASSERT_EQ(
      o.load(
           R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{)"
           R"("IMP09":[{"NOMECONTR":"ANA","DDDTEL":"05","TELEFO":"33334444"}],)"
           R"("IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA","I1_3":"11222333000181","I1_4":50000.00}]}})")
          .status,
      0);
  ASSERT_NE(o.run({"dump", "12345678909"}).out.find("\"DDDTEL\":\"05\""), std::string::npos);
  std::vector<std::string> args = {
      TX2022_BINARY,        "export",        "12345678909",           "--out",
      o.irpf.path.string(), "--program-dir", o.program.path.string(), "--data-dir",
      o.data.path.string()};
  Outcome r = tx::testing::runProgram(args, true);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("12345678909: Confira o número do DDD"), std::string::npos) << r.out;
  const std::string dumped = o.run({"dump", "12345678909"}).out;
  EXPECT_EQ(dumped.find("DDDTEL"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("DENTREGA"), std::string::npos) << dumped;
}

TEST(BatchExport, UnknownCpfsAreReportedOneLineEach) {
  Office o;
  ASSERT_EQ(o.load(kReturns).status, 0);
  Outcome r = o.run({"export", "11111111111"}, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("ERRO 11111111111 ", 0), 0u) << r.out;
  Outcome bad = o.run({"export", "123"}, true);
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out.rfind("ERRO 123 ", 0), 0u) << bad.out;
  Outcome index = o.run({"export", "--index"}, true);
  EXPECT_EQ(index.status, 1);  // nothing exported yet
  ASSERT_EQ(o.run({"export", "--all"}, true).status, 0);
  index = o.run({"export", "--index"}, true);
  EXPECT_EQ(index.status, 0) << index.out;
  EXPECT_NE(index.out.find("    Recuperadas 3 declarações"), std::string::npos) << index.out;
  EXPECT_TRUE(fs::exists(o.irpf.path / "iddeclaracoes.conf"));
}

}  // namespace
}  // namespace tx::exchange::test
