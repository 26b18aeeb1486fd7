// A small program showing the screen toolkit in a real terminal: menu bar, notice, dialog with fields.
#include <cstdio>

#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/menu.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"

using namespace tx::screen;

int main() {
  auto driver = makeTerminalDriver();
  if (!driver) return 1;
  ScreenSession session(*driver);
  ColorSettings& c = colors();
  ENCHETELA(U' ', c.COR_ENCHE);
  MENS(0, "F10 abre o menu  Alt+T termina");
  bool done = false;
  tx::Value nome = std::string();
  tx::Value cpf = std::string();
  tx::Value valor = tx::Decimal();

  LMenu menu;
  menu.subMenu("&Arquivo")
      .menuItem("&Dados do contribuinte", [&] {
        LDialog* d = LDLGSHOW(8, 10, 14, 69, "Dados do contribuinte");
        if (!d) return;
        Surface& s = display().surface();
        uint8_t a = attrOf(d->colour);
        s.write(9, 12, "Nome:", a);
        s.write(10, 12, "CPF :", a);
        s.write(11, 12, "Valor:", a);
        auto field = [](int row, int col, tx::Value* var, const char* picture, int width = 0) {
          Get g;
          g.row = row, g.col = col, g.var = var, g.picture = picture, g.width = width;
          return g;
        };
        std::vector<Get> gets(3);
        gets[0] = field(9, 19, &nome, "@!", 30);
        gets[1] = field(10, 19, &cpf, "@R 999.999.999-99");
        gets[1].valid = [](tx::Value& v) {
          if (std::get<std::string>(v).size() == 11 || std::get<std::string>(v).empty()) return true;
          AVISOSN("CPF incompleto", 8);
          return false;
        };
        gets[2] = field(11, 19, &valor, "@E 999,999,999.99");
        ReadExit r = READ(gets);
        d->close();
        if (r == ReadExit::Saved)
          MENS(0, "Gravado: " + std::get<std::string>(nome) + " CPF " + TRANSFORM(cpf, "@R 999.999.999-99") +
                      " valor " + TRANSFORM(valor, "@E 999,999,999.99"));
        else
          MENS(0, "Cancelado");
      })
      .menuItem("&Pergunta", [] {
        std::string r = AVISOSN("Confirma saída do programa?", 3);
        MENS(0, "Resposta: [" + r + "]");
      })
      .separator()
      .menuItem("&Sair", [&] { done = true; })
      .endMenu()
      .subMenu("&Cores")
      .menuItem("&Texto", [] { MODCOR(1); })
      .menuItem("&Fundo", [] { MODCOR(7); })
      .endMenu()
      .subMenu("A&juda")
      .menuItem("&Orientação geral", [] { showGuidance(121); })
      .menuItem("&Teclas", [] { showGuidance(122); })
      .endMenu();
  menu.create();
  mainWindow().setKey(key::altLetter(U'T'), [&] { done = true; });
  while (!done) {
    Event e = display().inkey(true);
    if (e.key == key::Action) continue;
    if (e.key == key::Esc) MENS(0, "Esc: use Alt+T para terminar");
    else MENS(0, "Tecla: " + key::name(e.key));
  }
  return 0;
}
