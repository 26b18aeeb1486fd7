// The rural cash-book export file (fixed-position lines "01" ... "07"): the export of the final
// result (first line "IRARURAL...") or the backup copy of the cash book. Pure functions.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tx/store/return_data.h"

namespace tx::rural {

struct CashBookFile {
  bool finalResult = false;        // the export of the final result (TIPO_LANCA 1), else the backup (2)
  std::vector<Record> entries;     // IMP19, from lines "03"
  std::array<Decimal, 12> receipts{}, expenses{};
  std::array<bool, 12> monthGiven{};
  Decimal I5_09, I5_10;            // advances, summed over the lines "04"
  std::vector<Record> properties;  // IMP16, from lines "07"
};

struct CashBookParse {
  bool ok = false;
  std::string error;  // "Linha N: ..." when not ok
  CashBookFile file;
};

// LCXRURAL, reading: every line checked (dates, types, amounts) before anything is taken.
[[nodiscard]] CashBookParse parseRuralCashBook(std::string_view text);

// LCXRURAL, taking it into a registered return: TEMRURAL "S"; every cash-book entry replaced by
// the file's; the months given, the advances and TIPO_LANCA in the activity record of Brazil
// (created when missing); the file's properties only when the return has none. Returns the
// tables changed.
std::vector<int> applyRuralCashBook(const CashBookFile& file, ReturnData& data);

}  // namespace tx::rural
