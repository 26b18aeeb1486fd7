// DbfTable's writes: appends, field changes, deletion marks, and writing a changed record with
// its memos, indexes and before-image so that a kill leaves it wholly old or wholly new.
#include "before_image.h"
#include "dbf_table.h"
#include "memo_file.h"
#include "tx/store/codepage.h"

namespace tx {

Status DbfTable::tryAppend() {
  Status s = flush();
  if (s.code != Status::Ok) return s;
  if (!recLocks_.empty()) {
    file_.unlock(kRecordBase, uint64_t(1) << 40);
    recLocks_.clear();
  }
  if (!exclusive() && !tableLocked_ && !intentHeld_) {
    if (auto e = file_.tryLock(kTableByte, 1, os::LockKind::Read))
      return Status::fail(os::isBusy(e) ? Status::Busy : Status::IoError,
                          "Registro não ficou disponível em " + upperAscii(name()));
    intentHeld_ = true;
  }
  const uint64_t reopens = reopens_;
  bof_ = false;
  std::string blank = blankRecord();
  if (exclusive()) {
    // written whole at its unlock: nobody else can see the table meanwhile
    pendingAppend_ = true;
    recno_ = hdr_.recCount + 1;
    eof_ = false;
    rec_ = blank;
    orig_ = blank;
    dirty_ = true;
    memoPending_.clear();
    posValid_ = false;
    curEntry_.clear();
    return Status::ok();
  }
  // The blank record goes in marked deleted and outside the indexes, so that a terminal that
  // dies before writing it leaves nothing visible; its unlock writes it whole and indexes it.
  Guard g(this, true);
  if (g.status.code != Status::Ok || reopens != reopens_) {
    releaseLocks();
    if (g.status.code != Status::Ok) return g.status;
    return lostToReplacement();
  }
  uint32_t n = hdr_.recCount + 1;
  std::string bytes = blank;
  bytes[0] = '*';
  bytes += '\x1A';
  if (auto e = file_.writeAt(recOffset(n), bytes.data(), bytes.size()))
    return Status::fail(Status::IoError, "Não foi possível incluir registro em " + name() + ": " + e.text());
  hdr_.recCount = n;
  hdr_.counter += 2;
  if ((s = writeHeader()).code != Status::Ok) return s;
  if (!tableLocked_) {
    if (auto e = file_.tryLock(kRecordBase + n, 1, os::LockKind::Write)) {
      // the blank record stays behind marked deleted, seen by nobody
      releaseLocks();
      return Status::fail(os::isBusy(e) ? Status::Busy : Status::IoError,
                          "Registro não ficou disponível em " + upperAscii(name()));
    }
    recLocks_.insert(n);
  }
  recno_ = n;
  eof_ = false;
  rec_ = blank;
  orig_ = blank;
  dirty_ = true;
  unindexed_ = true;
  memoPending_.clear();
  posValid_ = false;
  curEntry_.clear();
  return Status::ok();
}

Status DbfTable::put(int field, const Value& value) {
  if (field < 0 || field >= int(layout_.fields.size()))
    return Status::fail(Status::Invalid, "Campo inexistente em " + upperAscii(name()));
  if (Status s = beginChange(); s.code != Status::Ok) return s;
  const FieldDef& f = layout_.fields[field];
  if (f.type == FieldType::Memo) {
    auto* s = std::get_if<std::string>(&value);
    if (!s) return Status::fail(Status::Invalid, "Valor de tipo errado para o campo " + f.name);
    memoPending_[field] = utf8ToCp850(*s);
    dirty_ = true;
    return Status::ok();
  }
  std::string err = dbf::encode(f, value, rec_.data() + slots_.offset[field]);
  if (!err.empty()) return Status::fail(Status::Invalid, err);
  dirty_ = true;
  return Status::ok();
}

Status DbfTable::beginChange() {
  if (eof_) return Status::fail(Status::Invalid, "Nenhum registro posicionado em " + upperAscii(name()));
  if (!holdsLock()) return Status::fail(Status::Invalid, "Registro de " + upperAscii(name()) + " não está travado para gravação");
  if (!dirty_) orig_ = rec_;
  return Status::ok();
}

Status DbfTable::setDeletedFlag(char flag) {
  if (Status s = beginChange(); s.code != Status::Ok) return s;
  rec_[0] = flag;
  dirty_ = true;
  return Status::ok();
}

Status DbfTable::deleteRecord() { return setDeletedFlag('*'); }

Status DbfTable::recall() { return setDeletedFlag(' '); }

Status DbfTable::deleteKey(const Value& key, uint32_t* count) {
  if (count) *count = 0;
  if (order_ == 0) return Status::fail(Status::Invalid, "Nenhum índice ativo em " + upperAscii(name()));
  if (Status s = flush(); s.code != Status::Ok) return s;
  Order& o = orders_[order_ - 1];
  bool ok = false;
  const std::string k = o.expr->seekKey(key, &ok);
  if (!ok) return Status::fail(Status::Invalid, "Chave inválida para " + upperAscii(name()));
  Guard g(this, true);
  if (g.status.code != Status::Ok) return g.status;
  setEof();
  // The live records of the key, read under the update lock; an index entry that does not
  // match its record gets the index rebuilt once, then the walk again.
  std::vector<uint32_t> marked;
  for (int attempt = 0;; ++attempt) {
    marked.clear();
    bool damaged = false;
    std::string raw;
    IndexFile& ix = *orders_[order_ - 1].file;
    for (IndexFile::Pos p = ix.lowerBound(k); p.valid() && !damaged; p = ix.next(p)) {
      std::string_view e = ix.entryAt(p);
      if (e.empty() || e.compare(0, k.size(), k) != 0) break;
      const uint32_t r = IndexFile::recnoOf(e);
      damaged = r < 1 || r > hdr_.recCount;
      if (!damaged) {
        if (Status s = readRecord(r, &raw); s.code != Status::Ok) return s;
        if (std::string why = dbf::checkRecord(layout_, raw); !why.empty())
          return Status::fail(Status::Corrupt, "O arquivo " + name() + " está danificado: registro " +
                                                   std::to_string(r) + ", " + why);
        damaged = entryFor(raw, r, order_) != e;
      }
      if (!damaged && raw[0] != '*') marked.push_back(r);
    }
    if (!damaged && !ix.corrupt()) break;
    if (attempt > 0)
      return Status::fail(Status::Corrupt, "O índice de " + upperAscii(name()) + " está danificado e não pôde ser refeito");
    ix.markCorrupt();
    if (Status s = buildIndex(orders_[order_ - 1], true); s.code != Status::Ok) return s;
  }
  if (marked.empty()) return Status::ok();
  // Every lock before any mark: a record held elsewhere leaves the table as it was.
  std::vector<uint32_t> taken;
  bool intentTaken = false;
  auto letGo = [&] {
    for (uint32_t r : taken) {
      file_.unlock(kRecordBase + r, 1);
      recLocks_.erase(r);
    }
    if (intentTaken && recLocks_.empty()) {
      file_.unlock(kTableByte, 1);
      intentHeld_ = false;
    }
  };
  if (!exclusive() && !tableLocked_) {
    if (!intentHeld_) {
      if (auto e = file_.tryLock(kTableByte, 1, os::LockKind::Read))
        return Status::fail(os::isBusy(e) ? Status::Busy : Status::IoError,
                            "Registro não ficou disponível em " + upperAscii(name()));
      intentHeld_ = intentTaken = true;
    }
    for (uint32_t r : marked) {
      if (recLocks_.count(r)) continue;
      if (auto e = file_.tryLock(kRecordBase + r, 1, os::LockKind::Write)) {
        letGo();
        return Status::fail(os::isBusy(e) ? Status::Busy : Status::IoError,
                            "Registro não ficou disponível em " + upperAscii(name()));
      }
      recLocks_.insert(r);
      taken.push_back(r);
    }
  }
  const bool closes = !exclusive() || !deferred_;  // an exclusive open may hold a change open already
  Status s;
  if (closes) {
    hdr_.counter += 1;  // odd until the change is whole
    s = writeHeader();
  }
  if (s.code == Status::Ok && g_writeHook) g_writeHook("changing");
  for (size_t i = 0; s.code == Status::Ok && i < marked.size(); ++i)
    if (auto e = file_.writeAt(recOffset(marked[i]), "*", 1))
      s = Status::fail(Status::IoError, "Não foi possível gravar em " + name() + ": " + e.text());
  if (s.code == Status::Ok && closes) {
    hdr_.counter += 1;
    s = writeHeader();
  }
  letGo();
  if (s.code == Status::Ok && count) *count = uint32_t(marked.size());
  posValid_ = false;
  return s;
}

void DbfTable::discardChange() {
  if (!dirty_) return;
  dirty_ = false;
  memoPending_.clear();
  if (pendingAppend_ || unindexed_) {
    pendingAppend_ = false;
    unindexed_ = false;
    setEof();
    return;
  }
  rec_ = orig_;
}

Status DbfTable::saveBeforeImage() {
  if (!before_.isOpen()) {
    std::string bp = beforeimage::pathFor(path_);
    os::Err e = os::File::open(bp, &before_);
    if (e.code == ENOENT) {
      e = os::File::create(bp, &before_);
      if (e.code == EEXIST) e = os::File::open(bp, &before_);
    }
    if (e) return Status::fail(Status::IoError, "Não foi possível gravar em " + name() + ": " + e.text());
  }
  beforeimage::Image im{hdr_.generation, hdr_.counter, recno_, orig_, rec_};
  if (auto e = beforeimage::write(before_, im))
    return Status::fail(Status::IoError, "Não foi possível gravar em " + name() + ": " + e.text());
  return Status::ok();
}

Status DbfTable::restoreTornRecord() {
  std::string bp = beforeimage::pathFor(path_);
  if (!os::exists(bp)) return Status::ok();
  os::File bf;
  beforeimage::Image im;
  if (os::File::open(bp, &bf, true) || !beforeimage::read(bf, hdr_.recLen, &im)) return Status::ok();
  if (im.generation != hdr_.generation || im.counter != hdr_.counter || im.recno < 1 || im.recno > hdr_.recCount)
    return Status::ok();  // the image of another change, already whole
  std::string now;
  if (Status s = readRecord(im.recno, &now); s.code != Status::Ok) return s;
  if (now == im.after || now == im.before) return Status::ok();
  if (auto e = file_.writeAt(recOffset(im.recno), im.before.data(), im.before.size()))
    return Status::fail(Status::IoError, "Não foi possível gravar em " + name() + ": " + e.text());
  return Status::ok();
}

Status DbfTable::flush() {
  if (!dirty_) return Status::ok();
  Guard g(this, true);
  if (g.status.code != Status::Ok) return g.status;
  if (!holdsLock()) {
    // the lock went (with a table replaced by another terminal): nothing is written without it
    discardChange();
    return Status::fail(Status::Busy, "Registro de " + upperAscii(name()) +
                                          " não está mais travado: a alteração não foi gravada");
  }
  dirty_ = false;
  Status s;
  bool appending = pendingAppend_;
  bool fresh = pendingAppend_ || unindexed_;  // not in the indexes yet
  if (!exclusive() || !deferred_) {
    hdr_.counter += 1;  // odd until the change is whole
    if ((s = writeHeader()).code != Status::Ok) return s;
    if (exclusive()) deferred_ = true;
  }
  if (g_writeHook) g_writeHook("changing");
  for (auto& [field, text] : memoPending_) {
    const FieldDef& f = layout_.fields[field];
    char* slot = rec_.data() + slots_.offset[field];
    long old = std::atol(std::string(orig_.data() + slots_.offset[field], f.width).c_str());
    std::string err;
    uint32_t block = memo::write(memo_, old > 0 ? uint32_t(old) : 0, text, &err);
    if (!err.empty()) return Status::fail(Status::IoError, err);
    std::string t = block ? std::to_string(block) : std::string();
    std::memset(slot, ' ', f.width);
    std::memcpy(slot + f.width - t.size(), t.data(), t.size());
  }
  memoPending_.clear();
  if (appending) {
    // Written marked deleted, then counted, then given its own mark: a process killed on the way
    // leaves a record that no reader (this engine or another tool) shows.
    std::string bytes = rec_;
    bytes[0] = '*';
    bytes += '\x1A';
    if (auto e = file_.writeAt(recOffset(recno_), bytes.data(), bytes.size()))
      return Status::fail(Status::IoError, "Não foi possível gravar em " + name() + ": " + e.text());
    hdr_.recCount += 1;
    pendingAppend_ = false;
    if ((s = writeHeader()).code != Status::Ok) return s;
    if (rec_[0] != '*')
      if (auto e = file_.writeAt(recOffset(recno_), rec_.data(), 1))
        return Status::fail(Status::IoError, "Não foi possível gravar em " + name() + ": " + e.text());
  } else if (unindexed_) {
    // an append of this handle, blank and marked deleted until now: its bytes, then its mark
    std::string bytes = rec_;
    bytes[0] = '*';
    if (auto e = file_.writeAt(recOffset(recno_), bytes.data(), bytes.size()))
      return Status::fail(Status::IoError, "Não foi possível gravar em " + name() + ": " + e.text());
    if (rec_[0] != '*')
      if (auto e = file_.writeAt(recOffset(recno_), rec_.data(), 1))
        return Status::fail(Status::IoError, "Não foi possível gravar em " + name() + ": " + e.text());
  } else if (rec_.compare(1, std::string::npos, orig_, 1, std::string::npos) == 0) {
    // only the deletion mark changed: one byte, which no kill can leave half written
    if (auto e = file_.writeAt(recOffset(recno_), rec_.data(), 1))
      return Status::fail(Status::IoError, "Não foi possível gravar em " + name() + ": " + e.text());
  } else {
    if ((s = saveBeforeImage()).code != Status::Ok) return s;
    if (auto e = file_.writeAt(recOffset(recno_), rec_.data(), rec_.size()))
      return Status::fail(Status::IoError, "Não foi possível gravar em " + name() + ": " + e.text());
  }
  for (size_t i = 0; i < orders_.size(); ++i) {
    std::string oldE = fresh ? std::string() : entryFor(orig_, recno_, int(i) + 1);
    std::string newE = entryFor(rec_, recno_, int(i) + 1);
    if (oldE == newE) continue;
    if (!fresh) orders_[i].file->remove(oldE);
    orders_[i].file->insert(newE);
    if (!exclusive()) {
      std::string err = orders_[i].file->flush();
      if (!err.empty()) return Status::fail(Status::IoError, err);
    }
  }
  unindexed_ = false;
  if (!exclusive()) hdr_.counter += 1;
  if ((s = writeHeader()).code != Status::Ok) return s;
  if (order_ > 0) curEntry_ = entryFor(rec_, recno_, order_);
  posValid_ = false;
  return Status::ok();
}

// Exclusive opens keep index pages in memory between writes; this writes them and closes the
// change (even counter). A crash before it leaves an odd counter and the indexes are rebuilt.
Status DbfTable::commitDeferred() {
  if (!deferred_) return Status::ok();
  for (auto& o : orders_) {
    std::string err = o.file->flush();
    if (!err.empty()) return Status::fail(Status::IoError, err);
  }
  hdr_.counter += 1;
  deferred_ = false;
  return writeHeader();
}

Status DbfTable::sync() {
  Status s = flush();
  if (s.code == Status::Ok) s = commitDeferred();
  if (s.code != Status::Ok) return s;
  auto failed = [&](const std::string& what, const os::Err& e) {
    return Status::fail(Status::IoError, "Não foi possível gravar " + what + ": " + e.text());
  };
  for (auto& o : orders_) {
    os::File f;  // syncing any description of the file writes all of its pages
    if (auto e = os::File::open(o.path, &f)) return failed(os::baseOf(o.path), e);
    if (auto e = f.sync()) return failed(os::baseOf(o.path), e);
  }
  if (memo_.isOpen())
    if (auto e = memo_.sync()) return failed(os::baseOf(memoPathFor(path_)), e);
  if (auto e = file_.sync()) return failed(name(), e);
  return Status::ok();
}

}  // namespace tx
