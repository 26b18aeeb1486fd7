// The interactive program: program-wide state, start-up, main menu, command dispatch and exit.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tx/store/catalogue.h"
#include "tx/store/date.h"
#include "tx/store/decimal.h"

namespace tx {
struct Status;
}

namespace tx::screen {
class LMenu;
}

namespace tx::shell {

// One pending agenda alarm of today: time as four digits "hhmm" and its text.
struct Alarm {
  std::string time;
  std::string text;
};

// The program-wide state that lives for the whole run: one instance, whose store part (the
// terminal, the program, data and work folders, the message switch) is the very context the
// store reads, so a folder changed here is the folder every table opens in. Start-up fills it;
// tests set it directly. Folders keep their case; the L* forms end with "/".
struct ProgramState : StoreContext {
  // Terminal and folders (NUSU, ARQDEF, LOCARQ, LOCTRAB and DIRPROV are the store's).
  std::string NOMEAG;
  std::string DIRINST, DIRDEF, ROTADEF;
  std::string ROTADOANO, ROTA, DIRTRAB, DIRORIG;
  std::string ROTAANTER, ROTARECEI, ROTAJAVA, ROTABACK, LOCIRPF;

  // Settings of the terminal's CONFIG record.
  std::string OPCIRPF = "J";
  int QUEIMP = 1, QUEMOD = 1, QUEPAG = 1, QUECON = 1;
  std::string MOSIMP = "S", MOSTEL = "S", MOSCPF = "N";
  int COMPAGA = 1;
  std::string IMPBEM = "1", IMPBAL = "1", ULT_CPF, CPF, XDRIVE = "C";
  int SOESTE = 9, OPTTRAN = 0;
  Date ULTBACK;
  int ENV_STAT = 2, OPC_TRAN = 7, OPCFIM = 0, MARESQ = 0, INIFOL = 0, LINETI = 6, NRO_LIN = 60;

  // Settings of the office's DEFINE record.
  int TEMP_SAL = 0, COMO_SAL = 0, TEMP_DES = 0;
  std::string VER_ATUAL = "S", PROCESSA = "S", PROGCOMP, MEMORIZ;
  int STATRAVA = 0;
  Decimal NVALDOLAR;
  std::string CVALDOLAR;
  Date ADATVENC[8];
  int BOL_BANCO = 341;

  // Calendar of the run.
  Date HOJE;
  int NDIASEM = 0;

  // Printing.
  int NROLINHAS = 60, NRO_VIAS = 1;
  std::string NOMEIMP;
  std::string ITEM1, ITEM2, ITEM3, ITEM4, ITEM5, ITEM6A, ITEM6B, ITEM6C, ITEM7;

  // Dispatcher and flags.
  int OPCAO_1 = 1, NPOSMENU = 1;
  bool LESTOUNADECL = false, LBUSCACEP = true, LRECUPERA = false;
  bool LSAI = false;       // the operator confirmed the exit: the main loop ends
  bool menuStale = false;  // a command changed a text the menu bar shows

  // Agenda alarms still to fire today.
  std::vector<Alarm> AAGEN;

