// Accumulated income (RRA): the tax of one row and the check of the rows' options.
#pragma once

#include <string>
#include <vector>

#include "tx/store/record.h"
#include "tx/tax/edition.h"
#include "tx/tax/return_data.h"

namespace tx::tax {

struct RraRowResult {
  std::vector<std::string> messages;  // missing months or month of receipt (with check)
};

// CALC_RAA: annual adjustment: I1_20 := 0, I1_25 := I1_4. Exclusive taxation ("N"):
// I1_25 := I1_4 + I1_17; base T = I1_25 - I1_6 - I1_12 over I1_21 months; I1_20 := its tax.
RraRowResult CALC_RAA(const Edition& e, Record& row, bool check);

// True when accumulated-income rows use both options ("Atenção! Todos os lançamentos devem ter
// a mesma opção de tributação").
bool mixedRraOptions(const ReturnData& data);

}  // namespace tx::tax
