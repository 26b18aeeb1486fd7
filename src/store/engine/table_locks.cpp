// DbfTable's locks: record and table locks, the waiting update byte, and letting them go.
#include "dbf_table.h"

namespace tx {

Status DbfTable::tryLockRecord() {
  if (eof_) return Status::fail(Status::Invalid, "Nenhum registro posicionado em " + upperAscii(name()));
  if (holdsLock()) return Status::ok();
  if (stale_) return lostToReplacement();  // position the cursor again first
  if (!intentHeld_) {
    if (auto e = file_.tryLock(kTableByte, 1, os::LockKind::Read))
      return Status::fail(os::isBusy(e) ? Status::Busy : Status::IoError,
                          "Registro não ficou disponível em " + upperAscii(name()));
    intentHeld_ = true;
  }
  if (auto e = file_.tryLock(kRecordBase + recno_, 1, os::LockKind::Write)) {
    if (recLocks_.empty()) {
      file_.unlock(kTableByte, 1);
      intentHeld_ = false;
    }
    return Status::fail(os::isBusy(e) ? Status::Busy : Status::IoError,
                        "Registro não ficou disponível em " + upperAscii(name()));
  }
  recLocks_.insert(recno_);
  // what the record holds now, not what was read before the lock
  const uint64_t reopens = reopens_;
  Guard g(this, false);
  if (g.status.code != Status::Ok || reopens != reopens_) {
    // the table was replaced (packed) meanwhile: the lock went with the old file, and this
    // record number may name another record now
    releaseLocks();
    if (g.status.code != Status::Ok) return g.status;
    return lostToReplacement();
  }
  if (!load(recno_)) {
    // a record that cannot be read (damaged) is not handed out for a change; other locks stay
    file_.unlock(kRecordBase + recno_, 1);
    recLocks_.erase(recno_);
    if (recLocks_.empty() && !tableLocked_) {
      file_.unlock(kTableByte, 1);
      intentHeld_ = false;
    }
    setEof();
    Status why = readError_;
    return why.code != Status::Ok ? why : Status::fail(Status::Invalid, "Nenhum registro posicionado em " + upperAscii(name()));
  }
  if (order_ > 0) curEntry_ = entryFor(rec_, recno_, order_);
  posValid_ = false;
  return Status::ok();
}

Status DbfTable::lostToReplacement() {
  return Status::fail(Status::Busy, "Registro não ficou disponível em " + upperAscii(name()) +
                                        ": o arquivo foi reorganizado por outro terminal");
}

Status DbfTable::tryLockTable() {
  if (exclusive() || tableLocked_) return Status::ok();
  Status s = flush();
  if (s.code != Status::Ok) return s;
  if (auto e = file_.tryLock(kTableByte, 1, os::LockKind::Write))
    return Status::fail(os::isBusy(e) ? Status::Busy : Status::IoError,
                        "Arquivo " + upperAscii(name()) + " não ficou disponível");
  tableLocked_ = true;
  intentHeld_ = false;
  if (!recLocks_.empty()) {
    file_.unlock(kRecordBase, uint64_t(1) << 40);
    recLocks_.clear();
  }
  const uint64_t reopens = reopens_;
  Guard g(this, false);
  if (g.status.code != Status::Ok || reopens != reopens_) {
    releaseLocks();
    if (g.status.code != Status::Ok) return g.status;
    return lostToReplacement();
  }
  if (!eof_ && !load(recno_)) setEof();
  return Status::ok();
}

Status DbfTable::refreshUnderUpdateLock() {
  file_.unlock(kUpdateByte, 1);
  if (Status s = lockUpdate(file_, os::LockKind::Write); s.code != Status::Ok) return s;
  Status s = refreshHeader(true);
  file_.unlock(kUpdateByte, 1);
  if (Status r = lockUpdate(file_, os::LockKind::Read); r.code != Status::Ok) return r;
  return s;
}

Status DbfTable::lockUpdate(const os::File& f, os::LockKind kind) {
  auto attempt = [&]() -> int {  // 1 taken, 0 held elsewhere, -1 failed
    os::Err e = f.tryLock(kUpdateByte, 1, kind);
    if (!e) return 1;
    return os::isBusy(e) ? 0 : -1;
  };
  auto failed = [&] { return Status::fail(Status::IoError, "Não foi possível ler " + name() + ": erro ao travar o arquivo"); };
  int r = attempt();
  for (int i = 0; r == 0 && i < kQuickPolls; ++i) {
    ::usleep(1000);
    r = attempt();
  }
  if (r != 0) return r > 0 ? Status::ok() : failed();
  // a terminal stopped in the middle of a change (or a very slow disk): tell the operator
  op().messageLine("Aguardando arquivo ficar disponivel");
  for (int waited = 0; r == 0 && waited < kUpdateWaitLimitMs && !op().escPending(); waited += 500) {
    op().pause(500);
    r = attempt();
  }
  op().messageLine("");
  if (r > 0) return Status::ok();
  if (r < 0) return failed();
  return Status::fail(Status::Busy, "Arquivo " + upperAscii(name()) + " não ficou disponível");
}

void DbfTable::releaseLocks() {
  // one call releases the table byte and every record lock (the update byte between them is
  // never held outside an operation)
  if (!recLocks_.empty() || tableLocked_ || intentHeld_) file_.unlock(kTableByte, 0);
  recLocks_.clear();
  tableLocked_ = false;
  intentHeld_ = false;
}

Status DbfTable::unlock() {
  Status s = flush();
  // a change that could not be written is dropped here: no later cursor move writes it
  if (s.code != Status::Ok) discardChange();
  if (exclusive()) return s;
  releaseLocks();
  return s;
}

}  // namespace tx
