// DbfTable's cursor: moving over the records in natural or index order, seeking, filtering,
// and reading the fields of the current record.
#include "collation.h"
#include "dbf_table.h"
#include "memo_file.h"
#include "tx/store/codepage.h"

namespace tx {

std::string DbfTable::blankRecord() const { return std::string(hdr_.recLen, ' '); }

void DbfTable::setEof() {
  stale_ = false;
  recno_ = hdr_.recCount + 1;
  eof_ = true;
  rec_ = blankRecord();
  curEntry_.clear();
  posValid_ = false;
}

Status DbfTable::forEachRecord(const std::function<void(uint32_t, const char*)>& fn) const {
  const uint32_t per = std::max<uint32_t>(1, (1u << 20) / hdr_.recLen);
  std::string buf(size_t(per) * hdr_.recLen, '\0');
  for (uint32_t first = 1; first <= hdr_.recCount; first += per) {
    uint32_t n = std::min(per, hdr_.recCount - first + 1);
    if (auto e = file_.readAt(recOffset(first), buf.data(), size_t(n) * hdr_.recLen))
      return Status::fail(Status::IoError, "Não foi possível ler " + name() + ": " + e.text());
    for (uint32_t i = 0; i < n; ++i) fn(first + i, buf.data() + size_t(i) * hdr_.recLen);
  }
  return Status::ok();
}

Status DbfTable::readRecord(uint32_t recno, std::string* out) const {
  out->resize(hdr_.recLen);
  if (auto e = file_.readAt(recOffset(recno), out->data(), hdr_.recLen))
    return Status::fail(Status::IoError, "Não foi possível ler " + name() + ": " + e.text());
  return Status::ok();
}

bool DbfTable::load(uint32_t recno) {
  if (recno < 1 || recno > hdr_.recCount) return false;
  if (Status s = readRecord(recno, &rec_); s.code != Status::Ok) {
    noteReadError(s);
    return false;
  }
  std::string why = dbf::checkRecord(layout_, rec_);
  if (!why.empty()) {
    // nothing of a damaged record is given out: the read stops here
    noteReadError(Status::fail(Status::Corrupt, "O arquivo " + name() + " está danificado: registro " +
                                                    std::to_string(recno) + ", " + why));
    return false;
  }
  recno_ = recno;
  eof_ = false;
  stale_ = false;
  return true;
}

bool DbfTable::goToImpl(uint32_t recno) {
  bof_ = false;
  stale_ = false;
  beginWalk();
  if (pendingAppend_ && recno == hdr_.recCount + 1) recno = 0;
  if (!load(recno)) {
    setEof();
    return false;
  }
  if (order_ > 0) curEntry_ = entryFor(rec_, recno_, order_);
  posValid_ = false;
  return true;
}

bool DbfTable::walkNatural(uint32_t from, bool forward) {
  for (uint32_t r = from; r >= 1 && r <= hdr_.recCount; r = forward ? r + 1 : r - 1) {
    if (!load(r)) return false;
    if (visible()) return true;
  }
  return false;
}

bool DbfTable::walkIndex(IndexFile::Pos p, bool forward) {
  IndexFile& ix = *orders_[order_ - 1].file;
  for (; p.valid(); p = forward ? ix.next(p) : ix.prev(p)) {
    std::string_view e = ix.entryAt(p);
    if (e.empty()) break;
    uint32_t r = IndexFile::recnoOf(e);
    if (r < 1 || r > hdr_.recCount) {
      // an entry for a record the table does not have (read without the lock, it may be a
      // writer's newer page: the operation runs again under the lock)
      ix.markCorrupt();
      return false;
    }
    if (!load(r)) return false;
    if (entryFor(rec_, r, order_) != e) {
      ix.markCorrupt();  // the entry does not match its record: the index is damaged
      return false;
    }
    if (visible() && !(forward && skipPassed_ && passed(r))) {
      pos_ = p;
      posValid_ = true;
      curEntry_.assign(e);
      return true;
    }
  }
  return false;
}

void DbfTable::goTopImpl() {
  bof_ = false;
  stale_ = false;
  beginWalk();
  bool ok = order_ == 0 ? walkNatural(1, true) : walkIndex(orders_[order_ - 1].file->first(), true);
  if (!ok) setEof();
}

void DbfTable::goBottomImpl() {
  bof_ = false;
  stale_ = false;
  beginWalk();
  bool ok = order_ == 0 ? walkNatural(hdr_.recCount, false) : walkIndex(orders_[order_ - 1].file->last(), false);
  if (!ok) setEof();
}

IndexFile::Pos DbfTable::currentPos(bool* exact) {
  IndexFile& ix = *orders_[order_ - 1].file;
  if (posValid_ && ix.entryAt(pos_) == curEntry_) {
    *exact = true;
    return pos_;
  }
  IndexFile::Pos p = ix.lowerBound(curEntry_);
  *exact = p.valid() && ix.entryAt(p) == curEntry_;
  return p;
}

void DbfTable::skipImpl(long n) {
  if (n == 0) {
    if (!eof_ && !load(recno_)) setEof();
    return;
  }
  bool forward = n > 0;
  long steps = forward ? n : -n;
  bof_ = false;
  stale_ = false;
  if (eof_) {
    if (forward) return;
    bool ok = order_ == 0 ? walkNatural(hdr_.recCount, false) : walkIndex(orders_[order_ - 1].file->last(), false);
    if (!ok) {
      setEof();
      bof_ = true;
      return;
    }
    --steps;
  }
  for (; steps > 0; --steps) {
    bool ok;
    uint32_t here = recno_;
    std::string hereEntry = curEntry_;
    if (order_ == 0) {
      ok = walkNatural(forward ? here + 1 : here - 1, forward);
    } else {
      bool exact = false;
      IndexFile::Pos p = currentPos(&exact);
      IndexFile& ix = *orders_[order_ - 1].file;
      IndexFile::Pos start;
      if (forward) start = exact ? ix.next(p) : p;
      else start = p.valid() ? ix.prev(p) : ix.last();
      skipPassed_ = forward;
      ok = walkIndex(start, forward);
      skipPassed_ = false;
    }
    if (!ok) {
      if (forward) {
        setEof();
      } else {
        // before the first record: stay on the first visible record, with bof set
        bool top = order_ == 0 ? walkNatural(1, true) : walkIndex(orders_[order_ - 1].file->first(), true);
        if (!top) setEof();
        bof_ = true;
      }
      (void)hereEntry;
      return;
    }
  }
}

bool DbfTable::seekImpl(const Value& key, bool soft) {
  bof_ = false;
  stale_ = false;
  beginWalk();
  if (order_ == 0) {
    setEof();
    return false;
  }
  Order& o = orders_[order_ - 1];
  bool ok = false;
  std::string k = o.expr->seekKey(key, &ok);
  if (!ok) {
    setEof();
    return false;
  }
  if (!walkIndex(o.file->lowerBound(k), true)) {
    setEof();
    return false;
  }
  bool found = curEntry_.compare(0, k.size(), k) == 0;
  if (!found && !soft) setEof();
  return found;
}

// ---------------------------------------------------------------------------------------------
// reading fields

Value DbfTable::get(int field) const {
  if (field < 0 || field >= int(layout_.fields.size())) return std::string();
  const FieldDef& f = layout_.fields[field];
  if (f.type == FieldType::Memo) {
    if (auto it = memoPending_.find(field); it != memoPending_.end()) return cp850ToUtf8(it->second);
    if (eof_ || !memo_.isOpen()) return std::string();
    std::string t(rec_.data() + slots_.offset[field], f.width);
    long block = std::atol(t.c_str());
    if (block <= 0) return std::string();
    return cp850ToUtf8(memo::read(memo_, uint32_t(block)));
  }
  return dbf::decode(f, std::string_view(rec_.data() + slots_.offset[field], f.width));
}

Record DbfTable::record() const {
  Record r(&layout_);
  for (size_t i = 0; i < layout_.fields.size(); ++i) r.at(int(i)) = get(int(i));
  return r;
}

}  // namespace tx
