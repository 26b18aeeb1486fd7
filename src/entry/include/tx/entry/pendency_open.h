// The pendency check of the return open for editing (the automatic run when its notes are shown).
#pragma once

#include "tx/entry/open_return.h"
#include "tx/entry/pendency_check.h"
#include "tx/store/table.h"

namespace tx::entry {

// The banks list of the program folder (BANCOS, area 55) for the check; empty when it cannot be
// read (the banks are then not checked).
BankPermits programBanks();

// Checks the open return as it stands (record variables and work copies) and leaves the notes
// in the work copy of IMP11 (personal notes kept), the assets' marks in the work copy of IMP04
// and a spouse's CPF taken from the dependants in the record variables. What it found.
[[nodiscard]] Status checkOpenReturn(OpenReturn& ret, const CheckContext& ctx, CheckOutcome* found = nullptr);

}  // namespace tx::entry
