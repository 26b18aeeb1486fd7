// DbfTable's file and header: opening, the shared header page, the update byte around each
// operation, staleness (another terminal's changes, a replaced file) and the header's writes.
#include <cerrno>

#include "dbf_table.h"

namespace tx {

Status DbfTable::openFile() {
  os::Err e0 = os::File::open(path_, &file_);
  if (e0 && (e0.code == EACCES || e0.code == EROFS) && !exclusive()) e0 = os::File::open(path_, &file_, true);  // read-only disk or file
  if (auto e = e0) {
    if (e.code == ENOENT) return Status::fail(Status::NotFound, "Arquivo " + path_ + " não existe!");
    return Status::fail(Status::IoError, "Não foi possível abrir " + name() + ": " + e.text());
  }
  auto lk = exclusive() ? os::LockKind::Write : os::LockKind::Read;
  if (auto e = file_.tryLock(kOpenByte, 1, lk)) {
    file_.close();
    if (os::isBusy(e)) return Status::fail(Status::Busy, upperAscii(name()) + " está em uso por outro terminal");
    return Status::fail(Status::IoError, "Não foi possível abrir " + name() + ": " + e.text());
  }
  file_.identity(&dev_, &ino_);
  mapHeader();
  if (!exclusive()) {
    if (Status s = lockUpdate(file_, os::LockKind::Write); s.code != Status::Ok) {
      unmapHeader();
      file_.close();
      return s;
    }
  }
  layout_.name = tableName(path_);
  std::string err = dbf::readHeader(file_, name(), &hdr_, &layout_);
  if (err.empty() && (hdr_.counter & 1) && !(hdr_.flags & dbf::kFlagReplaced)) {
    // a writer died halfway through a change: its record is made whole again and every index
    // of the table is rebuilt when attached
    Status fixed = restoreTornRecord();
    if (fixed.code == Status::Ok) {
      hdr_.generation = dbf::newGeneration();
      hdr_.counter += 1;
      fixed = writeHeader();
    }
    if (fixed.code != Status::Ok) err = fixed.message;
  }
  if (!exclusive()) file_.unlock(kUpdateByte, 1);
  if (!err.empty()) {
    unmapHeader();
    file_.close();
    return Status::fail(Status::Corrupt, err);
  }
  slots_ = FieldSlots::of(layout_);
  if (hasMemo(layout_)) {
    std::string mp = memoPathFor(path_);
    if (auto e = os::File::open(mp, &memo_)) {
      file_.close();
      return Status::fail(Status::Corrupt, "Arquivo de memos " + os::baseOf(mp) + " não encontrado ou ilegível: " + e.text());
    }
  }
  // a replaced flag left by a packer that died before its rename: this is still the table
  if (hdr_.flags & dbf::kFlagReplaced) {
    uint64_t d = 0, i = 0;
    if (!os::identityOf(path_, &d, &i) && d == dev_ && i == ino_) {
      if (!exclusive()) {
        if (Status s = lockUpdate(file_, os::LockKind::Write); s.code != Status::Ok) {
          unmapHeader();
          file_.close();
          memo_.close();
          return s;
        }
      }
      unsigned char b[32];
      Status cleared;
      if (!file_.readAt(0, b, 32)) {
        hdr_ = dbf::Header::parse(b);
        hdr_.flags &= uint8_t(~dbf::kFlagReplaced);
        cleared = writeHeader();
      }
      if (!exclusive()) file_.unlock(kUpdateByte, 1);
      if (cleared.code != Status::Ok) {
        unmapHeader();
        file_.close();
        memo_.close();
        return cleared;
      }
    } else {
      unmapHeader();
      file_.close();
      memo_.close();
      return openFile();
    }
  }
  setEof();
  return Status::ok();
}

Status DbfTable::writeHeader() {
  unsigned char b[32];
  hdr_.write(b);
  if (map_) {
    std::memcpy(map_, b, 32);
    __atomic_store_n(reinterpret_cast<uint32_t*>(map_ + 16), hdr_.counter, __ATOMIC_RELEASE);
    return Status::ok();
  }
  if (auto e = file_.writeAt(0, b, 32)) return Status::fail(Status::IoError, "Não foi possível gravar " + name() + ": " + e.text());
  return Status::ok();
}

Status DbfTable::beginOp(bool write) {
  if (opDepth_++ > 0) {
    if (write && !opWrite_ && !exclusive()) {  // a read operation that turns into a write
      if (Status s = lockUpdate(file_, os::LockKind::Write); s.code != Status::Ok) return s;
      opWrite_ = true;
      return refreshHeader(true);
    }
    return Status::ok();
  }
  opWrite_ = write;
  if (exclusive()) return Status::ok();
  if (Status s = lockUpdate(file_, write ? os::LockKind::Write : os::LockKind::Read); s.code != Status::Ok) return s;
  return refreshHeader(write);
}

void DbfTable::endOp() {
  if (--opDepth_ > 0) return;
  if (!exclusive()) file_.unlock(kUpdateByte, 1);
  opWrite_ = false;
}

Status DbfTable::refreshHeader(bool write) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    unsigned char b[32];
    if (!readFixed(b))
      return Status::fail(Status::Corrupt, "O arquivo " + name() + " está danificado: cabeçalho ilegível");
    dbf::Header h = dbf::Header::parse(b);
    if (h.headerLen != hdr_.headerLen || h.recLen != hdr_.recLen)
      return Status::fail(Status::Corrupt, "O arquivo " + name() + " está danificado: cabeçalho alterado");
    if (h.flags & dbf::kFlagReplaced) {
      Status s = reopenReplaced();
      if (s.code != Status::Ok) return s;
      if (!exclusive() && (s = lockUpdate(file_, write ? os::LockKind::Write : os::LockKind::Read)).code != Status::Ok)
        return s;
      continue;
    }
    bool changed = h.counter != hdr_.counter || h.generation != hdr_.generation;
    uint64_t size = 0;
    if (changed && !file_.size(&size) && uint64_t(h.headerLen) + uint64_t(h.recCount) * h.recLen > size)
      return Status::fail(Status::Corrupt, "O arquivo " + name() + " está danificado: contém menos registros do que o cabeçalho indica");
    hdr_ = h;
    if (changed) {
      posValid_ = false;
      for (auto& o : orders_) {
        std::string err = o.file->reload();
        if (err.empty() && o.file->generation() != hdr_.generation) {
          std::string e2;
          if (auto f = IndexFile::open(o.path, &e2); f && f->generation() == hdr_.generation) o.file = std::move(f);
        }
      }
    }
    if (hdr_.counter & 1) {  // a writer died in the middle of a change
      if (!write) {
        Status s = refreshUnderUpdateLock();
        if (s.code != Status::Ok) return s;
        continue;
      }
      return repairIndexes();
    }
    for (auto& o : orders_)
      if (o.file->generation() != hdr_.generation || o.file->corrupt()) {
        if (!write) {
          Status s = refreshUnderUpdateLock();
          if (s.code != Status::Ok) return s;
          break;
        }
        Status s = buildIndex(o, true);
        if (s.code != Status::Ok) return s;
      }
    return Status::ok();
  }
  return Status::fail(Status::Busy, upperAscii(name()) + " está sendo reorganizado por outro terminal");
}

