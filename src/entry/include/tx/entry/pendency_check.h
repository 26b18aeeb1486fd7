// The pendency check of a return (CONFERE): six stages over the return that find missing data,
// inconsistent values and values the official program would refuse, each finding a pending note
// of the notes table IMP11; the notice catalogue; the verdict. Pure: the screen and the batch
// command show the notes and save them with the return.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tx/entry/screen_navigation.h"
#include "tx/store/return_data.h"
#include "tx/tax/calc.h"

namespace tx::entry {

// The grade of a notice: informational notes count in no class.
enum class Grade { Info = 0, Error = 1, Danger = 2, Attention = 3 };
// "aviso", "erro", "perigo", "atencao".
const char* gradeName(Grade g);

// One row of the notice catalogue (the office's LisErro table starts from it): the stable code
// (CODERR), its grade, the text a note starts with (a check may append a suffix) and the screen
// where the data is entered (0: none).
struct NoticeEntry {
  int code = 0;
  Grade grade = Grade::Info;
  std::string_view text;
  int screen = 0;
};
// Every notice of the check, in code order. Code 99 has no text: the check gives it whole.
std::span<const NoticeEntry> noticeCatalogue();
// The catalogue row of `code`; nullptr when the catalogue lacks it.
const NoticeEntry* noticeEntry(int code);

// One finding: its code, its whole text, its grade, and where Ctrl+Enter on it jumps: screen
// (PAGINA), record in that screen's list (REGIS, 0 when none), sub-page (OPCIR) and column (COLUN).
struct PendingNote {
  int code = 0;
  std::string text;
  Grade grade = Grade::Info;
  int screen = 0, record = 0, page = 0, column = 0;
  bool operator==(const PendingNote&) const = default;
};

// What one run found and what it changed in the return.
struct CheckOutcome {
  std::vector<PendingNote> notes;
  int NQTDERR = 0;   // errors
  int NQTDPERI = 0;  // dangers
  int NQTDATEN = 0;  // attentions
  // Changes the check made to the return, in the system's words (each one also a note).
  std::vector<std::string> changes;
  bool LTEMERR() const { return !notes.empty(); }
};

// What a bank of the banks list (BANCOS) is allowed to do for a return.
struct BankPermit {
  bool deposit = false;  // DEPOSITO: the refund's deposit
  bool debit = false;    // DEBAUTO: the automatic debit of the quotas
};
// The banks list as the check reads it: bank number (3 digits) -> what it may do.
using BankPermits = std::map<std::string, BankPermit>;
// BANCOS rows (NUMBAN, DEPOSITO, DEBAUTO) as a BankPermits.
BankPermits bankPermits(const std::vector<Record>& BANCOS);

// What the check needs besides the return and its computation.
struct CheckContext {
  tax::CalcParams params;  // edition, today
  std::string CANOANTER = tax::YearDigits<-1>::text;
  // The banks list of the program folder; empty: the bank of the refund or debit is not checked.
  BankPermits banks;
};

// The stage labels of the run's header ("Cálculos da Pag. 4  " ... "Dados Cadastrais    ").
std::span<const std::string_view> stageLabels();

// CONFERE: runs the six stages over `data` (after the full computation `calc` of it) and gives
// every finding. The check changes only what a user expects it to: the completeness mark JA_FEZ
// of every asset, and an empty spouse CPF (CPFCONJU) taken from the spouse declared as a
// dependant; both are listed in `changes`. A payment of a code that no longer exists (50) is
// reported, never deleted.
CheckOutcome CONFERE(ReturnData& data, const tax::CalcResult& calc, const CheckContext& ctx);

// Writes the notes of a run into the return's notes table (IMP11): every earlier note of the
// check (CODERR not 0) goes, personal and imported notes (CODERR 0) stay, the new ones follow
// them. Texts are cut to the field's 75 characters; a record number above 999 is stored as 0.
void writeNotes(ReturnData& data, const CheckOutcome& outcome);

// The verdict lines after a run: "Declaração OK e pronta para transferir" when nothing was found;
// otherwise the warning of the classes found (mode 2, asked on the balance screen). Mode 3 (the
// automatic run) has no verdict.
std::vector<std::string> verdict(const CheckOutcome& outcome, int mode);
// The line "Conferido.  Resultado =======>  " with the three counters.
std::string resultLine(const CheckOutcome& outcome);

// Following a note (Ctrl+Enter in the notes list): the screen and page of the return where its
// data is entered; nullopt for a note that names no screen (personal and imported notes).
std::optional<ScreenAt> noteScreen(const Record& note);
// The notes list leaves the note being followed here and ends with Ctrl+J; the screen loop
// takes it (once) to show that screen next.
void followNote(const Record& note);
std::optional<ScreenAt> takeFollowedNote();
// Where the followed note leads inside the list of its screen: the row (0-based position among
// the list's rows, from REGIS) and the column (0-based, from COLUN) on page `page` (OPCIR). Armed
// by takeFollowedNote for a note that names a record; the first list opened afterwards takes it
// (once) and opens there when it shows that page.
struct NoteCell {
  int page = 0;
  long row = 0;
  int column = 0;
  bool operator==(const NoteCell&) const = default;
};
std::optional<NoteCell> takeFollowedCell();

}  // namespace tx::entry
