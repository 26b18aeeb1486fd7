// The main key loop: the menu bar, the hot keys Alt+I and Alt+T, Esc to leave, agenda alarms
// (at their time, by the main window's timer, and after each key).
#include <memory>

#include "sending.h"
#include "tx/screen/menu.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"

namespace tx::shell {
namespace {

}  // namespace

std::string mainStatusLine() {
  const ProgramState& s = programState();
  const std::string head = "Terminal " + s.NUSU + "   Pasta ";
  const std::string keys = "   F10 menu   Alt+I Declaração   Alt+T Termina";
  const size_t room = size_t(screen::kCols) - screen::toU32(head).size() - screen::toU32(keys).size();
  return head + screen::fitMiddle(s.ROTADOANO, room) + keys;
}

void runMainLoop() {
  ProgramState& s = programState();
  screen::LDialog& mainw = screen::mainWindow();
  mainw.setKey(screen::key::altLetter(U'I'), [] { MENUSELECT(11); });
  mainw.setKey(screen::key::altLetter(U'T'), [] { MENUSELECT(91); });
  // Agenda alarms pop up at their minute, also while no key is pressed.
  mainw.timer = checkAlarms;
  mainw.timerSeconds = 1;
  std::unique_ptr<screen::LMenu> menu;
  auto rebuild = [&] {
    auto fresh = std::make_unique<screen::LMenu>();
    buildMainMenu(*fresh);
    fresh->create();
    menu = std::move(fresh);
    const std::string sent = takeSentNotice();  // an automatic sending's message stays up
    screen::MENS(0, sent.empty() ? mainStatusLine() : sent);
  };
  rebuild();
  s.menuStale = false;
  while (!s.LSAI) {
    screen::Event e = screen::display().rawKey();
    bool used = mainw.runKey(e.key);
    if (!used && !s.LSAI) used = menu->handle(e);
    if (!used && e.key == screen::key::Esc) ROTSAIDA(91);
    if (s.LSAI) break;
    if (s.menuStale) {
      s.menuStale = false;
      rebuild();
    }
    checkAlarms();
  }
  mainw.setKey(screen::key::altLetter(U'I'), nullptr);
  mainw.setKey(screen::key::altLetter(U'T'), nullptr);
  mainw.timer = nullptr;
  mainw.timerSeconds = 0;
  mainw.menu = nullptr;
}

}  // namespace tx::shell
