// Commands 61-63 on the headless screen: returns sent to the official program's folder with the
// hash tool built with the program.
#include "return_builder.h"
#include "shell_fixture.h"
#include "tx/entry/return_tables.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

class Sending : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    irpf = root + "/IRPF Dados/";
    fs::create_directories(irpf);
    setenv("TX2022_HASH_TOOL", TX2022_HASH, 1);
    openConfig();
    std::string why;
    ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
  }
  void TearDown() override {
    unsetenv("TX2022_HASH_TOOL");
    ShellTest::TearDown();
  }
  void addReturn(const std::string& cpf, const std::string& name) {
    tax::test::ReturnBuilder b(cpf.c_str());
    b.withRegister({{"NOMECONTR", name}});
    b.company("50000.00", "5000.00");
    ASSERT_TRUE(entry::writeReturns({b.data}).front().error.empty());
  }
  bool sent(const std::string& cpf) const {
    const std::string base = irpf + cpf + "/" + cpf + "-0000000000";
    return fs::exists(base + ".xml") && fs::exists(base + ".conf");
  }
  std::string irpf;
};

TEST_F(Sending, WithoutTheOfficialFolderNothingIsAskedOrSent) {
  addReturn("52998224725", "ANA LIMA");
  programState().LOCIRPF.clear();
  for (int command : {61, 62, 63}) {
    drv.shots.clear();
    drv.keys({Event(key::Enter)});
    MENUSELECT(command);
    EXPECT_TRUE(drv.script.empty()) << command;
    EXPECT_TRUE(everShown("Preencha abaixo em Pasta do IRPF a pasta do programa da receita")) << command;
    EXPECT_FALSE(everShown("Escolha o contribuinte")) << command;
  }
  EXPECT_FALSE(fs::exists(irpf + "52998224725"));
}

TEST_F(Sending, CommandSixtyOneSendsTheChosenReturnAndMarksItsStatus) {
  addReturn("52998224725", "ANA LIMA");
  addReturn("11144477735", "BRUNO COSTA");
  ProgramState& s = programState();
  s.LOCIRPF = irpf;
  s.ENV_STAT = 1;
  s.OPC_TRAN = 7;
  drv.keys({Event(key::Enter)}).type("52998224725").keys({Event(key::Enter), Event(key::Enter)});
  MENUSELECT(61);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Evite enviar declarações para a Receita com o IRPF sendo"));
  EXPECT_TRUE(everShown("A declaração foi transferida para o programa da receita!"));
  EXPECT_TRUE(sent("52998224725"));
  EXPECT_FALSE(fs::exists(irpf + "11144477735"));
  for (const auto& r : dbfRecords(data + "IMP0922.DBF"))
    EXPECT_EQ(r.value("ESTATUS", ""), r.value("CPF", "") == "52998224725" ? "7" : "0") << r.dump();
}

TEST_F(Sending, CommandSixtyThreeSendsEveryReturnAndEscStopsBetweenTwo) {
  addReturn("52998224725", "ANA LIMA");
  addReturn("11144477735", "BRUNO COSTA");
  programState().LOCIRPF = irpf;
  drv.keys({Event(key::Enter), Event(key::Enter)});
  MENUSELECT(63);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Transferidas 2 de 2 declarações"));
  EXPECT_TRUE(sent("52998224725"));
  EXPECT_TRUE(sent("11144477735"));

  // Esc typed ahead before the first return (the first one closes the notice), then "S": nothing
  // is sent.
  fs::remove_all(irpf);
  fs::create_directories(irpf);
  drv.shots.clear();
  drv.typeAheadKeys = {Event(key::Esc), Event(key::Esc)};
  drv.keys({Event('S'), Event(key::Enter)});
  MENUSELECT(63);
  EXPECT_TRUE(everShown("Abandona a transferência para a receita?"));
  EXPECT_TRUE(everShown("Transferidas 0 de 2 declarações"));
  EXPECT_FALSE(fs::exists(irpf + "52998224725"));
}

TEST_F(Sending, CommandSixtyTwoSendsExactlyTheReturnsMarkedInItsList) {
  addReturn("52998224725", "ANA LIMA");
  addReturn("11144477735", "BRUNO COSTA");
  addReturn("39053344705", "CARLA DIAS");
  {
    // a mark left by an earlier operation, taken off in the list
    ReturnData d;
    ASSERT_TRUE(entry::readReturn("52998224725", d));
    d.single(9)->set("IMPRE", std::string("S"));
    ASSERT_TRUE(entry::writeReturns({d}, {9}).front().error.empty());
  }
  programState().LOCIRPF = irpf;
  drv.keys({Event(key::Enter)});                   // the official program's notice
  drv.type("N").keys({Event(key::Enter)});          // ANA LIMA unmarked
  drv.keys({Event(key::Down)});                     // BRUNO COSTA left as it is
  drv.type("S").keys({Event(key::Enter)});          // CARLA DIAS marked
  drv.keys({Event(key::Esc), Event(key::Enter)});  // the list ends; the count's notice
  MENUSELECT(62);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Selecione os contribuintes para enviar para a receita."));
  EXPECT_TRUE(everShown("Transferidas 1 de 1 declarações"));
  EXPECT_TRUE(sent("39053344705"));
  EXPECT_FALSE(fs::exists(irpf + "52998224725"));
  EXPECT_FALSE(fs::exists(irpf + "11144477735"));
  for (const auto& r : dbfRecords(data + "IMP0922.DBF"))
    EXPECT_EQ(r.value("IMPRE", ""), r.value("CPF", "") == "39053344705" ? "S" : r.value("CPF", "") == "52998224725" ? "N" : "")
        << r.dump();
}

TEST_F(Sending, CommandSixtyTwoWithNothingMarkedSendsNothing) {
  addReturn("52998224725", "ANA LIMA");
  programState().LOCIRPF = irpf;
  drv.keys({Event(key::Enter), Event(key::Esc), Event(key::Enter)});
  MENUSELECT(62);
  EXPECT_TRUE(everShown("Nenhum contribuinte selecionado."));
  EXPECT_FALSE(fs::exists(irpf + "52998224725"));
}

TEST_F(Sending, AFailingHashToolIsReportedAndNothingStays) {
  addReturn("52998224725", "ANA LIMA");
  programState().LOCIRPF = irpf;
  setenv("TX2022_HASH_TOOL", "/bin/false", 1);
  drv.keys({Event(key::Enter)}).type("52998224725").keys({Event(key::Enter), Event(key::Enter)});
  MENUSELECT(61);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("A declaração não foi transferida"));
  EXPECT_FALSE(sent("52998224725"));
  EXPECT_EQ(dbfRecords(data + "IMP0922.DBF").at(0).value("ESTATUS", ""), "0");
}

}  // namespace
}  // namespace tx::shell::testing
