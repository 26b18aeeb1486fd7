// The automatic pendency check of the open return: its notes into the work copies.
#include "tx/entry/pendency_open.h"

#include "tx/entry/return_editing.h"

namespace tx::entry {

Status checkOpenReturn(OpenReturn& ret, const CheckContext& ctx, CheckOutcome* found) {
  ReturnData d = currentReturn(ret);
  tax::CalcResult calc = tax::calculate(d, ctx.params);
  CheckOutcome o = CONFERE(d, calc, ctx);
  writeNotes(d, o);
  if (const Record* reg = d.single(9)) ret.IMP09 = *reg;
  if (found) *found = o;
  if (Status s = fillWorkCopies(d); !s) return s;
  return writeRecordVariables(ret);
}

}  // namespace tx::entry