Status DbfTable::reopenReplaced() {
  if (!exclusive()) file_.unlock(kUpdateByte, 1);
  uint64_t d = 0, i = 0;
  if (!os::identityOf(path_, &d, &i) && d == dev_ && i == ino_) {
    // the packer died before renaming: clear the stale flag
    if (Status s = lockUpdate(file_, os::LockKind::Write); s.code != Status::Ok) return s;
    unsigned char b[32];
    if (!file_.readAt(0, b, 32)) {
      dbf::Header h = dbf::Header::parse(b);
      if (h.flags & dbf::kFlagReplaced) {
        h.flags &= uint8_t(~dbf::kFlagReplaced);
        h.write(b);
        file_.writeAt(0, b, 32);
      }
    }
    file_.unlock(kUpdateByte, 1);
    return Status::ok();
  }
  os::File nf;
  if (auto e = os::File::open(path_, &nf))
    return Status::fail(Status::IoError, "Não foi possível abrir de novo " + name() + ": " + e.text());
  if (auto e = nf.tryLock(kOpenByte, 1, exclusive() ? os::LockKind::Write : os::LockKind::Read))
    return Status::fail(Status::Busy, upperAscii(name()) + " está em uso por outro terminal");
  if (Status s = lockUpdate(nf, os::LockKind::Read); s.code != Status::Ok) return s;
  Layout l;
  l.name = layout_.name;
  dbf::Header h;
  std::string err = dbf::readHeader(nf, name(), &h, &l);
  nf.unlock(kUpdateByte, 1);
  if (!err.empty()) return Status::fail(Status::Corrupt, err);
  if (!(l == layout_)) return Status::fail(Status::Corrupt, "O arquivo " + name() + " mudou de estrutura");
  unmapHeader();
  file_ = std::move(nf);
  file_.identity(&dev_, &ino_);
  mapHeader();
  hdr_.counter = h.counter + 1;  // force a reload of every index
  if (hasMemo(layout_)) os::File::open(memoPathFor(path_), &memo_);
  for (auto& o : orders_) {
    std::string e2;
    if (auto f = IndexFile::open(o.path, &e2)) o.file = std::move(f);
  }
  // every lock held on the old file went with it; what was positioned there is gone too
  recLocks_.clear();
  intentHeld_ = false;
  tableLocked_ = false;
  posValid_ = false;
  stale_ = !eof_;
  ++reopens_;
  return Status::ok();
}

}  // namespace tx
