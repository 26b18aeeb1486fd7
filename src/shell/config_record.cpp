// Writing this terminal's CONFIG record under its record lock.
#include "config_record.h"

#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/operator.h"

namespace tx::shell {

bool writeTerminalConfig(const std::function<void(Record&)>& write) {
  int previous = workAreas().selected();
  Table* t = workAreas().table(42);
  bool opened = false;
  if (!t) {
    if (!ABERTURA(42)) return false;
    t = workAreas().table(42);
    opened = true;
  }
  selectArea(42);
  bool ok = false;
  if (ensureTerminalRecord(42, programState().NUSU) && REC_LOCK(5)) {
    Record r = t->record();
    write(r);
    Status s = t->putRecord(r);
    ok = confirmWrite(s, t->unlock());
  }
  if (opened) workAreas().close(42);
  workAreas().select(previous);
  return ok;
}

bool confirmWrite(const Status& change, const Status& unlock) {
  if (change && unlock) return true;
  op().notice("", {"ATENÇÃO! Dado não foi gravado.", (!change ? change : unlock).message}, Box::Error);
  return false;
}

}  // namespace tx::shell
