// Private: the engine's one Table implementation, DbfTable, shared by the files that each do
// one of its jobs (table_header, table_indexes, table_cursor, table_locks, table_write,
// table_pack), with the lock bytes and the helpers they share.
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
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dbf_file.h"
#include "index_file.h"
#include "key_expr.h"
#include "os_file.h"
#include "tx/store/operator.h"
#include "tx/store/table.h"
#include "tx/store/text.h"

namespace tx {

// Test hook: called at named points of pack ("written", "marked", "renamed"); tests use it to
// stop a packing process at a chosen moment.
extern void (*g_packHook)(const char* point);
// Test hook: called when a record change has begun ("changing": the change counter is odd and
// nothing of the record is written yet); tests stop or kill a writer there.
extern void (*g_writeHook)(const char* point);

inline constexpr uint64_t kLockBase = uint64_t(1) << 62;
inline constexpr uint64_t kOpenByte = kLockBase + 0;
inline constexpr uint64_t kTableByte = kLockBase + 1;
inline constexpr uint64_t kUpdateByte = kLockBase + 2;
inline constexpr uint64_t kRecordBase = kLockBase + 16;

// Waiting for another terminal's change in progress (the update byte): quick polls first, a
// change takes microseconds; then the waiting message every half second until Esc or the limit.
inline constexpr int kQuickPolls = 200;           // of 1 ms
inline constexpr int kUpdateWaitLimitMs = 30000;  // then the operation gives up as Busy

// "dir/imp0922" -> "dir/imp0922.DBF"; names with an extension are kept.
std::string withExtension(const std::string& path, const char* ext);
// The memo file beside a table, its extension in the case of the table's.
std::string memoPathFor(const std::string& dbfPath);
// The table's name for messages: "IMP09".
std::string tableName(const std::string& path);
bool hasMemo(const Layout& l);

class DbfTable final : public Table {
 public:
  DbfTable(std::string path, OpenMode mode) : path_(std::move(path)), mode_(mode) {}
  ~DbfTable() override {
    // the last pending change: nobody is left to hand a failure to but the operator
    Status s = flush();
    if (Status c = commitDeferred(); s.code == Status::Ok) s = c;
    if (s.code != Status::Ok) op().notice("", {s.message}, Box::Error);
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
    flushBeforeMove();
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
    flushBeforeMove();
    return readOp([&] { return goToImpl(recno); });
  }
  void goTop() override {
    flushBeforeMove();
    readOp([&] { goTopImpl(); return 0; });
  }
  void goBottom() override {
    flushBeforeMove();
    readOp([&] { goBottomImpl(); return 0; });
  }
  void skip(long n) override {
    flushBeforeMove();
    const bool walk = n > 0 && order_ > 0;
    if (walk && !eof_) markPassed(recno_);
    readOp([&] { skipImpl(n); return 0; });
    // marked only once the move is final (a lock-free attempt may run again under the lock)
    if (walk && !eof_) markPassed(recno_);
    if (n < 0) beginWalk();
  }
  bool seek(const Value& key, bool soft) override {
    flushBeforeMove();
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
  Status buildIndex(Order& o, bool replaceExisting, bool newFile = false);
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
  // Writes the current record's pending change before the cursor leaves it; a change that
  // cannot be written is not written later without its lock (see flush) and its failure is
  // kept for readError() and shown like a read's.
  void flushBeforeMove() {
    if (Status s = flush(); s.code != Status::Ok) noteReadError(s);
  }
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

}  // namespace tx
