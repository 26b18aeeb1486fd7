// MENUSELECT: the main menu's command numbers turned into actions, and the list of those not built yet.
#include <string>
#include <vector>

#include "import_command.h"
#include "config_record.h"
#include "register.h"
#include "sending.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/maintenance.h"

namespace tx::shell {

std::vector<std::string> terminalFolders(std::string* selected) {
  std::vector<std::string> out;
  int previous = workAreas().selected();
  Table* t = workAreas().table(50);
  if (!t && SAI_ABRE(50)) t = workAreas().table(50);
  if (t) {
    uint32_t rec = t->recNo();
    for (t->goTop(); !t->eof(); t->skip()) {
      std::string f = trimBlanks(t->str("DIRETOR"));
      if (f.empty()) continue;
      out.push_back(f);
      if (selected && t->str("SELEC") == "S") *selected = f;
    }
    t->goTo(rec);
  }
  workAreas().select(previous);
  return out;
}

namespace {

// 19: the schema upgrade of every folder of the terminal, then its work copies go.
void upgradeAllFolders() {
  std::vector<std::string> folders = terminalFolders();
  NARQCORR = 0;
  workAreas().close(9);
  ATUALIZA_BASE(folders);  // says itself when every table was up to date
  SAI_ABRE(50);
  ABERTURA(9);
}

// 29: the full reindex; DEFINE and CONFIG are opened again afterwards.
void reindexAll() {
  std::vector<std::string> folders = terminalFolders();
  workAreas().close(9);
  REINDEXA(folders);
  SAI_ABRE(50);
  ABERTURA(42);
  ABERTURA(9);
}

// 77: which build of the archiver the office's computer takes.
void processorBuild() {
  ProgramState& s = programState();
  bool is32 = s.PROCESSA != "N";
  std::string r = screen::AVISOSN(std::vector<std::string>{"O programa para compactar esta configurado para ser ",
                                   std::string("usado em processador de ") + (is32 ? "32" : "64") + " bits. Troca para " +
                                       (is32 ? "64" : "32") + " bits?"},
                                  2);
  if (r != "S") return;
  s.PROCESSA = is32 ? "N" : "S";
  int previous = workAreas().selected();
  bool opened = !workAreas().table(43);
  if (opened && !ABERTURA(43)) return;
  Table* t = selectArea(43);
  t->goTop();
  if (!t->eof() && REC_LOCK(5)) {
    Record r = t->record();
    r.set("PROCESSA", s.PROCESSA);
    r.set("PROGCOMP", s.PROGCOMP);
    Status st = t->putRecord(r);
    confirmWrite(st, t->unlock());
  }
  if (opened) workAreas().close(43);
  workAreas().select(previous);
}

const char* titleOf(int command) {
  switch (command) {
    case 9: return "Acesso ao E-cac";
    case 10: return "Acesso ao INSS";
    case 11: return "Declaracão";
    case 12: return "Lançamentos";
    case 13: return "Conferência";
    case 15: return "Pastas";
    case 61: case 62: case 63: return "Transferência para o programa da Receita";
    default: return "";
  }
}

}  // namespace

const std::set<int>& unavailableCommands() {
  static const std::set<int> s = {14, 15, 16, 20, 21, 22, 25, 26, 28, 30, 31, 32, 33,
                                  34, 35, 39, 40, 53, 67, 68, 71, 72, 73, 74, 75, 76};
  return s;
}

void notAvailable(int command) {
  std::string title = titleOf(command);
  screen::AVISOSN(std::vector<std::string>{"Esta função ainda não está disponível nesta versão do programa.",
                   "(opção " + std::to_string(command) + " do menu)"},
                  0, {}, title.empty() ? "Aviso" : title);
}

void MENUSELECT(int command, int a, int b) {
  ProgramState& s = programState();
  s.OPCAO_1 = command;
  int first = command / 10;
  s.NPOSMENU = first > 2 ? first - 1 : first;
  if (s.LESTOUNADECL) return;
  (void)b;

  // Commands whose function exists only in part: the part that does.
  if (command == 40 && a == 1) {
    postalCodeLookup();
    return;
  }
  if (unavailableCommands().count(command)) {
    notAvailable(command);
    return;
  }
  switch (command) {
    case 18: ROTSAIDA(18); break;
    case 91: ROTSAIDA(91); break;
    case 9: case 10: case 11: case 12: case 13: DECLARA(command); break;
    case 61:
      if (officialProgramCheck()) DECLARA(command);
      break;
    case 62: case 63:
      if (officialProgramCheck()) sendSeveral(command);
      break;
    case 27: statusCommand(a); break;
    case 17: importCommand(); break;  // the import of the official program's files
    case 19: upgradeAllFolders(); break;
    case 29: reindexAll(); break;
    case 36: screenSettings(a); break;
    case 37: removeOneCent(); break;
    case 38: markPhoneAndEmail(a); break;
    case 41: case 42: case 43: case 44: case 46: case 47: case 48: printSelection(command, a); break;
    case 45: CONFIMP(1); break;
    case 51: SELECIONA(); break;
    case 52: reprint(); break;
    case 54: linesPerPage(); break;
    case 64: case 65: case 66: sendingOption(command, a); break;
    case 77: processorBuild(); break;
    default: notAvailable(command); break;
  }
  s.menuStale = true;
}

}  // namespace tx::shell
