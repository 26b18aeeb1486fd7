// The waiting locks REC_LOCK, FIL_LOCK and ADD_REC: half-second polls, Esc, and their messages.
#include "tx/store/catalogue.h"
#include "tx/store/operator.h"

namespace tx {
namespace {

constexpr int kPollMs = 500;

const char* const kRecordFailed = "ATENÇÃO! Registro não ficou disponível. Dado nÃo será gravado.";
const char* const kTableFailed = "ATENÇÃO! Registro não ficou disponÍvel. Dado não será gravado.";
const char* const kAppendFailed = "ATENÇÃO! Registro não ficou disponível. Dado não será gravado.";

bool failed(const char* text, const Status& why) {
  op().messageLine("");
  std::vector<std::string> lines{text};
  // Anything but another holder is worth naming (a closed table, a disk error).
  if (why.code != Status::Busy && !why.message.empty()) lines.push_back(why.message);
  op().notice("", lines, Box::Error);
  return false;
}

bool succeeded(bool waited) {
  if (waited) op().messageLine("");
  return true;
}

Status noTable() { return Status::fail(Status::Invalid, "Nenhum arquivo aberto na área selecionada"); }

// Waits for `attempt` every half second: `halves` polls, or without limit when `unlimited`
// (then Esc is not read either). REC_LOCK tries before its pause, the others after it.
template <class Attempt>
bool waitFor(Attempt attempt, int halves, bool unlimited, bool pauseFirst, Status* why) {
  while (unlimited || (halves > 0 && !op().escPending())) {
    if (pauseFirst) op().pause(kPollMs);
    *why = attempt();
    if (*why) return true;
    if (why->code != Status::Busy) return false;
    if (!pauseFirst) op().pause(kPollMs);
    if (!unlimited) --halves;
  }
  return false;
}

}  // namespace

bool REC_LOCK(int seconds) {
  Table* t = workAreas().current();
  if (!t) return failed(kRecordFailed, noTable());
  Status why = t->tryLockRecord();
  if (why) return true;
  if (why.code != Status::Busy) return failed(kRecordFailed, why);
  op().messageLine("Aguardando registro ficar disponivel no arquivo " + workAreas().alias(workAreas().selected()));
  if (waitFor([&] { return t->tryLockRecord(); }, seconds * 2, false, false, &why)) return succeeded(true);
  return failed(kRecordFailed, why);
}

bool FIL_LOCK(int seconds) {
  Table* t = workAreas().current();
  if (!t) return failed(kTableFailed, noTable());
  Status why = t->tryLockTable();
  if (why) return true;
  if (why.code != Status::Busy) return failed(kTableFailed, why);
  op().messageLine("Aguardando arquivo ficar disponivel");
  if (waitFor([&] { return t->tryLockTable(); }, seconds * 2, seconds == 0, true, &why)) return succeeded(true);
  return failed(kTableFailed, why);
}

bool ADD_REC(int seconds) {
  Table* t = workAreas().current();
  if (!t) return failed(kAppendFailed, noTable());
  Status why = t->tryAppend();
  if (why) return true;
  if (why.code != Status::Busy) return failed(kAppendFailed, why);
  op().messageLine("Aguardando registro ficar disponível");
  if (waitFor([&] { return t->tryAppend(); }, seconds * 2, seconds == 0, true, &why)) return succeeded(true);
  return failed(kAppendFailed, why);
}

}  // namespace tx
