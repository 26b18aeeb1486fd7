// Screen settings of the main menu: the return's menu style and where a finished return goes (36),
// the postal-code lookup switch (40,1) and the guidance and about notices (121-123).
#include "config_record.h"
#include "tx/screen/colors.h"
#include "tx/screen/windows.h"
#include "tx/shell/edition.h"
#include "tx/shell/program.h"

namespace tx::shell {

void screenSettings(int a) {
  ProgramState& s = programState();
  if (a == 1) {
    bool novo = s.OPCIRPF == "J";
    std::string title = novo ? "Tela Atual com menu Novo" : "Tela Atual com menu Antigo";
    std::string r = screen::AVISOSN(std::vector<std::string>{"Sim - " + std::string(novo ? "Mantém a Tela com " : "Muda a tela para ") + " menu Novo",
                                     "Não - " + std::string(s.OPCIRPF == "N" ? "Mantém a Tela com " : "Muda a tela para ") +
                                         " menu Antigo"},
                                    2, {}, title);
    s.OPCIRPF = r == "S" ? "J" : "N";
    writeTerminalConfig([&](Table& t) { t.put("OPCIRPF", s.OPCIRPF); });
  } else if (a == 2) {
    bool toMenu = s.OPCFIM == 1;
    std::string title = "Configurado: Declaração ao terminar " +
                        std::string(toMenu ? " vai para o menu inicial" : " fica na seleção");
    std::string r = screen::AVISOSN(
        {"Sim - " + std::string(toMenu ? "Mantém " : "Muda para ") + " ao terminar vai para o menu inicial",
         "Não - " + std::string(toMenu ? "Muda para " : "Mantém ") + " ao terminar fica na seleção"},
        2, {}, title);
    s.OPCFIM = r == "S" ? 1 : 0;
    writeTerminalConfig([&](Table& t) { t.put("OPCFIM", Decimal(s.OPCFIM)); });
  }
}

void changeColours(int item) {
  screen::MODCOR(item);
  paintStartScreen();  // the dialog painted over the banner
  programState().menuStale = true;
}

void postalCodeLookup() {
  ProgramState& s = programState();
  std::string word = s.LBUSCACEP ? "Desativar" : "Ativar";
  std::string r = screen::AVISOSN(std::vector<std::string>{"A busca do CEP está " + std::string(s.LBUSCACEP ? "ativada" : "desativada"),
                                   "Deseja " + std::string(s.LBUSCACEP ? "desativar" : "ativar") + " nessa sessão a busca?"},
                                  2, {}, word + " a busca pelo CEP");
  if (r == "S") s.LBUSCACEP = !s.LBUSCACEP;
}

void showSection(int section) {
  if (section == 121 || section == 122) {
    screen::showGuidance(section);
  } else if (section == 123) {
    screen::AVISOSN(std::vector<std::string>{std::string("TX20") + CANOATUAL + " Versão " + VERSAO, std::string("de ") + CULTIMAVER}, 0, {},
                    "Sobre o TX");
  }
}

}  // namespace tx::shell
