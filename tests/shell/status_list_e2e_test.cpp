// Command 27,1 in a real terminal (tmux): the register's status list of the record editor, a
// status typed in a row and looked up in the status codes, the register read back with dbfread.
#include "program_home.h"
#include "shell_fixture.h"
#include "tmux_session.h"

namespace tx::shell::testing {
namespace {

const char* kCpf = "52998224725";

class StatusListRun : public ProgramHome {};

TEST_F(StatusListRun, AStatusTypedInTheRegistersListIsStored) {
  TmuxSession t;
  t.start("s", root, env(), {TX2022_BINARY, "7"});
  ASSERT_TRUE(t.waitFor("s", "Cópia de Segurança")) << t.capture("s");
  // a taxpayer registered by command 11 (Alt+I), left at once saving
  t.send("s", {"M-i"});
  ASSERT_TRUE(t.waitFor("s", "F1=Nome F2=CPF")) << t.capture("s");
  t.send("s", {kCpf, "Enter"});
  ASSERT_TRUE(t.waitFor("s", "Inclui?")) << t.capture("s");
  t.send("s", {"S"});
  ASSERT_TRUE(t.waitFor("s", "Nome do Contribuinte:")) << t.capture("s");
  t.send("s", {"CARLA STATUS", "Enter"});
  ASSERT_TRUE(t.waitFor("s", "IDENTIFICAÇÃO DO CONTRIBUINTE")) << t.capture("s");
  t.send("s", {"M-t"});
  ASSERT_TRUE(t.waitFor("s", "F1=Nome F2=CPF")) << t.capture("s");
  t.send("s", {"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // Opções > status da Declaração > Alterar situação
  t.send("s", {"M-o"});
  ASSERT_TRUE(t.waitFor("s", "status da Declaração")) << t.capture("s");
  t.send("s", {"D"});
  ASSERT_TRUE(t.waitFor("s", "Alterar situação")) << t.capture("s");
  t.send("s", {"Enter"});
  ASSERT_TRUE(t.waitFor("s", "CARLA STATUS")) << t.capture("s");
  ASSERT_TRUE(t.waitFor("s", "Nro. Recibo")) << t.capture("s");
  // the status column: code 1 is in the status list, its text is shown
  t.send("s", {"Enter", "Home", "01", "Enter"});
  ASSERT_TRUE(t.waitFor("s", "Descrição")) << t.capture("s");
  t.send("s", {"Enter"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string list = t.capture("s");
  EXPECT_NE(list.find("Cadastrada"), std::string::npos) << list;  // the row's status text
  t.send("s", {"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  nlohmann::json reg;
  for (const auto& r : dbfRecords(prog + "IMP0922.DBF"))
    if (r.value("CPF", "") == kCpf) reg = r;
  ASSERT_FALSE(reg.is_null());
  EXPECT_EQ(reg.value("NOMECONTR", ""), "CARLA STATUS");
  EXPECT_EQ(reg.value("ESTATUS", ""), "1");
}

}  // namespace
}  // namespace tx::shell::testing
