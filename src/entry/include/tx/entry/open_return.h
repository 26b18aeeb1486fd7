// The return open for editing on this terminal: its record variables and its work copies.
#pragma once

#include <string>
#include <vector>

#include "tx/store/record.h"
#include "tx/store/return_data.h"
#include "tx/store/table.h"

namespace tx::entry {

// One taxpayer's return while it is edited. The single-record data live here (the record
// variables of the register IMP09 and the totals IMP01); every list lives in the terminal's
// work copy TMP_nntt of its table, open exclusively in work area nn + 20 with the index of its
// kind (assets by line "str(I7_0)", debts by "str(I8_0)", most by "cpf"). Table 13 (the cash
// book) is edited in place and has no work copy.
struct OpenReturn {
  std::string cpf;              // 11 digits
  Record IMP09;                 // record variables of the register
  Record IMP01;                 // record variables of the totals
  bool newTaxpayer = false;     // registered by this opening (the identification screen comes first)
  bool recovered = false;       // rebuilt from the work copies an interrupted edit left (LRECUPERA)
  std::string CATVATUAL = "S";  // rural activity on screen: "S" Brazil, "N" abroad
  int OPCIR_1 = 0;              // section of the screen on show: screen x 10 + page
  // The carnê-leão page that opens a source list (sections 17, 18 and 24, variant OPCIR_1): the
  // person (the dependant's CPF, empty for the titular) and the kind of rows of the grid column
  // ("F" income from individuals, "E" abroad, "L" cash book, "P" social security, "I" tax paid).
  std::string leaoPerson, leaoKind;
  // Editing time (seconds since midnight): the count started at INI_DECLA, the last save at
  // SEM_SALV; SEMHORA while the operator paused the clock (Alt+H). The time counted before the
  // current start is in IMP09's TEM_USO.
  long INI_DECLA = 0, SEM_SALV = 0;
  bool SEMHORA = false;

  bool rural() const;       // TEMRURAL = "S"
  bool dependants() const;  // the work copy of IMP03 holds a dependant (code below 98)
};

// The tables a return keeps in work copies: 1-12 and 14-21.
const std::vector<int>& workCopyTables();
// The work area of the work copy of table `n` (n + 20).
constexpr int workArea(int n) { return n + 20; }

// The return as it stands now: the record variables and every work copy's records (cash book
// excluded). This is what a save writes and what the tax chain computes.
[[nodiscard]] ReturnData currentReturn(const OpenReturn& r);

}  // namespace tx::entry