  // Set while a return is open by its editor: keeps what was typed for the recovery of an
  // interrupted return when the program must end at once (the terminal was lost).
  std::function<void()> keepOpenReturn;
};
ProgramState& programState();
// Back to the start values, the store's part included (tests).
void resetProgramState();

// ---- start-up -----------------------------------------------------------------------------
// The program: start-up, the main loop, exit. Returns the process status.
int MAIN(const std::optional<std::string>& terminal);
// Everything after the screen exists: start-up, main loop, exit (headless in tests).
int runProgram(const std::optional<std::string>& terminal);
// Opens CONFIG in area 42 and makes sure the terminal has its record; false when it cannot,
// with `why` (when given) Busy only when another terminal held CONFIG.
bool CONFIGURA(const std::string& terminal, Status* why = nullptr);
// Loads (creating first when missing) the terminal's CORES record into the screen colours.
void CRIACOR();
// Asks the terminal number (network folders only): "USUAR" and "EQUIP" from the environment.
std::string QUAL_USUR();
// Loads the CONFIG settings of the terminal (CONFIG open in area 42) into the state.
void loadConfig();
// Registers the data folder in the terminal's folder list DIRETtt (area 50) as the selected one.
void registerDataFolder();
// The backup reminder at start.
void backupReminder();
// The start screen: the background and the banner with the operator's name and the version date.
void paintStartScreen();
// The status line of the main screen: terminal, data folder (shortened in the middle to fit) and keys.
std::string mainStatusLine();

// ---- agenda alarms --------------------------------------------------------------------------
// Collects today's pending alarms of the operator from AGENDA (area 72).
void collectAlarms();
// Shows and removes every alarm at or before the current time (after each key of the main loop).
void checkAlarms();

// ---- main menu and dispatch -------------------------------------------------------------
// Builds the main menu bar's item tree into `menu` (actions call MENUSELECT).
void buildMainMenu(screen::LMenu& menu);
// Executes a main-menu command.
void MENUSELECT(int command, int a = 0, int b = 0);
// Commands of the main menu whose function is not available in this version yet.
const std::set<int>& unavailableCommands();
// The notice shown for them.
void notAvailable(int command);
// The main key loop until the operator leaves.
void runMainLoop();

// ---- the return's menu ---------------------------------------------------------------------
// The section a key shows while a return is open (F1 -> 11 ... Alt+Z -> 54); 0 for other keys.
int MUDATEL(int key);
// What decides which items of the return's menu show.
struct ReturnMenuCase {
  bool dependants = false;  // the return has dependants
  bool rural = false;       // TEMRURAL = "S"
  bool lcdpr = false;       // the rural cash book in LCDPR mode (TIPO_LANCA = 2)
  bool abroad = false;      // ZEB_EXTER = "S"
};
struct ReturnMenuItem {
  std::string text;
  int section = 0;
  std::string arg;  // "S"/"N" for the movables in Brazil / abroad
};
struct ReturnMenuGroup {
  std::string title;
  std::vector<ReturnMenuItem> items;
};
// The groups and sections of the return's menu, the same in both styles.
std::vector<ReturnMenuGroup> returnMenu(const ReturnMenuCase& c);
// The number an item carries in the text-mode ("N") style: 821, 822, 861, 862 for the movables.
std::string sectionNumberInOldStyle(const ReturnMenuItem& item);
// The section and argument an old-style number stands for (821 -> 82 "S", 862 -> 86 "N").
std::pair<int, std::string> sectionOfOldStyleNumber(int number);
// The return's menu in the terminal's style (OPCIRPF: "J" the window menu bar, "N" the text-mode
// style whose items carry their number and explain themselves in the status bar); each item runs
// `run`(section, arg).
void buildReturnMenu(screen::LMenu& menu, const ReturnMenuCase& c,
                     const std::function<void(int section, const std::string& arg)>& run);

// ---- print selection ------------------------------------------------------------------------
// Rebuilds the item texts within the limits of what is printed; `store` writes the selection to CONFIG.
void MONTA_ITENS(bool store = true);
void MOS_CONFIMP();
std::string SELITEMIMP(int command, int choice);
void printSelection(int command, int k);
void linesPerPage();
// Stores the print selection in the terminal's CONFIG record.
void storeSelection();
// The terminal's printer record (ListaIMP), created with "NAO DOS" and the system's default
// printer when missing; loads NOMEIMP from it.
void CRIA_SEQ();
// 45: the printer choice (mode 1 also rebuilds the menu bar, which shows the printer).
void CONFIMP(int mode);
// 51: prints the selection for the chosen contributors and sends the print file.
void SELECIONA();
// 52: sends the work folder's last print file again.
void reprint();

// ---- options --------------------------------------------------------------------------------
void sendingOption(int command, int a);     // 64, 65, 66
void screenSettings(int a);                 // 36
void removeOneCent();                       // 37
void markPhoneAndEmail(int a);              // 38
void postalCodeLookup();                    // 40,1
void showSection(int section);              // 121, 122, 123
void changeColours(int item);               // "Mudar as cores": the colour dialog, then the start screen again

// ---- exit -----------------------------------------------------------------------------------
// Exit: 91 asks first. Returns true when the program goes on.
bool ROTSAIDA(int command);
// Saves the operator name and ends the active window (the agenda's "Sair").
void FIMSISTEMA();
// The program must end at once (terminal lost, or left from the "too small" message): the open
// return is kept for recovery and every table is closed, releasing its locks.
void abandonRun();
// Writes the terminal's settings back to CONFIG.
bool writeConfig();

}  // namespace tx::shell
