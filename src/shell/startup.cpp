// Start-up of the interactive program: folders, terminal, settings, checks, then the main loop.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "config_record.h"
#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/windows.h"
#include "tx/shell/edition.h"
#include "tx/shell/program.h"
#include "tx/shell/startup.h"
#include "tx/store/catalogue.h"
#include "tx/store/return_save.h"
#include "tx/store/code_lists.h"
#include "tx/store/maintenance.h"

namespace tx::shell {
namespace {

std::string currentFolder() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string(".") : p.string();
}

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

int numberOf(const Table& t, std::string_view field) { return int(t.num(field).toInt()); }

}  // namespace

void paintStartScreen() {
  ProgramState& s = programState();
  screen::ColorSettings& c = screen::colors();
  screen::ENCHETELA(U' ', screen::attrOf(c.COR_ENCH_C));
  screen::Surface& sf = screen::display().surface();
  const int top = 6, left = 14, bottom = 16, right = 65;
  uint8_t attr = uint8_t(c.COR_TEL1);
  sf.fill(top, left, bottom, right, U' ', attr);
  for (int col = left + 1; col < right; ++col) {
    sf.put(top, col, U'═', attr);
    sf.put(bottom, col, U'═', attr);
  }
  for (int row = top + 1; row < bottom; ++row) {
    sf.put(row, left, U'║', attr);
    sf.put(row, right, U'║', attr);
  }
  sf.put(top, left, U'╔', attr);
  sf.put(top, right, U'╗', attr);
  sf.put(bottom, left, U'╚', attr);
  sf.put(bottom, right, U'╝', attr);
  auto centre = [&](int row, const std::string& text) {
    int w = int(screen::toU32(text).size());
    sf.write(row, left + (right - left + 1 - w) / 2, text, attr);
  };
  centre(top + 2, "▀█▀ ▀▄▀  ▀▀█ █▀█ ▀▀█ ▀▀█");
  centre(top + 3, " █  ▄▀▄  █▄▄ █▄█ █▄▄ █▄▄");
  centre(top + 5, "Imposto de Renda Pessoa Física - Exercício 20" + std::string(CANOATUAL));
  centre(top + 7, s.NOMEAG);
  centre(top + 8, std::string("de ") + CULTIMAVER);
  screen::display().present();
}

namespace {

// DEFINE: the office's settings, with the corrections of old due dates and dollar rate.
void loadDefine() {
  ProgramState& s = programState();
  if (!ABERTURA(43)) return;
  Table* t = selectArea(43);
  t->goTop();
  if (!t->eof()) {
    Record r = t->record();
    bool dates = correctDueDates(r), dollar = correctDollar(r);
    if ((dates || dollar) && REC_LOCK(5)) {
      Status st = t->putRecord(r);  // the corrected record, whole
      confirmWrite(st, t->unlock());
    }
    s.TEMP_SAL = numberOf(*t, "TEMP_SAL");
    s.COMO_SAL = numberOf(*t, "COMO_SAL");
    s.TEMP_DES = numberOf(*t, "TEMP_DES");
    s.MEMORIZ = t->str("MEMORIZ");
    s.VER_ATUAL = t->str("VER_ATUAL");
    s.PROCESSA = t->str("PROCESSA");
    s.PROGCOMP = t->str("PROGCOMP");
    s.STATRAVA = numberOf(*t, "STATRAVA");
    s.NVALDOLAR = t->num("VAL_DOLAR");
    s.CVALDOLAR = s.NVALDOLAR.toString(4);
    if (s.CVALDOLAR.size() < 6) s.CVALDOLAR.insert(0, 6 - s.CVALDOLAR.size(), ' ');
    for (int i = 0; i < 8; ++i) s.ADATVENC[i] = t->date("VCTO" + std::to_string(i + 1));
  }
  s.BOL_BANCO = 341;
  workAreas().close(43);
}

// The data folder from CONFIG must exist; otherwise the program folder, or the end.
bool chooseDataFolder() {
  ProgramState& s = programState();
  if (s.ROTADOANO.empty() || !folderExists(s.ROTADOANO)) {
    std::string r = screen::AVISOSN(std::vector<std::string>{"A Pasta " + s.ROTADOANO + " não foi encontrada!", "Sim - Assume: " + s.ROTADEF,
                                     "Não - Sai do programa!"},
                                    2);
    if (r != "S") return false;
    s.ROTADOANO = s.ROTADEF;
    writeTerminalConfig([&](Record& r) { r.set("ROTADOANO", s.ROTADOANO); });
  }
  s.ROTA = s.ROTADOANO;
  if (s.DIRTRAB.empty() || !folderExists(s.DIRTRAB)) s.DIRTRAB = s.ROTA;
  s.LOCARQ = withSlash(s.ROTA);
  s.LOCTRAB = withSlash(s.DIRTRAB);
  s.DIRORIG = s.LOCARQ;
  return true;
}

}  // namespace

