// One open table: its .DBF file, its memo file and its attached index files, with a cursor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tx/store/record.h"

namespace tx {

// Result of a store operation. Failures carry a message in the system's words. A caller handles
// every Status it gets (or says, with a (void) cast and a comment, why dropping it is right).
struct [[nodiscard]] Status {
  enum Code { Ok, NotFound, Busy, Corrupt, IoError, Invalid };
  Code code = Ok;
  std::string message;

  static Status ok() { return {}; }
  static Status fail(Code c, std::string m) { return {c, std::move(m)}; }
  explicit operator bool() const { return code == Ok; }
};

enum class OpenMode { Shared, Exclusive };

// A table file opened by this process. Every method keeps what other processes wrote in view:
// no read acts on a stale header, record count or index page.
//
// Writes follow one discipline: lock (record, table, or an append, which comes locked), put
// values, then unlock (which writes the record and keeps the indexes in step). An exclusive
// open counts as holding every lock.
class Table {
 public:
  virtual ~Table() = default;

  // Creates an empty table (and its memo file when the layout has memo fields). Fails when the
  // file exists. The file is written whole before it appears under its name.
  static Status create(const std::string& path, const Layout& layout);
  // Creates the table `path` (a name without extension gets ".DBF") holding `records` (records of
  // `layout`, or of any layout: fields are matched by name, missing ones stay blank). Each file
  // (the table and its memo file) is built in memory, written whole under a temporary name in the
  // same folder, synced once and renamed into place; the folder entry itself is left to one
  // os::syncDir of the caller, however many tables it writes. Fails (Invalid) when the name is
  // taken or a value does not fit its field; nothing is left behind on failure.
  static Status createWith(const std::string& path, const Layout& layout, const std::vector<Record>& records);
  // A program starting on empty folders creates many tables and indexes. Between
  // deferCreationSyncs() and endCreationSyncs() the syncs that make each new file and its folder
  // entry durable are left out, and the end makes them all durable with one sync of each file
  // system involved (a file created meanwhile is durable once it returns Ok). Syncs of files
  // that already hold data are never left out. Deferrals nest; only the last end syncs.
  static void deferCreationSyncs();
  static Status endCreationSyncs();
  // Opens an existing table. Status Busy when another process holds it exclusively (or this
  // asks for exclusive and anyone holds it); NotFound; Corrupt for a damaged header.
  // File names are matched without regard to case in their folder; a name without extension
  // gets ".DBF" (create and open alike).
  static std::unique_ptr<Table> open(const std::string& path, OpenMode mode, Status* status);

  virtual const std::string& path() const = 0;
  virtual const Layout& layout() const = 0;
  virtual OpenMode mode() const = 0;

  // --- indexes ---------------------------------------------------------------------------
  // Attaches the index file `indexPath` for key expression `key` (fields, +, UPPER, STR, STRZERO,
  // DTOS, DTOC, numeric keys). Builds it when the file is missing (*built = true). Orders are
  // numbered 1, 2, 3 in the order attached; attaching makes order 1 active. A name without
  // extension gets ".cdx". An index file left from another copy of the table (before a pack,
  // a crash or a copy between folders) is recognised and rebuilt too (*built = true).
  virtual Status attachIndex(const std::string& indexPath, const std::string& key, bool* built = nullptr) = 0;
  // Deletes and rebuilds every attached index (needs an exclusive open).
  virtual Status reindex() = 0;
  virtual int indexCount() const = 0;
  virtual void setOrder(int order) = 0;  // 0 = natural (record number) order
  virtual int order() const = 0;

  // --- cursor -------------------------------------------------------------------------------
  virtual uint32_t recCount() = 0;  // records in the file, deleted ones included
  virtual uint32_t recNo() const = 0;
  virtual bool eof() const = 0;
  virtual bool bof() const = 0;
  virtual bool goTo(uint32_t recno) = 0;
  virtual void goTop() = 0;
  virtual void goBottom() = 0;
  virtual void skip(long n = 1) = 0;
  // Seeks `key` in the active order (text is compared on its leading characters for a partial
  // key; numbers and dates by value). Exact: found or at eof. Soft: found, or positioned on the
  // next greater key.
  virtual bool seek(const Value& key, bool soft = false) = 0;
  // Visible records: not deleted (unless showDeleted) and accepted by the filter.
  virtual void setFilter(std::function<bool(const Table&)> filter) = 0;
  virtual void setShowDeleted(bool show) = 0;

  // --- reading the current record -----------------------------------------------------------
  virtual Value get(int field) const = 0;
  Value get(std::string_view field) const;
  std::string str(std::string_view field) const;
  Decimal num(std::string_view field) const;
  Date date(std::string_view field) const;
  bool logical(std::string_view field) const;
  virtual Record record() const = 0;
  virtual bool deleted() const = 0;
  // The first failure a read met since it was last cleared: a damaged record or index that
  // could not be rebuilt (Corrupt, also shown to the operator), a table another terminal kept
  // busy past the wait (Busy), a disk error. A read that fails stops at eof and gives out
  // nothing of the damaged record, so whoever walks a table checks this before trusting it.
  virtual Status readError() const = 0;
  virtual void clearReadError() = 0;

  // --- locks and writes -----------------------------------------------------------------------
  // Non-waiting attempts; the waiting forms with their messages are REC_LOCK, FIL_LOCK, ADD_REC.
  virtual Status tryLockRecord() = 0;
  virtual Status tryLockTable() = 0;
  // Appends a blank record, locked, and moves to it. Writes pending changes of the current
  // record first and releases the record locks this handle holds (not a table lock).
  virtual Status tryAppend() = 0;
  // Changes a field of the current, locked record (Invalid when the value does not fit).
  virtual Status put(int field, const Value& value) = 0;
  Status put(std::string_view field, const Value& value);
  Status putRecord(const Record& record);  // every field the record's layout shares by name
  virtual Status deleteRecord() = 0;
  virtual Status recall() = 0;
  // Writes pending changes and releases every lock this handle holds.
  virtual Status unlock() = 0;
  // Writes every pending change (records, memos, index pages, header) and returns once the disk
  // holds them: what a save reports as done survives a power cut.
  virtual Status sync() = 0;

  // Whole-table jobs (exclusive open or table lock). Crash-safe: a new file is written, synced
  // and renamed over the old one; indexes are rebuilt.
  virtual Status pack() = 0;
  virtual Status zap() = 0;
  // Replaces every record at once by `records` (fields shared by name, memo fields included),
  // the same crash-safe way: other terminals read the old records or the new ones, never a part,
  // and no lock is let go on the way. Invalid, changing nothing, when a value does not fit.
  // Memo texts are added to the memo file before the new table takes the name; the old
  // records' memos stay there unused until the table's memo file is next emptied (zap).
  virtual Status replaceRecords(const std::vector<Record>& records) = 0;
};

}  // namespace tx
