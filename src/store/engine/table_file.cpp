// The Table: an open .DBF with its memo and index files, cursor, filters, locks, writes, pack and zap.
//
// Locks between processes are open-file-description byte-range locks on the .DBF file, far
// beyond any data (they never touch the bytes other tools read):
//
//   base = 2^62
//   base + 0   open mode: every shared open holds a read lock, an exclusive open a write
//              lock, so an exclusive open fails while anyone has the table open and a shared
//              open fails while someone holds it exclusively.
//   base + 1   table lock: the table lock is a write lock here; every record lock and every
//              append also holds a read lock here, so a table lock and other terminals'
//              record locks exclude each other.
//   base + 2   update lock: a write lock while a change is being written (record, memo,
//              indexes, header); a read lock while a read operation looks at the header,
//              index pages and records. Held only for the length of one operation.
//   base + 16 + n   record n: a write lock while the record is locked.
//
// Staleness: every read operation takes the update lock for reading and reads the 32 header
// bytes: the record count, the change counter (which every write moves on) and the replaced
// flag. A changed counter drops the cached index pages; a set replaced flag (a pack or zap by
// another terminal renamed a new file over this one) makes the handle open the file again by
// name. An odd counter found under the lock means a writer died halfway: the indexes are then
// rebuilt before anything is read through them.
//
// Pack and zap write the new table beside the old one, sync it, mark the old one replaced,
// rename the new one over it and sync the folder; the indexes are built for the new table the
// same way. A process killed at any moment leaves either the old or the new table whole, and
// indexes left behind are recognised by their generation and rebuilt.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <map>

#include "before_image.h"
#include "collation.h"
#include "dbf_file.h"
#include "index_file.h"
#include "key_expr.h"
#include "memo_file.h"
#include "os_file.h"
#include "table_replace.h"
#include "tx/store/codepage.h"
#include "tx/store/operator.h"
#include "tx/store/table.h"

