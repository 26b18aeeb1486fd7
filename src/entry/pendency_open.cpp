// The automatic pendency check of the open return: its notes into the work copies.
#include "tx/entry/pendency_open.h"

#include "tx/entry/return_editing.h"
#include "tx/store/catalogue.h"

namespace tx::entry {

BankPermits programBanks() {
  const bool wasOpen = workAreas().table(55) != nullptr;
  const int area = workAreas().selected();
  if (!wasOpen) {
    // a program folder without the list (its code lists not installed) checks no bank
    auto e = catalogueEntry(55);
    if (!e || findFile(e->folder, e->name + ".DBF").empty() || !ABERTURA(55)) return {};
  }
  std::vector<Record> rows;
  if (Table* t = workAreas().table(55))
    for (t->goTop(); !t->eof(); t->skip()) rows.push_back(t->record());
  BankPermits banks = bankPermits(rows);  // before the table (and its layout) goes
  if (!wasOpen) workAreas().close(55);
  workAreas().select(area);
  return banks;
}

Status checkOpenReturn(OpenReturn& ret, const CheckContext& given, CheckOutcome* found) {
  CheckContext ctx = given;
  if (ctx.banks.empty()) ctx.banks = programBanks();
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