std::string QUAL_USUR() {
  const char* user = env("USUAR");
  const char* equip = env("EQUIP");
  auto given = equip ? twoDigits(equip) : std::nullopt;
  bool known = given && *given != "00";
  screen::ColorSettings& c = screen::colors();
  c.COR_TEL1 = c.COR_TEL2 = c.COR_TEL3 = 30;
  screen::LDialog* d = screen::LDLGSHOW(1, 3, 8, 40, "Terminal");
  if (!d) return given.value_or("00");
  Value v = Decimal(known ? std::stoi(*given) : 0);
  std::string text = std::string(user ? user : "") + (known ? " Confirme" : " Informe") + " o nro. do terminal.";
  int end = screen::display().surface().write(4, 6, text, screen::attrOf(d->colour));
  std::vector<screen::Get> gets(1);
  gets[0].row = 4;
  gets[0].col = std::min(end + 1, screen::kCols - 3);
  gets[0].var = &v;
  gets[0].picture = "@z 99";
  screen::READ(gets);
  d->close();
  long long n = std::get<Decimal>(v).toInt();
  if (n < 0 || n > 99) n = 0;
  char b[4];
  std::snprintf(b, sizeof b, "%02lld", n);
  return b;
}

void CRIACOR() {
  const std::string terminal = programState().NUSU;
  if (ABERTURA(56) && ensureTerminalRecord(56, terminal)) {
    Table* t = workAreas().table(56);
    screen::colorsFromRecord(t->record(), screen::colors());
  }
  workAreas().close(56);
  screen::colors().rebuildSets();
  // The colour dialog stores its choice in this terminal's CORES record.
  screen::setColorStore([terminal](const screen::ColorSettings& c) {
    int previous = workAreas().selected();
    bool ok = false;
    if (ABERTURA(56) && ensureTerminalRecord(56, terminal) && REC_LOCK(5)) {
      Table* t = workAreas().table(56);
      Record r = t->record();
      screen::colorsToRecord(c, r);
      ok = bool(t->putRecord(r)) && bool(t->unlock());
    }
    workAreas().close(56);
    workAreas().select(previous);
    return ok;
  });
}

bool CONFIGURA(const std::string& terminal, Status* why) {
  Status ignored;
  if (!why) why = &ignored;
  *why = Status::fail(Status::Busy, "");
  if (!ABERTURA(42)) return false;
  return ensureTerminalRecord(42, terminal, why);
}

void loadConfig() {
  ProgramState& s = programState();
  Table* t = workAreas().table(42);
  if (!t || !ensureTerminalRecord(42, s.NUSU)) return;
  s.OPCIRPF = t->str("OPCIRPF");
  s.QUEIMP = numberOf(*t, "queimp");
  s.QUEMOD = numberOf(*t, "quemod");
  s.QUEPAG = numberOf(*t, "quepag");
  s.QUECON = numberOf(*t, "quecon");
  s.MOSIMP = t->str("mosimp");
  s.MOSTEL = t->str("mostel");
  s.MOSCPF = t->str("mosCPF");
  s.COMPAGA = numberOf(*t, "compaga");
  s.IMPBEM = t->str("ImpBem");
  s.IMPBAL = t->str("ImpBal");
  s.ULT_CPF = t->str("ult_cpf");
  s.CPF = s.ULT_CPF;
  s.XDRIVE = t->str("XDRIVE");
  s.SOESTE = numberOf(*t, "SOESTE");
  s.OPTTRAN = numberOf(*t, "OPTTRAN");
  s.ULTBACK = t->date("ULTBACK");
  s.ENV_STAT = numberOf(*t, "ENV_STAT");
  s.OPC_TRAN = numberOf(*t, "OPC_TRAN");
  s.OPCFIM = numberOf(*t, "OPCFIM");
  s.MARESQ = numberOf(*t, "MARESQ");
  s.INIFOL = numberOf(*t, "INIFOL");
  s.LINETI = numberOf(*t, "LINETI");
  s.NRO_LIN = numberOf(*t, "NRO_LIN");
  s.NOMEAG = trimBlanks(t->str("NOMEAG"));
  if (s.NOMEAG.empty()) s.NOMEAG = "USUARIO DO TERMINAL " + s.NUSU;
  s.ROTADOANO = withoutSlash(trimBlanks(t->str("ROTADOANO")));
  s.ROTAANTER = trimBlanks(t->str("ROTAANTER"));
  s.ROTARECEI = trimBlanks(t->str("ROTARECEI"));
  s.ROTAJAVA = trimBlanks(t->str("ROTAJAVA"));
  s.ROTABACK = trimBlanks(t->str("ROTABACK"));
  s.DIRPROV = trimBlanks(t->str("DIRPROV"));
  s.DIRTRAB = withoutSlash(trimBlanks(t->str("dirtrab")));
  s.LOCIRPF = LOCIRPF(s.ROTARECEI, s.ROTAJAVA);
}

