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

#include "collation.h"
#include "dbf_file.h"
#include "index_file.h"
#include "key_expr.h"
#include "memo_file.h"
#include "os_file.h"
#include "tx/store/codepage.h"
#include "tx/store/table.h"

namespace tx {

// Test hook: called at named points of pack ("written", "marked", "renamed"); tests use it to
// stop a packing process at a chosen moment.
void (*g_packHook)(const char* point) = nullptr;

namespace {

constexpr uint64_t kLockBase = uint64_t(1) << 62;
constexpr uint64_t kOpenByte = kLockBase + 0;
constexpr uint64_t kTableByte = kLockBase + 1;
constexpr uint64_t kUpdateByte = kLockBase + 2;
constexpr uint64_t kRecordBase = kLockBase + 16;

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
    readOp([&] { skipImpl(n); return 0; });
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
  template <class F>
  auto readOp(F&& f) -> decltype(f()) {
    if (map_ && !exclusive() && opDepth_ == 0) {
      uint32_t c1 = mappedCounter();
      if (!(c1 & 1) && map_[20] == 0 && c1 == hdr_.counter) {
        uint32_t recno = recno_;
        bool eof = eof_, bof = bof_, posValid = posValid_;
        std::string rec = rec_, cur = curEntry_;
        IndexFile::Pos pos = pos_;
        ++opDepth_;
        auto r = f();
        --opDepth_;
        if (mappedCounter() == c1) return r;
        recno_ = recno, eof_ = eof, bof_ = bof, posValid_ = posValid, rec_ = std::move(rec), curEntry_ = std::move(cur), pos_ = pos;
      }
    }
    Guard g(this, false);
    return f();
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
  bool walkNatural(uint32_t from, bool forward);
  Status flush();
  // A reader holding the update byte shared takes it exclusively to re-read the header (and
  // repair what a dead writer left), then goes back to shared.
  Status refreshUnderUpdateLock();
  // The checks every change of the current record passes, keeping the record as it was.
  Status beginChange();
  Status setDeletedFlag(char flag);
  Status commitDeferred();
  void releaseLocks();
  Status rewrite(bool keepRecords);

  std::string path_;
  Layout layout_;
  OpenMode mode_;
  os::File file_, memo_;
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
  if (!exclusive()) file_.waitLock(kUpdateByte, 1, os::LockKind::Write);
  layout_.name = tableName(path_);
  std::string err = dbf::readHeader(file_, name(), &hdr_, &layout_);
  if (err.empty() && (hdr_.counter & 1) && !(hdr_.flags & dbf::kFlagReplaced)) {
    // a writer died halfway through a change: every index of the table is rebuilt when attached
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
      if (!exclusive()) file_.waitLock(kUpdateByte, 1, os::LockKind::Write);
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
      file_.waitLock(kUpdateByte, 1, os::LockKind::Write);
      opWrite_ = true;
      return refreshHeader(true);
    }
    return Status::ok();
  }
  opWrite_ = write;
  if (exclusive()) return Status::ok();
  if (auto e = file_.waitLock(kUpdateByte, 1, write ? os::LockKind::Write : os::LockKind::Read))
    return Status::fail(Status::IoError, "Não foi possível ler " + name() + ": " + e.text());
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
      if (!exclusive()) file_.waitLock(kUpdateByte, 1, write ? os::LockKind::Write : os::LockKind::Read);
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
    file_.waitLock(kUpdateByte, 1, os::LockKind::Write);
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
  nf.waitLock(kUpdateByte, 1, os::LockKind::Read);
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
  recLocks_.clear();
  intentHeld_ = false;
  tableLocked_ = false;
  posValid_ = false;
  return Status::ok();
}

// ---------------------------------------------------------------------------------------------
// indexes

Status DbfTable::buildIndex(Order& o, bool replaceExisting) {
  std::string tmp = o.path + ".novo";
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
  if (readRecord(recno, &rec_).code != Status::Ok) return false;
  recno_ = recno;
  eof_ = false;
  return true;
}

bool DbfTable::goToImpl(uint32_t recno) {
  bof_ = false;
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
    if (!load(r)) break;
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
    if (!load(r)) continue;
    if (visible()) {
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
  bool ok = order_ == 0 ? walkNatural(1, true) : walkIndex(orders_[order_ - 1].file->first(), true);
  if (!ok) setEof();
}

void DbfTable::goBottomImpl() {
  bof_ = false;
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
      ok = walkIndex(start, forward);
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
  Guard g(this, false);
  if (!load(recno_)) setEof();
  else if (order_ > 0) curEntry_ = entryFor(rec_, recno_, order_);
  posValid_ = false;
  return Status::ok();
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
  if (!eof_) {
    Guard g(this, false);
    if (!load(recno_)) setEof();
  }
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
  if (g.status.code != Status::Ok) return g.status;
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
    file_.tryLock(kRecordBase + n, 1, os::LockKind::Write);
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
  file_.waitLock(kUpdateByte, 1, os::LockKind::Write);
  Status s = refreshHeader(true);
  file_.unlock(kUpdateByte, 1);
  file_.waitLock(kUpdateByte, 1, os::LockKind::Read);
  return s;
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

Status DbfTable::flush() {
  if (!dirty_) return Status::ok();
  Guard g(this, true);
  if (g.status.code != Status::Ok) return g.status;
  dirty_ = false;
  Status s;
  bool appending = pendingAppend_;
  bool fresh = pendingAppend_ || unindexed_;  // not in the indexes yet
  if (!exclusive() || !deferred_) {
    hdr_.counter += 1;  // odd until the change is whole
    if ((s = writeHeader()).code != Status::Ok) return s;
    if (exclusive()) deferred_ = true;
  }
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
    std::string bytes = rec_;
    bytes += '\x1A';
    if (auto e = file_.writeAt(recOffset(recno_), bytes.data(), bytes.size()))
      return Status::fail(Status::IoError, "Não foi possível gravar em " + name() + ": " + e.text());
  } else if (auto e = file_.writeAt(recOffset(recno_), rec_.data(), rec_.size())) {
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
  if (appending) {
    hdr_.recCount += 1;
    pendingAppend_ = false;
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

Status DbfTable::rewrite(bool keepRecords) {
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
  std::string tmp = path_ + ".novo";
  os::removeFile(tmp);
  os::File nf;
  if (auto e = os::File::create(tmp, &nf)) return Status::fail(Status::IoError, "Não foi possível criar " + tmp + ": " + e.text());
  std::vector<std::string> entries(orders_.size());
  std::string out;
  out.reserve((1u << 20) + hdr_.recLen);
  uint64_t at = newHeaderLen;
  uint32_t kept = 0;
  os::Err werr;
  Status rs = Status::ok();
  if (keepRecords)
    rs = forEachRecord([&](uint32_t, const char* raw) {
      if (*raw == '*' || werr) return;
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
  if (!werr) werr = nf.sync();
  if (rs.code != Status::Ok || werr) {
    nf.close();
    os::removeFile(tmp);
    if (rs.code != Status::Ok) return rs;
    return Status::fail(Status::IoError, "Não foi possível gravar " + tmp + ": " + werr.text());
  }
  nf.close();
  // indexes for the new table, built beside the old ones
  dbf::Header nh = dbf::Header::parse(reinterpret_cast<const unsigned char*>(head.data()));
  std::vector<std::string> newIdx;
  for (size_t k = 0; k < orders_.size(); ++k) {
    std::string it = orders_[k].path + ".novo";
    os::removeFile(it);
    std::string err = IndexFile::buildFromEntries(it, *orders_[k].expr, gen, std::move(entries[k]));
    if (!err.empty()) {
      os::removeFile(tmp);
      for (auto& p : newIdx) os::removeFile(p);
      return Status::fail(Status::IoError, err);
    }
    newIdx.push_back(it);
  }
  if (g_packHook) g_packHook("written");
  // tell the terminals that still have the old file open to open it again by name
  // (the page cache carries the flag to every process; a crash of the machine loses only the
  // flag, and then there is nobody left holding the old file)
  hdr_.flags |= dbf::kFlagReplaced;
  hdr_.counter += 2;
  writeHeader();
  if (g_packHook) g_packHook("marked");
  if (auto e = os::renameFile(tmp, path_)) {
    hdr_.flags &= uint8_t(~dbf::kFlagReplaced);
    writeHeader();
    os::removeFile(tmp);
    for (auto& p : newIdx) os::removeFile(p);
    return Status::fail(Status::IoError, "Não foi possível substituir " + name() + ": " + e.text());
  }
  if (g_packHook) g_packHook("renamed");
  for (size_t i = 0; i < orders_.size(); ++i) os::renameFile(newIdx[i], orders_[i].path);
  os::syncDir(os::dirOf(path_));
  if (g_packHook) g_packHook("done");
  // this handle moves to the new file, keeping its open mode and table lock
  os::File mine;
  if (auto e = os::File::open(path_, &mine)) return Status::fail(Status::IoError, "Não foi possível abrir " + name() + ": " + e.text());
  mine.tryLock(kOpenByte, 1, exclusive() ? os::LockKind::Write : os::LockKind::Read);
  if (tableLocked_) mine.tryLock(kTableByte, 1, os::LockKind::Write);
  if (!exclusive()) mine.waitLock(kUpdateByte, 1, os::LockKind::Write);  // released by endOp
  unmapHeader();
  file_ = std::move(mine);  // closing the old file lets waiting terminals see the flag
  file_.identity(&dev_, &ino_);
  mapHeader();
  hdr_ = nh;
  for (auto& o : orders_) {
    std::string err;
    if (auto f = IndexFile::open(o.path, &err)) o.file = std::move(f);
  }
  if (!keepRecords && memo_.isOpen()) {
    std::string mp = memoPathFor(path_);
    std::string empty = memo::emptyFile();
    std::string mt = mp + ".novo";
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
  Status s = rewrite(true);
  if (s.code == Status::Ok) goTop();
  return s;
}

Status DbfTable::zap() { return rewrite(false); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Table: creation, opening and the typed helpers

Status Table::create(const std::string& pathIn, const Layout& layout) {
  std::string path = withExtension(pathIn, ".DBF");
  std::string err = dbf::checkLayout(layout);
  if (!err.empty()) return Status::fail(Status::Invalid, err);
  if (os::resolveCase(path) != path || os::exists(path))
    return Status::fail(Status::Invalid, "O arquivo " + os::baseOf(path) + " já existe");
  std::string tmp = path + ".novo";
  if (hasMemo(layout)) {
    std::string mp = memoPathFor(path);
    std::string mt = mp + ".novo";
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
