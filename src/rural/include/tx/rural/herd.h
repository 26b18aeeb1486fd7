// The herd movement of a rural activity record (IMP15): five kinds of animals, five movements
// each (I7_<movement><kind>), and the final stock they give.
#pragma once

#include <array>
#include <string>

#include "tx/store/record.h"

namespace tx::rural {

// The kinds in screen and document order: cattle, pigs, goats, donkeys, others (whose name is
// I7_V1).
inline constexpr std::array<const char*, 5> kHerdKinds = {"B", "S", "C", "A", "V1"};

// The field of movement `movement` (1 initial stock, 2 acquisitions, 3 births, 4 consumption
// and losses, 5 sales) of kind `kind`.
std::string herdField(int movement, const char* kind);

// Initial stock + acquisitions + births - consumption and losses - sales.
Decimal finalStock(const Record& activity, const char* kind);

// The message that refuses a herd whose final stock of some kind is below zero; "" when none is.
std::string herdProblem(const Record& activity);

}  // namespace tx::rural
