// The choice of capital-gain statements of one taxpayer's page 6: a kind and a number print that
// good only; a number that does not exist is told and prints nothing.
#include "gains_screens.h"
#include "return_builder.h"
#include "shell_fixture.h"
#include "tx/reports/print_job.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;
using tax::test::D;
using tax::test::day;

class GainsPrintChoice : public ShellTest {
 protected:
  std::string printed(std::initializer_list<Event> keys) {
    tax::test::ReturnBuilder b;
    b.withRegister({{"NOMECONTR", std::string("ANA LIMA")}});
    for (int kind : {1, 2})
      b.add(7, {{"TIPO_BEM", Decimal(kind)}, {"BEM_NRO", Decimal(kind)}, {"DATA_ALI", day(10, 5, 2021)},
                {"VAL_ALI", D("50000.00")}, {"CUS_ATUAL", D("30000.00")}, {"CPFALIEN", std::string("12345678909")},
                {"BEMBRASIL", std::string("S")}, {"ESPC_BEM", std::string(kind == 1 ? "CASA" : "CARRO")}});
    reports::JobSettings s;
    s.QUEIMP = 6;
    s.today = day(15, 4, 2022);
    s.timeText = "10:30:00";
    tax::CalcResult r = b.calc();
    reports::PrintJob job(s);
    job.producers[6] = chooseGainStatements;
    const std::map<std::string, std::string> countries;
    drv.keys(keys);
    EXPECT_EQ(job.addContributor({&r.data, &r, &countries}), "");
    EXPECT_TRUE(drv.script.empty());
    return job.printFile();
  }
};

TEST_F(GainsPrintChoice, OneGoodOfTheKindChosen) {
  const std::string f = printed({Event(key::Down), Event(key::Enter), Event('0'), Event('2'), Event(key::Enter),
                                 Event('N')});
  EXPECT_NE(f.find("CARRO"), std::string::npos);
  EXPECT_EQ(f.find("CASA"), std::string::npos);
}

TEST_F(GainsPrintChoice, ANumberThatDoesNotExistIsToldAndPrintsNothing) {
  const std::string f = printed({Event(key::Enter), Event('0'), Event('7'), Event(key::Enter), Event('N')});
  EXPECT_TRUE(everShown("Ganho de Imóveis com esse número não existe!"));
  EXPECT_EQ(f.find("CASA"), std::string::npos);
}

TEST_F(GainsPrintChoice, EscPrintsNone) {
  const std::string f = printed({Event(key::Esc)});
  EXPECT_EQ(f.find("CASA"), std::string::npos);
  EXPECT_EQ(f.find("CARRO"), std::string::npos);
}

}  // namespace
}  // namespace tx::shell::testing
