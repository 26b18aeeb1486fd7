// The checks the entry screens make on a return's values, for a return that arrives whole (the
// batch load): normalise what the screens normalise, refuse what they refuse.
#pragma once

#include <string>

#include "tx/store/return_data.h"

namespace tx::entry {

// Checks and normalises `r` in place: S/N answers upper-cased (USAPADRAO must be "S" or "N",
// the other answers "S", "N" or blank), CPF fields reduced to their digits and checked, CPF/CNPJ
// fields formatted with their separators and checked, income rows of a dependant bound to a
// dependant's CPF. Empty when the return is good; else the first refusal: table, row, field and
// the screens' message ("IMP02 linha 2 I1_8: CPF digitado não consta na relação dos
// dependentes"). A refused return must not be written.
[[nodiscard]] std::string checkReturn(ReturnData& r);

}  // namespace tx::entry
