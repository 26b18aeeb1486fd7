// The values a new (blank) return starts with, in its register and totals records.
#pragma once

#include "tx/store/date.h"
#include "tx/store/record.h"

namespace tx::entry {

// Sets, in a blank IMP09 or IMP01 record, the fields a new return starts with (status 2,
// simplified model allowed, answers "S"/"N", today's date...). Amounts stay 0, texts blank and
// dates empty; fields the record's layout lacks are skipped.
void applyBlankReturn(Record& record, const Clock& clock);

// A blank record of table 9 or 1 with the blank-return values (other tables: all blank).
Record blankRecord(int table, const Clock& clock);

}  // namespace tx::entry