namespace tx {

// Test hook: called at named points of pack ("written", "marked", "renamed"); tests use it to
// stop a packing process at a chosen moment.
void (*g_packHook)(const char* point) = nullptr;
// Test hook: called when a record change has begun ("changing": the change counter is odd and
// nothing of the record is written yet); tests stop or kill a writer there.
void (*g_writeHook)(const char* point) = nullptr;

namespace {

constexpr uint64_t kLockBase = uint64_t(1) << 62;
constexpr uint64_t kOpenByte = kLockBase + 0;
constexpr uint64_t kTableByte = kLockBase + 1;
constexpr uint64_t kUpdateByte = kLockBase + 2;
constexpr uint64_t kRecordBase = kLockBase + 16;

// Waiting for another terminal's change in progress (the update byte): quick polls first, a
// change takes microseconds; then the waiting message every half second until Esc or the limit.
constexpr int kQuickPolls = 200;           // of 1 ms
constexpr int kUpdateWaitLimitMs = 30000;  // then the operation gives up as Busy

std::string upperAscii(std::string s) {
  for (auto& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

// "dir/imp0922" -> "dir/imp0922.DBF"; names with an extension are kept.
std::string withExtension(const std::string& path, const char* ext) {
  std::string base = os::baseOf(path);
  if (base.find('.') != std::string::npos) return path;
  return path + ext;
}

std::string memoPathFor(const std::string& dbfPath) {
  std::string base = os::baseOf(dbfPath);
  auto dot = base.rfind('.');
  std::string stem = dbfPath.substr(0, dbfPath.size() - (dot == std::string::npos ? 0 : base.size() - dot));
  bool upper = dot != std::string::npos && std::isupper((unsigned char)base[dot + 1]);
  return os::resolveCase(stem + (upper ? ".DBT" : ".dbt"));
}

std::string tableName(const std::string& path) {
  std::string base = os::baseOf(path);
  auto dot = base.rfind('.');
  return upperAscii(dot == std::string::npos ? base : base.substr(0, dot));
}

bool hasMemo(const Layout& l) {
  for (auto& f : l.fields)
    if (f.type == FieldType::Memo) return true;
  return false;
}

class DbfTable final : public Table {
 public:
  DbfTable(std::string path, OpenMode mode) : path_(std::move(path)), mode_(mode) {}
  ~DbfTable() override {
    flush();
    commitDeferred();
    unmapHeader();
  }

  Status openFile();

  const std::string& path() const override { return path_; }
  const Layout& layout() const override { return layout_; }
  OpenMode mode() const override { return mode_; }

  Status attachIndex(const std::string& indexPath, const std::string& key, bool* built) override;
  Status reindex() override;
  int indexCount() const override { return int(orders_.size()); }
  void setOrder(int order) override {
    flush();
    if (order >= 0 && order <= int(orders_.size())) order_ = order;
    posValid_ = false;
    beginWalk();
    if (!eof_ && order_ > 0) curEntry_ = entryFor(rec_, recno_, order_);
  }
  int order() const override { return order_; }

  uint32_t recCount() override {
    return readOp([&] { return hdr_.recCount + (pendingAppend_ ? 1 : 0); });
  }
  uint32_t recNo() const override { return recno_; }
  bool eof() const override { return eof_; }
  bool bof() const override { return bof_; }
  bool goTo(uint32_t recno) override {
    flush();
    return readOp([&] { return goToImpl(recno); });
  }
  void goTop() override {
    flush();
    readOp([&] { goTopImpl(); return 0; });
  }
  void goBottom() override {
    flush();
    readOp([&] { goBottomImpl(); return 0; });
  }
  void skip(long n) override {
    flush();
    const bool walk = n > 0 && order_ > 0;
    if (walk && !eof_) markPassed(recno_);
    readOp([&] { skipImpl(n); return 0; });
    // marked only once the move is final (a lock-free attempt may run again under the lock)
    if (walk && !eof_) markPassed(recno_);
    if (n < 0) beginWalk();
  }
  bool seek(const Value& key, bool soft) override {
    flush();
    return readOp([&] { return seekImpl(key, soft); });
  }
  void setFilter(std::function<bool(const Table&)> filter) override { filter_ = std::move(filter); }
  void setShowDeleted(bool show) override { showDeleted_ = show; }

  Value get(int field) const override;
  Record record() const override;
  bool deleted() const override { return !eof_ && !rec_.empty() && rec_[0] == '*'; }
  Status readError() const override { return readError_; }
  void clearReadError() override { readError_ = Status::ok(); }

  Status tryLockRecord() override;
  Status tryLockTable() override;
  Status tryAppend() override;
  Status put(int field, const Value& value) override;
  Status deleteRecord() override;
  Status recall() override;
  Status unlock() override;
  Status sync() override;
  Status pack() override;
  Status zap() override;
  Status replaceRecords(const std::vector<Record>& records) override;

 private:
  struct Order {
    std::string path;
    std::unique_ptr<KeyExpr> expr;
    std::unique_ptr<IndexFile> file;
  };

  // Holds the update lock for one operation and brings the cached state up to date.
  class Guard {
   public:
    Guard(DbfTable* t, bool write) : t_(t) { status = t_->beginOp(write); }
    ~Guard() { t_->endOp(); }
    Status status;

   private:
    DbfTable* t_;
  };

  bool exclusive() const { return mode_ == OpenMode::Exclusive; }
  uint64_t recOffset(uint32_t recno) const { return hdr_.headerLen + uint64_t(recno - 1) * hdr_.recLen; }
  std::string name() const { return os::baseOf(path_); }
  Status beginOp(bool write);
  void endOp();
  void mapHeader() {
    unmapHeader();
    // TX_STORE_NO_MAP=1 takes the path of network disks (locks and reads for every operation)
    static const bool noMap = std::getenv("TX_STORE_NO_MAP") != nullptr;
    if (!noMap && file_.localFileSystem()) map_ = static_cast<unsigned char*>(file_.mapShared(kMapLen));
  }
  void unmapHeader() {
    os::File::unmap(map_, kMapLen);
    map_ = nullptr;
  }
  bool readFixed(unsigned char* b) const {
    if (map_) {
      __atomic_thread_fence(__ATOMIC_ACQUIRE);
      std::memcpy(b, map_, 32);
      return true;
    }
    return !file_.readAt(0, b, 32);
  }
  uint32_t mappedCounter() const { return __atomic_load_n(reinterpret_cast<const uint32_t*>(map_ + 16), __ATOMIC_ACQUIRE); }
  // Runs a read operation: without any lock when the mapped header shows no change before and
  // after it (a writer moves the counter first to odd, then on), else under the update lock.
  // An index page found damaged during the operation makes it rebuild the index and run again;
  // a failure (a table that stays busy, damage) leaves the cursor at eof and in readError().
  template <class F>
  auto readOp(F&& f) -> decltype(f()) {
    using R = decltype(f());
    struct Saved {
      uint32_t recno;
      bool eof, bof, posValid, stale;
      std::string rec, cur;
      IndexFile::Pos pos;
    };
    auto save = [&] { return Saved{recno_, eof_, bof_, posValid_, stale_, rec_, curEntry_, pos_}; };
    auto restore = [&](Saved& v) {
      recno_ = v.recno, eof_ = v.eof, bof_ = v.bof, posValid_ = v.posValid, stale_ = v.stale;
      rec_ = std::move(v.rec), curEntry_ = std::move(v.cur), pos_ = v.pos;
    };
    if (map_ && !exclusive() && opDepth_ == 0) {
      uint32_t c1 = mappedCounter();
      if (!(c1 & 1) && map_[20] == 0 && c1 == hdr_.counter) {
        Saved before = save();
        ++opDepth_;
        auto r = f();
        --opDepth_;
        if (mappedCounter() == c1 && !indexDamaged()) return r;
        restore(before);
      }
    }
    Guard g(this, false);
    if (g.status.code != Status::Ok) {
      noteReadError(g.status);
      setEof();
      return R{};
    }
    Saved before = save();
    auto r = f();
    if (!indexDamaged()) return r;
    restore(before);
    Status s = rebuildDamagedIndexes();
    if (s.code == Status::Ok) {
      r = f();
      if (!indexDamaged()) return r;
      s = Status::fail(Status::Corrupt, "O índice de " + upperAscii(name()) + " está danificado e não pôde ser refeito");
    }
    noteReadError(s);
    setEof();
    return R{};
  }
  bool indexDamaged() const {
    for (auto& o : orders_)
      if (o.file->corrupt()) return true;
    return false;
  }
  // Rebuilds the indexes found damaged (called inside a read operation).
  Status rebuildDamagedIndexes() {
    if (!exclusive()) return refreshUnderUpdateLock();  // which rebuilds them under the write lock
    for (auto& o : orders_)
      if (o.file->corrupt())
        if (Status s = buildIndex(o, true); s.code != Status::Ok) return s;
    return Status::ok();
  }
  void noteReadError(const Status& s) {
    if (readError_.code != Status::Ok || s.code == Status::Ok) return;
    readError_ = s;
    if (s.code != Status::Busy) op().notice("", {s.message}, Box::Error);
  }
  Status refreshHeader(bool write);
  Status reopenReplaced();
  Status writeHeader();
  Status repairIndexes();
  Status buildIndex(Order& o, bool replaceExisting);
  Status readRecord(uint32_t recno, std::string* out) const;
  // Reads the records 1..count in large chunks, handing each to fn(recno, raw).
  Status forEachRecord(const std::function<void(uint32_t, const char*)>& fn) const;
  std::string blankRecord() const;
  std::string entryFor(const std::string& raw, uint32_t recno, int order) const {
    return IndexFile::makeEntry(orders_[order - 1].expr->keyOf(raw.data()), recno);
  }
  bool holdsLock() const {
    return exclusive() || tableLocked_ || recLocks_.count(recno_) || (pendingAppend_ && recno_ == hdr_.recCount + 1);
  }
  bool visible() const {
    if (!showDeleted_ && rec_[0] == '*') return false;
    return !filter_ || filter_(*this);
  }
  void setEof();
  bool load(uint32_t recno);
  bool goToImpl(uint32_t recno);
  void goTopImpl();
  void goBottomImpl();
  void skipImpl(long n);
  bool seekImpl(const Value& key, bool soft);
  // Index walking: the position of the current entry, found again when the cache moved on.
  IndexFile::Pos currentPos(bool* exact);
  bool walkIndex(IndexFile::Pos p, bool forward);
  // Records a forward walk in index order has stood on since it began (goTop, seek): a record
  // another terminal moves ahead of the cursor is not visited twice.
  void beginWalk() {
    if (!passed_.empty()) passed_.clear();
  }
  bool passed(uint32_t r) const { return r < passed_.size() && passed_[r]; }
  void markPassed(uint32_t r) {
    if (r >= passed_.size()) passed_.resize(std::max<size_t>(size_t(hdr_.recCount) + 1, size_t(r) + 1) + 64);
    passed_[r] = true;
  }
  bool walkNatural(uint32_t from, bool forward);
  Status flush();
  // Drops the change in progress of the current record (it was never written whole).
  void discardChange();
  // Keeps the record's bytes before and after the change being written (see before_image.h).
  Status saveBeforeImage();
  // With the table held for writing and its counter odd: puts back a record a dead writer left
  // half written.
  Status restoreTornRecord();
  Status lostToReplacement();
  // A reader holding the update byte shared takes it exclusively to re-read the header (and
  // repair what a dead writer left), then goes back to shared.
  Status refreshUnderUpdateLock();
  // Takes the update byte on `f`, polling while another terminal holds it (see kQuickPolls).
  Status lockUpdate(const os::File& f, os::LockKind kind);
  // The checks every change of the current record passes, keeping the record as it was.
  Status beginChange();
  Status setDeletedFlag(char flag);
  Status commitDeferred();
  void releaseLocks();
  // Writes the table anew from the raw records `source` emits, indexes and all, and puts it in
  // place of the table (replaceTableFile). keepMemo: the memo file stays (else it is emptied).
  using RecordSource = std::function<Status(const std::function<void(const char*)>& emit)>;
  Status rewrite(const RecordSource& source, bool keepMemo);

  std::string path_;
  Layout layout_;
  OpenMode mode_;
  os::File file_, memo_, before_;
  uint64_t dev_ = 0, ino_ = 0;
  // The first page of the .DBF mapped shared (local disks only): the header is read and
  // written there without a system call, and read operations check the change counter there
  // before and after they run instead of taking the update lock.
  static constexpr size_t kMapLen = 4096;
  unsigned char* map_ = nullptr;
  bool unindexed_ = false;  // the current record was appended and is not in the indexes yet
  dbf::Header hdr_;
  FieldSlots slots_;
  std::vector<Order> orders_;
  int order_ = 0;
  int opDepth_ = 0;
  bool opWrite_ = false;

  uint32_t recno_ = 0;
  bool eof_ = true, bof_ = false;
  std::string rec_;
  std::string curEntry_;
  IndexFile::Pos pos_;
  bool posValid_ = false;

  std::function<bool(const Table&)> filter_;
  bool showDeleted_ = false;

  std::set<uint32_t> recLocks_;
  bool tableLocked_ = false;
  bool intentHeld_ = false;
  Status readError_;      // the first failure a read met (see Table::readError)
  uint64_t reopens_ = 0;  // times this handle moved to a file that replaced its table
  bool stale_ = false;    // the current record was read from a file since replaced
  std::vector<bool> passed_;  // see beginWalk
  bool skipPassed_ = false;   // walkIndex leaves out the records passed (a forward skip)

  bool dirty_ = false;
  std::string orig_;
  std::map<int, std::string> memoPending_;
  bool pendingAppend_ = false;  // exclusive: the appended record is written at its unlock
  bool deferred_ = false;       // exclusive: index pages and the even counter not yet written
};

// ---------------------------------------------------------------------------------------------
// opening, header and staleness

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
    restoreTornRecord();
    hdr_.generation = dbf::newGeneration();
    hdr_.counter += 1;
    writeHeader();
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
      if (!file_.readAt(0, b, 32)) {
        hdr_ = dbf::Header::parse(b);
        hdr_.flags &= uint8_t(~dbf::kFlagReplaced);
        writeHeader();
      }
      if (!exclusive()) file_.unlock(kUpdateByte, 1);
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

// ---------------------------------------------------------------------------------------------
// indexes

Status DbfTable::buildIndex(Order& o, bool replaceExisting) {
  std::string tmp = os::tempNameFor(o.path);
  os::removeFile(tmp);
  std::string entries;
  entries.reserve(size_t(hdr_.recCount) * (o.expr->length() + 4));
  Status rs = forEachRecord([&](uint32_t r, const char* raw) { entries += IndexFile::makeEntry(o.expr->keyOf(raw), r); });
  if (rs.code != Status::Ok) return rs;
  std::string err = IndexFile::buildFromEntries(tmp, *o.expr, hdr_.generation, std::move(entries));
  if (!err.empty()) {
    os::removeFile(tmp);
    return Status::fail(Status::IoError, err);
  }
  auto e = replaceExisting ? os::renameFile(tmp, o.path) : os::renameNoReplace(tmp, o.path);
  if (e) {
    os::removeFile(tmp);
    if (e.code != EEXIST) return Status::fail(Status::IoError, "Não foi possível criar o índice " + o.path + ": " + e.text());
  }
  os::syncDir(os::dirOf(o.path));
  auto f = IndexFile::open(o.path, &err);
  if (!f) return Status::fail(Status::Corrupt, err);
  o.file = std::move(f);
  posValid_ = false;
  return Status::ok();
}

Status DbfTable::attachIndex(const std::string& indexPath, const std::string& key, bool* built) {
  if (built) *built = false;
  flush();
  Order o;
  o.path = os::resolveCase(withExtension(indexPath, ".cdx"));
  std::string err;
  o.expr = KeyExpr::parse(key, layout_, &err);
  if (!o.expr) return Status::fail(Status::Invalid, err);
  Guard g(this, true);
  if (g.status.code != Status::Ok) return g.status;
  bool rebuild = true;
  if (os::exists(o.path)) {
    o.file = IndexFile::open(o.path, &err);
    auto norm = [](std::string s) {
      std::string r;
      for (char c : s)
        if (c != ' ') r += char(std::toupper((unsigned char)c));
      return r;
    };
    rebuild = !o.file || o.file->generation() != hdr_.generation || norm(o.file->exprText()) != norm(key) ||
              o.file->keyLen() != o.expr->length();
  }
  if (rebuild) {
    if (deferred_) commitDeferred();
    Status s = buildIndex(o, true);
    if (s.code != Status::Ok) return s;
    if (built) *built = true;
  }
  orders_.push_back(std::move(o));
  order_ = 1;
  posValid_ = false;
  if (!eof_) curEntry_ = entryFor(rec_, recno_, order_);
  return Status::ok();
}

Status DbfTable::repairIndexes() {
  // called with the update lock held for writing
  if (Status s = restoreTornRecord(); s.code != Status::Ok) return s;
  hdr_.generation = dbf::newGeneration();
  for (auto& o : orders_) {
    Status s = buildIndex(o, true);
    if (s.code != Status::Ok) return s;
  }
  hdr_.counter = (hdr_.counter | 1) + 1;
  return writeHeader();
}

Status DbfTable::reindex() {
  if (!exclusive()) return Status::fail(Status::Busy, "Para refazer os índices de " + upperAscii(name()) + " é preciso abri-lo exclusivo");
  Status s = flush();
  if (s.code != Status::Ok) return s;
  commitDeferred();
  hdr_.generation = dbf::newGeneration();
  for (auto& o : orders_) {
    os::removeFile(o.path);
    s = buildIndex(o, true);
    if (s.code != Status::Ok) return s;
  }
  hdr_.counter += 2;
  s = writeHeader();
  file_.sync();
  goTop();
  return s;
}

// ---------------------------------------------------------------------------------------------
// cursor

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

// ---------------------------------------------------------------------------------------------
// locks and writes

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

// ---------------------------------------------------------------------------------------------
// pack and zap

Status DbfTable::rewrite(const RecordSource& source, bool keepMemo) {
  if (!exclusive() && !tableLocked_)
    return Status::fail(Status::Busy, "Para reorganizar " + upperAscii(name()) + " é preciso travar o arquivo");
  Status s = flush();
  if (s.code != Status::Ok) return s;
  if ((s = commitDeferred()).code != Status::Ok) return s;
  Guard g(this, true);
  if (g.status.code != Status::Ok) return g.status;
  // the live records go to the new file in chunks; their keys are taken on the way
  uint32_t gen = dbf::newGeneration();
  std::string head = dbf::makeHeader(layout_, 0, gen);
  const uint32_t newHeaderLen = uint32_t(head.size());
  std::string tmp = os::tempNameFor(path_);
  os::File nf;
  if (auto e = os::File::create(tmp, &nf)) return Status::fail(Status::IoError, "Não foi possível criar " + tmp + ": " + e.text());
  std::vector<std::string> entries(orders_.size());
  std::string out;
  out.reserve((1u << 20) + hdr_.recLen);
  uint64_t at = newHeaderLen;
  uint32_t kept = 0;
  os::Err werr;
  Status rs = source([&](const char* raw) {
      if (werr) return;
      ++kept;
      out.append(raw, hdr_.recLen);
      for (size_t k = 0; k < orders_.size(); ++k) entries[k] += IndexFile::makeEntry(orders_[k].expr->keyOf(raw), kept);
      if (out.size() >= (1u << 20)) {
        werr = nf.writeAt(at, out.data(), out.size());
        at += out.size();
        out.clear();
      }
    });
  out += '\x1A';
  if (!werr) werr = nf.writeAt(at, out.data(), out.size());
  {
    dbf::Header h = dbf::Header::parse(reinterpret_cast<const unsigned char*>(head.data()));
    h.version = hdr_.version;
    h.recCount = kept;
    h.counter = (hdr_.counter | 1) + 1;  // keep the counter moving forward so every cache notices
    h.write(reinterpret_cast<unsigned char*>(head.data()));
  }
  if (!werr) werr = nf.writeAt(0, head.data(), head.size());
  if (rs.code != Status::Ok || werr) {
    nf.close();
    os::removeFile(tmp);
    if (rs.code != Status::Ok) return rs;
    return Status::fail(Status::IoError, "Não foi possível gravar " + name() + ": " + werr.text());
  }
  // indexes for the new table, built beside the old ones
  dbf::Header nh = dbf::Header::parse(reinterpret_cast<const unsigned char*>(head.data()));
  std::vector<std::string> newIdx;
  for (size_t k = 0; k < orders_.size(); ++k) {
    std::string it = os::tempNameFor(orders_[k].path);
    std::string err = IndexFile::buildFromEntries(it, *orders_[k].expr, gen, std::move(entries[k]));
    if (!err.empty()) {
      os::removeFile(tmp);
      for (auto& p : newIdx) os::removeFile(p);
      return Status::fail(Status::IoError, err);
    }
    newIdx.push_back(it);
  }
  if (g_packHook) g_packHook("written");
  // The new file takes this handle's open mode, table lock and update byte (released by endOp)
  // before it gets the name. Terminals that still have the old file open are told to open it
  // again by name through the replaced flag (the page cache carries it to every process; a crash
  // of the machine loses only the flag, and then nobody is left holding the old file).
  ReplaceLocks locks{exclusive(), tableLocked_, !exclusive()};
  auto mark = [&](bool on) {
    if (on) hdr_.flags |= dbf::kFlagReplaced;
    else hdr_.flags &= uint8_t(~dbf::kFlagReplaced);
    hdr_.counter += 2;
    writeHeader();
  };
  if (Status r = replaceTableFile(nf, tmp, path_, locks, mark, g_packHook); r.code != Status::Ok) {
    for (auto& p : newIdx) os::removeFile(p);
    return r;
  }
  // an index that cannot take its name stays the old one: its generation no longer matches and
  // it is rebuilt when next used
  for (size_t i = 0; i < orders_.size(); ++i)
    if (os::renameFile(newIdx[i], orders_[i].path)) os::removeFile(newIdx[i]);
  os::syncDir(os::dirOf(path_));
  if (g_packHook) g_packHook("done");
  // this handle moves to the new file with the locks it already holds there
  unmapHeader();
  file_ = std::move(nf);  // closing the old file lets waiting terminals see the flag
  file_.identity(&dev_, &ino_);
  mapHeader();
  hdr_ = nh;
  for (auto& o : orders_) {
    std::string err;
    if (auto f = IndexFile::open(o.path, &err)) o.file = std::move(f);
  }
  if (!keepMemo && memo_.isOpen()) {
    std::string mp = memoPathFor(path_);
    std::string empty = memo::emptyFile();
    std::string mt = os::tempNameFor(mp);
    os::File mf;
    if (!os::File::create(mt, &mf) && !mf.writeAt(0, empty.data(), empty.size()) && !mf.sync() &&
        !os::renameFile(mt, mp)) {
      memo_ = std::move(mf);
      os::syncDir(os::dirOf(mp));
    }
  }
  recLocks_.clear();
  posValid_ = false;
  setEof();
  return Status::ok();
}

Status DbfTable::pack() {
  Status s = rewrite([&](const std::function<void(const char*)>& emit) {
    return forEachRecord([&](uint32_t, const char* raw) {
      if (*raw != '*') emit(raw);
    });
  }, true);
  if (s.code == Status::Ok) goTop();
  return s;
}

Status DbfTable::zap() {
  return rewrite([](const std::function<void(const char*)>&) { return Status::ok(); }, false);
}

Status DbfTable::replaceRecords(const std::vector<Record>& records) {
  // every record encoded first: a value that does not fit changes nothing
  std::string all;
  all.reserve(records.size() * hdr_.recLen);
  for (const Record& r : records) {
    std::string raw = blankRecord();
    const Layout* from = r.layout();
    for (size_t i = 0; from && i < from->fields.size(); ++i) {
      int j = layout_.find(from->fields[i].name);
      if (j < 0) continue;
      const FieldDef& f = layout_.fields[j];
      if (f.type == FieldType::Memo) {
        auto* text = std::get_if<std::string>(&r.at(int(i)));
        if (text && !text->empty()) return Status::fail(Status::Invalid, "Campo memo " + f.name + " não pode ser substituído assim");
        continue;
      }
      std::string err = dbf::encode(f, r.at(int(i)), raw.data() + slots_.offset[j]);
      if (!err.empty()) return Status::fail(Status::Invalid, err);
    }
    all += raw;
  }
  Status s = rewrite([&](const std::function<void(const char*)>& emit) {
    for (size_t at = 0; at < all.size(); at += hdr_.recLen) emit(all.data() + at);
    return Status::ok();
  }, false);
  if (s.code == Status::Ok) goTop();
  return s;
}

}  // namespace

// The one replacement of a table file: see table_replace.h.
Status replaceTableFile(os::File& fresh, const std::string& tmp, const std::string& path, const ReplaceLocks& locks,
                        const std::function<void(bool on)>& markOld, void (*hook)(const char*)) {
  const std::string shown = upperAscii(os::baseOf(path));
  auto fail = [&](const std::string& why) {
    fresh.close();
    os::removeFile(tmp);
    return Status::fail(Status::IoError, "Não foi possível substituir " + shown + ": " + why);
  };
  if (auto e = fresh.sync()) return fail(e.text());
  if (fresh.tryLock(kOpenByte, 1, locks.exclusive ? os::LockKind::Write : os::LockKind::Read) ||
      (locks.tableLock && fresh.tryLock(kTableByte, 1, os::LockKind::Write)) ||
      (locks.updateByte && fresh.tryLock(kUpdateByte, 1, os::LockKind::Write)))
    return fail("não foi possível travar o arquivo novo");
  auto mark = [&](bool on) {
    if (markOld) return markOld(on);
    os::File old;
    unsigned char b[dbf::kHeaderFixed];
    if (os::File::open(path, &old) || old.readAt(0, b, sizeof b)) return;
    dbf::Header h = dbf::Header::parse(b);
    if (on) h.flags |= dbf::kFlagReplaced;
    else h.flags &= uint8_t(~dbf::kFlagReplaced);
    h.counter += 2;
    h.write(b);
    (void)old.writeAt(0, b, sizeof b);
  };
  mark(true);
  if (hook) hook("marked");
  if (auto e = os::renameFile(tmp, path)) {
    mark(false);
    return fail(e.text());
  }
  if (hook) hook("renamed");
  if (auto e = os::syncDir(os::dirOf(path)))
    return Status::fail(Status::IoError, "Não foi possível substituir " + shown + ": " + e.text());
  return Status::ok();
}

// ---------------------------------------------------------------------------------------------
// Table: creation, opening and the typed helpers

Status Table::create(const std::string& pathIn, const Layout& layout) {
  std::string path = withExtension(pathIn, ".DBF");
  std::string err = dbf::checkLayout(layout);
  if (!err.empty()) return Status::fail(Status::Invalid, err);
  if (os::resolveCase(path) != path || os::exists(path))
    return Status::fail(Status::Invalid, "O arquivo " + os::baseOf(path) + " já existe");
  std::string tmp = os::tempNameFor(path);
  if (hasMemo(layout)) {
    std::string mp = memoPathFor(path);
    std::string mt = os::tempNameFor(mp);
    os::removeFile(mt);
    os::File mf;
    std::string empty = memo::emptyFile();
    if (auto e = os::File::create(mt, &mf); e || (e = mf.writeAt(0, empty.data(), empty.size())) || (e = mf.sync()) ||
                                            (e = os::renameFile(mt, mp))) {
      os::removeFile(mt);
      return Status::fail(Status::IoError, "Não foi possível criar " + os::baseOf(mp) + ": " + e.text());
    }
  }
  std::string bytes = dbf::makeHeader(layout, 0, dbf::newGeneration());
  bytes += '\x1A';
  os::removeFile(tmp);
  os::File f;
  if (auto e = os::File::create(tmp, &f); e || (e = f.writeAt(0, bytes.data(), bytes.size())) || (e = f.sync())) {
    os::removeFile(tmp);
    return Status::fail(Status::IoError, "Não foi possível criar " + os::baseOf(path) + ": " + e.text());
  }
  if (auto e = os::renameNoReplace(tmp, path)) {
    os::removeFile(tmp);
    if (e.code == EEXIST) return Status::fail(Status::Invalid, "O arquivo " + os::baseOf(path) + " já existe");
    return Status::fail(Status::IoError, "Não foi possível criar " + os::baseOf(path) + ": " + e.text());
  }
  os::syncDir(os::dirOf(path));
  return Status::ok();
}

std::unique_ptr<Table> Table::open(const std::string& pathIn, OpenMode mode, Status* status) {
  std::string path = os::resolveCase(withExtension(pathIn, ".DBF"));
  auto t = std::make_unique<DbfTable>(path, mode);
  Status s = t->openFile();
  if (status) *status = s;
  if (s.code != Status::Ok) return nullptr;
  t->goTop();
  return t;
}

Value Table::get(std::string_view field) const {
  int i = layout().find(field);
  if (i < 0) return std::string();
  return get(i);
}

std::string Table::str(std::string_view field) const {
  Value v = get(field);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

Decimal Table::num(std::string_view field) const {
  Value v = get(field);
  if (auto* d = std::get_if<Decimal>(&v)) return *d;
  return {};
}

Date Table::date(std::string_view field) const {
  Value v = get(field);
  if (auto* d = std::get_if<Date>(&v)) return *d;
  return {};
}

bool Table::logical(std::string_view field) const {
  Value v = get(field);
  if (auto* b = std::get_if<bool>(&v)) return *b;
  return false;
}

Status Table::put(std::string_view field, const Value& value) {
  int i = layout().find(field);
  if (i < 0) return Status::fail(Status::Invalid, "Campo " + std::string(field) + " não existe em " + layout().name);
  return put(i, value);
}

Status Table::putRecord(const Record& record) {
  if (!record.layout()) return Status::ok();
  // checked whole first: a value that does not fit leaves the record as it was
  if (std::string why; !fitsLayout(layout(), record, &why)) return Status::fail(Status::Invalid, why);
  const Layout& from = *record.layout();
  for (size_t i = 0; i < from.fields.size(); ++i) {
    int j = layout().find(from.fields[i].name);
    if (j < 0) continue;
    Status s = put(j, record.at(int(i)));
    if (s.code != Status::Ok) return s;
  }
  return Status::ok();
}

}  // namespace tx
