// Money shown the Brazilian way inside the computation's messages ("1.903,98").
#pragma once

#include <string>

#include "tx/store/decimal.h"

namespace tx::tax {

// "@E" pictures: full stops between thousands, a decimal comma, two decimals; right-aligned in
// `width` characters (0: no padding).
std::string moneyBr(Decimal v, int width = 0);

}  // namespace tx::tax
