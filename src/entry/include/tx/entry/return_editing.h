// Opening a return for editing (INIC_VAR), saving it back (SALVATUDO), leaving it, and the
// editing time and size of a return.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tx/entry/open_return.h"
#include "tx/store/table.h"
#include "tx/tax/calc.h"

namespace tx::entry {

// ---- work copies ------------------------------------------------------------------------
// Fills the terminal's work copies with `data` (every table but 13) and opens them exclusively
// in their areas with their indexes.
[[nodiscard]] Status fillWorkCopies(const ReturnData& data);
// Reads the work copies an interrupted edit left (their indexes built again on the way) into
// `out`, leaving them open. NotFound when a copy is missing; Invalid when they hold another CPF.
[[nodiscard]] Status readWorkCopies(const std::string& cpf, ReturnData& out);
// Writes the record variables into the work copies of IMP09 and IMP01, so that an interruption
// keeps them for recovery.
[[nodiscard]] Status writeRecordVariables(const OpenReturn& r);
void closeWorkCopies();

// ---- opening -----------------------------------------------------------------------------
// INIC_VAR: opens the return of `cpf` for editing into `ret` and the work copies. From the
// data folder, the return tables held while it is read (a save of another terminal is never
// half seen; the wait says "Aguardando outro Terminal carregar dados..."), the register marked
// open on this terminal (NUSUAT); with `recover`, from the work copies this terminal left. The
// status line says "Criando os dados." for a new taxpayer, "Reprocessando...." otherwise. The
// full computation runs over the loaded return.
[[nodiscard]] Status INIC_VAR(const std::string& cpf, bool recover, bool newTaxpayer, OpenReturn& ret,
                              const tax::CalcParams& params);

// ---- saving ------------------------------------------------------------------------------
struct SaveSettings {
  tax::CalcParams params;
  std::string NOMEAG;  // operator, for the usage log
};
// SALVATUDO: writes the open return back to the data folder, all tables or none (ReturnSave):
// lines of assets and debts numbered again, the full computation, the register's summary and
// DARF counts, the editing time. An intermediate save (final false) keeps the return open on
// this terminal and its work copies filled with what was saved; the final save clears the
// in-use mark, logs the editing time in USOLOG and closes the work copies.
[[nodiscard]] Status SALVATUDO(OpenReturn& ret, bool final, const SaveSettings& settings);

// Leaving without saving: the in-use mark cleared in the register (record lock 5 s), the work
// copies closed; the return tables keep what they had.
void leaveWithoutSaving(OpenReturn& ret);

// ---- pure parts --------------------------------------------------------------------------
// SALVE35: the rural activity record of `country` ("S" Brazil, "N" abroad) in the return's rural
// table (IMP15, one per country): found by CPF and country, or added with the starting values of
// a blank return (no 20 % option, cash book not kept for the LCDPR), so that the rural screens
// and the save always have it.
void SALVE35(ReturnData& data, std::string_view country);
// VETEMPO: editing seconds: what was counted before plus end - start (past midnight, end
// before start, 86 399 seconds are added).
long editingSeconds(long counted, long start, long end);
// "hh:mm:ss" of seconds.
std::string clockText(long seconds);
// VETAMHO: bytes of the work copies of `data` (header, records, end mark), at most 999 999.
long dataSize(const ReturnData& data);
// Whether the return's status is the protected one (a protected status of 0 protects nothing).
bool statusProtected(const Record& imp09, int STATRAVA);

}  // namespace tx::entry