void registerDataFolder() {
  const std::string folder = withoutSlash(programState().LOCARQ);
  int previous = workAreas().selected();
  Table* t = workAreas().table(50);
  if (!t) return;
  selectArea(50);
  uint32_t match = 0;
  for (t->goTop(); !t->eof(); t->skip())
    if (trimBlanks(t->str("DIRETOR")) == folder) {
      match = t->recNo();
      break;
    }
  if (match == 0) {
    if (ADD_REC(5)) {
      Record rec = t->record();
      rec.set("SELEC", std::string("N"));
      rec.set("DIRETOR", folder);
      const uint32_t appended = t->recNo();
      Status st = t->putRecord(rec);
      // a folder that does not fit stays out of the list whole; `st` says why
      if (!st) (void)t->deleteRecord();
      if (confirmWrite(st, t->unlock())) match = appended;
    }
  }
  if (match != 0) {
    t->goTo(match);
    bool selected = t->str("SELEC") == "S";
    // Only one folder of the list is the selected one.
    for (t->goTop(); !t->eof(); t->skip()) {
      bool mine = t->recNo() == match;
      std::string want = mine ? "S" : "N";
      if (t->str("SELEC") == want || (mine && selected)) continue;
      if (REC_LOCK(5)) {
        Status st = t->put("SELEC", want);
        confirmWrite(st, t->unlock());
      }
    }
    t->goTo(match);
  }
  workAreas().select(previous);
}

void backupReminder() {
  ProgramState& s = programState();
  const Date today = clock().today();
  int interval = backupReminderInterval(today, s.ULTBACK);
  if (interval == 0) return;
  char days[8], every[4];
  std::snprintf(days, sizeof days, "%3d", s.NDIASEM % 1000);
  std::snprintf(every, sizeof every, "%1d", interval % 10);
  std::string r = screen::AVISOSN(std::vector<std::string>{std::string(" Atenção ") + days + " dias sem fazer o Backup completo.",
                                   " Sim - Faça o Backup agora. ",
                                   std::string(" Não - Avise novamente em ") + every + " dias. "},
                                  2);
  if (r == "S") {
    screen::AVISOSN(std::vector<std::string>{"Deve ser informado a seguir a letra do PenDrive", "ou do HD externo/interno diferente de onde está",
                     "instalado a sua base de dados. Havendo mais de ", "uma pasta programa fará a cópia de todas elas. "},
                    0);
    MENUSELECT(71, 1, 2);
    return;
  }
  s.ULTBACK = today;
  writeTerminalConfig([&](Record& r) { r.set("ULTBACK", today); });
}

namespace {
// The tables, indexes and code lists a start creates (every one of them on a new program folder)
// are made durable together, with one sync of their disk before the main menu takes any work.
class StartCreations {
 public:
  StartCreations() { Table::deferCreationSyncs(); }
  ~StartCreations() {
    if (!ended_) (void)Table::endCreationSyncs();  // an early return: nothing to tell anyone
  }
  void end() {
    ended_ = true;
    if (Status st = Table::endCreationSyncs(); !st) screen::AVISOSN(st.message, 8);
  }

 private:
  bool ended_ = false;
};
}  // namespace

