// The automatic sending at the end of a return: its status-line message is still on the main
// screen when the operator is back there, not replaced by the main screen's own line.
#include <filesystem>

#include "shell_fixture.h"
#include "tx/entry/blank_return.h"
#include "tx/entry/return_tables.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;
namespace fs = std::filesystem;

class SentNotice : public ShellTest {};

TEST_F(SentNotice, TheAutomaticSendingsMessageStaysOnTheMainScreen) {
  std::string why;
  ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
  openConfig();
  ASSERT_TRUE(SAI_ABRE(50));
  registerDataFolder();
  const std::string cpf = "11144477735";
  ReturnData d;
  d.cpf = cpf;
  for (int n : {9, 1}) entry::applyBlankReturn(d.add(n), clock());
  d.single(9)->set("NOMECONTR", std::string("ANA LIMA"));
  for (const auto& o : entry::writeReturns({d})) ASSERT_EQ(o.error, "");
  const std::string irpf = root + "/IRPF/";
  fs::create_directories(irpf);
  setenv("TX2022_HASH_TOOL", TX2022_HASH, 1);
  ProgramState& s = programState();
  s.LOCIRPF = irpf;
  s.OPTTRAN = 1;  // every return is sent when it is left

  const std::string notice = "Declaração de ANA LIMA foi transferida e 00 GCap";
  bool askedToLeave = false, noticeThen = false;
  std::string statusThen;
  drv.keys({Event(key::altLetter(U'I'))});
  drv.type(cpf).keys({Event(key::Enter), Event(key::altLetter(U'T')), Event(key::Esc)});
  drv.source = [&](const screen::Surface& sf, const screen::Cursor&) -> std::optional<Event> {
    if (shows(sf, "Confirma saída do programa?")) {
      askedToLeave = true;
      // the status line's text (the headless 25-row screen leaves the status bar out)
      const screen::LStatusBar* bar = screen::statusBar();
      statusThen = bar && !bar->parts.empty() ? bar->parts[0].text : std::string("(none)");
      noticeThen = statusThen.find(notice) != std::string::npos;
      return Event('S');
    }
    if (askedToLeave) return std::nullopt;
    return Event(key::altLetter(U'T'));  // back on the main screen: leave the program
  };
  runMainLoop();
  unsetenv("TX2022_HASH_TOOL");
  ASSERT_TRUE(fs::exists(irpf + cpf + "/" + cpf + "-0000000000.xml"));
  EXPECT_TRUE(askedToLeave);
  EXPECT_TRUE(noticeThen) << statusThen;
}

}  // namespace
}  // namespace tx::shell::testing
