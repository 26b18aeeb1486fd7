// The main key loop: the menu bar, the hot keys Alt+I and Alt+T, Esc to leave, agenda alarms.
#include <memory>

#include "tx/screen/menu.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"

namespace tx::shell {
namespace {

void statusLine() {
  const ProgramState& s = programState();
  screen::MENS(0, "Terminal " + s.NUSU + "   Pasta " + s.ROTADOANO + "   F10 menu   Alt+I Declaração   Alt+T Termina");
}

}  // namespace

void runMainLoop() {
  ProgramState& s = programState();
  screen::LDialog& mainw = screen::mainWindow();
  mainw.setKey(screen::key::altLetter(U'I'), [] { MENUSELECT(11); });
  mainw.setKey(screen::key::altLetter(U'T'), [] { MENUSELECT(91); });
  std::unique_ptr<screen::LMenu> menu;
  auto rebuild = [&] {
    auto fresh = std::make_unique<screen::LMenu>();
    buildMainMenu(*fresh);
    fresh->create();
    menu = std::move(fresh);
    statusLine();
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
  mainw.menu = nullptr;
}

}  // namespace tx::shell