int runProgram(const std::optional<std::string>& terminal) {
  StartCreations creations;
  ProgramState& s = programState();
  s.CANOATUAL = CANOATUAL;
  s.CANOANTER = CANOANTER;
  s.MOS_MENS = false;
  s.HOJE = clock().today();
  s.LSAI = false;

  // Program folder.
  const std::string cwd = currentFolder();
  s.DIRINST = withSlash(cwd);
  const std::string envName = std::string("DTX20") + CANOATUAL;
  s.DIRDEF = env(envName.c_str()) ? trimBlanks(env(envName.c_str())) : std::string();
  ProgramFolder pf = resolveProgramFolder(env(envName.c_str()), cwd, env("XDG_DATA_HOME"), env("HOME"));
  if (pf.isDefault && !folderExists(pf.path)) {
    std::error_code ec;
    std::filesystem::create_directories(pf.path, ec);
    if (ec || !folderExists(pf.path)) {
      screen::AVISOSN(std::vector<std::string>{"Não foi possível criar a pasta do programa", pf.path, ec.message()}, 8);
      return 1;
    }
  }
  s.ROTADEF = pf.path;
  s.ARQDEF = withSlash(pf.path);
  s.LOCARQ = s.ARQDEF;  // until the data folder is chosen
  s.LOCTRAB = s.ARQDEF;
  // A misspelt folder in the environment: said in a box that waits, with the folder used instead.
  if (!pf.warning.empty()) screen::AVISOSN(std::vector<std::string>{pf.warning, "Pasta do programa usada: " + pf.path}, 0);

  // Terminal.
  s.NUSU = resolveTerminal(env("TERMINAL"), terminal, onNetworkFileSystem(pf.path), QUAL_USUR);

  // The code lists the program brings with it.
  std::string err;
  if (!installCodeLists(s.ARQDEF, nullptr, &err)) {
    screen::AVISOSN(std::vector<std::string>{"Não foi possível instalar as tabelas do programa na pasta", s.ARQDEF, err}, 8);
    return 1;
  }

  CRIACOR();
  if (Status why; !CONFIGURA(s.NUSU, &why)) {
    // in use, or the terminal's record cannot be written (its cause was shown where it arose)
    if (why.code == Status::Busy) screen::AVISOSN("Arquivo de configuração sendo usado no momento", 8);
    workAreas().closeAll();
    return 1;
  }
  loadConfig();
  paintStartScreen();
  s.NDIASEM = s.ULTBACK.empty() ? 0 : int(clock().today() - s.ULTBACK);
  loadDefine();
  if (!chooseDataFolder()) {
    workAreas().closeAll();
    return 0;
  }
  MONTA_ITENS(false);

  if (StartupCheck check = startupCheck(); check != StartupCheck::Ok) {
    // A shared table that failed was already reported by its open; only a held folder list
    // means that the terminal is running elsewhere.
    if (check == StartupCheck::TerminalInUse)
      screen::AVISOSN(std::string("O programa TX20") + CANOATUAL + " no terminal " + s.NUSU + " está em uso", 8);
    else
      screen::AVISOSN("As tabelas da pasta do programa " + storeContext().ARQDEF + " não puderam ser abertas", 8);
    workAreas().closeAll();
    screen::ENCHETELA(U' ', 7);
    return 1;
  }
  // A save this terminal left unfinished (a crash, a power cut) is finished before anything
  // reads the return tables.
  if (Status f = finishUnfinishedSave(); !f) screen::AVISOSN(f.message, 8);
  ABERTURA(42);
  registerDataFolder();

  s.OPCAO_1 = 1;
  s.NROLINHAS = 60;
  s.NRO_VIAS = 1;
  CRIA_SEQ();  // the terminal's printer record; NOMEIMP from it

  if (ABERTURA(72)) collectAlarms();
  ABERTURA(9);
  screen::FECHAJAN(10);

  s.MOS_MENS = true;
  VER_ATUAZ_ATE(21);
  creations.end();
  backupReminder();
  runMainLoop();
  workAreas().closeAll();
  return 0;
}

int MAIN(const std::optional<std::string>& terminal) {
  auto driver = screen::makeTerminalDriver();
  if (!driver) return 1;
  screen::setAbandonHandler([](screen::Abandon) { abandonRun(); });
  int status;
  {
    screen::ScreenSession session(*driver);
    status = runProgram(terminal);
  }
  driver.reset();
  return status;
}

}  // namespace tx::shell
