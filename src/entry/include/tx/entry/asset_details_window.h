// The details window of an asset of the open return (VEJA_IMOV), opened from the code column of
// the assets list.
#pragma once

#include "tx/entry/open_return.h"
#include "tx/store/record.h"

namespace tx::entry {

// Shows the fields of the asset's kind of details (asset-code list CODBENS) over the list and
// checks them as they are typed (notary answer, area unit, RENAVAM, CNPJ, CPF or CNPJ of a right,
// NIRF, the dependant's CPF); the typed values are kept when the window is left. On leaving,
// JA_FEZ is set (with its notice when the details are incomplete). False when no window opened
// (a code without details or not in the list, a group that is empty or wrong).
// In a final return the heirs' box comes first: whether the heirs' default shares change for
// this asset (its share rows in the work copy of IMP20, edited in the shares grid) and whether it
// is still to be inventoried (FLAG2). Alt+B offers the office's institutions list (AuxBanco)
// except in a bank account's window; a document and name typed that the list lacks join it.
// `asset` is the current record of the assets' work copy (area 24), whose position the heirs'
// shares take.
bool VEJA_IMOV(Record& asset, OpenReturn& ret);

}  // namespace tx::entry
