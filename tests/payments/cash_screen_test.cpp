// Command 12 on the headless screen: an entry keyed with the account's questions and confirmed,
// then transferred into the return; an unknown account is refused in its field.
#include "return_builder.h"
#include "shell_fixture.h"
#include "tx/entry/return_tables.h"
#include "tx/shell/program.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

using AccountEntriesScreen = ShellTest;

TEST_F(AccountEntriesScreen, AnEntryKeyedConfirmedAndTransferred) {
  openConfig();
  std::string why;
  ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;  // the chart of accounts among them
  tax::test::ReturnBuilder b("12345678909");
  b.withRegister({{"NOMECONTR", std::string("ANA CAIXA")}});
  ASSERT_TRUE(entry::writeReturns({b.data}).front().error.empty());

  drv.type("12345678909").keys({Event(key::Enter)});  // the contributor
  drv.keys({Event(key::Enter)});                      // "Lancar"
  drv.type("7777").keys({Event(key::Enter)});         // not in the chart
  drv.keys({Event(key::Enter)});                      // its notice
  drv.keys({Event(key::Home), Event(key::Del), Event(key::Del), Event(key::Del), Event(key::Del)});
  drv.type("1004").keys({Event(key::Enter)});
  drv.type("HOSPITAL SA").keys({Event(key::Enter)});
  drv.type("1234,56").keys({Event(key::Enter)});
  drv.type("11222333000181").keys({Event(key::Enter)});
  drv.keys({Event(key::Enter)});                      // no dependant: the form ends
  drv.keys({Event(key::Enter)});                      // " Confirma ? " Sim
  drv.keys({Event(key::Esc)});                        // the next entry: none
  drv.keys({Event(key::Down), Event(key::Enter)});    // "Transferir"
  drv.keys({Event(key::Enter)});                      // "Feito   1 lancamento"
  drv.keys({Event(key::Esc)});                        // leaves the menu
  drv.keys({Event(key::Esc)});                        // and the contributor prompt
  MENUSELECT(12);
  EXPECT_TRUE(drv.script.empty());

  EXPECT_TRUE(everShown("Lancamentos para ANA CAIXA"));
  EXPECT_TRUE(everShown("Código não existente!"));
  EXPECT_TRUE(everShown("Rendimentos recebidos de pessoa jurídica"));
  EXPECT_TRUE(everShown("Feito   1 lancamento"));
  ReturnData d;
  ASSERT_TRUE(entry::readReturn("12345678909", d));
  ASSERT_EQ(d.records(13).size(), 1u);
  EXPECT_TRUE(d.records(13)[0].logical("LANCADO"));
  EXPECT_EQ(d.records(13)[0].str("NROCGCCPF"), "11.222.333/0001-81");
  bool found = false;
  for (const auto& r : d.records(2))
    if (r.str("I1_3") == "11.222.333/0001-81") {
      found = true;
      EXPECT_EQ(r.num("I1_4"), *Decimal::parse("1234.56"));
      EXPECT_EQ(r.str("I1_2"), "HOSPITAL SA");
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace tx::shell::testing
