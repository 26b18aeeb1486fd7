// Private: the record lists of the rural activity (properties 34, assets 35, debts 36) of the
// activity in Brazil (variant 1) or abroad (variant 2).
#pragma once

#include <optional>

#include "tx/entry/section_columns.h"

namespace tx::entry {

std::optional<SectionDef> ruralSection(int opc, int variant, const SectionContext& ctx);

}  // namespace tx::entry
