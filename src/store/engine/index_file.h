// Private: one index file (one order): its header, page cache and B+tree of (key, record number) entries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "key_expr.h"
#include "os_file.h"

namespace tx {

class IndexFile {
 public:
  // A position in the tree: a leaf page and a slot in it (page 0: no position / end).
  struct Pos {
    uint32_t page = 0;
    int slot = 0;
    bool valid() const { return page != 0; }
  };

  ~IndexFile();

  // Writes a complete index file at `path` (which must not exist) from the records given by
  // `rawAt(1..count)`, for the table generation `generation`. Synced before it returns.
  static std::string build(const std::string& path, const KeyExpr& expr, uint32_t generation, uint32_t count,
                           const std::function<const char*(uint32_t)>& rawAt);
  // The same from entries already made (makeEntry), in any order; `entries` is consumed. With
  // `forNewTable` (the first index of a table just created) its sync may be deferred
  // (os::syncCreated); an index that replaces another is always synced.
  static std::string buildFromEntries(const std::string& path, const KeyExpr& expr, uint32_t generation,
                                      std::string&& entries, bool forNewTable = false);
  // Opens an existing index file. Returns null with *err set when it is not ours or damaged.
  static std::unique_ptr<IndexFile> open(const std::string& path, std::string* err);

  const std::string& path() const { return path_; }
  const std::string& exprText() const { return exprText_; }
  uint32_t generation() const { return generation_; }
  int keyLen() const { return keyLen_; }
  int entryLen() const { return keyLen_ + 4; }
  uint32_t entries() const { return entryCount_; }
  bool corrupt() const { return corrupt_; }
  void markCorrupt() { corrupt_ = true; }

  // Drops every cached page and re-reads the header (another process changed the file).
  std::string reload();
  // Writes the pages changed since the last flush, then the header.
  std::string flush();

  // --- the B+tree (btree.cpp) ---
  static std::string makeEntry(const std::string& key, uint32_t recno);
  static uint32_t recnoOf(std::string_view entry);
  // First entry whose leading target.size() bytes compare >= target.
  Pos lowerBound(std::string_view target);
  Pos first();
  Pos last();
  Pos next(Pos p);
  Pos prev(Pos p);
  std::string_view entryAt(Pos p);
  void insert(const std::string& entry);
  bool remove(const std::string& entry);

 private:
  IndexFile() = default;
  friend struct BTreeOps;

  unsigned char* page(uint32_t n);      // cached page, or null (sets corrupt_)
  unsigned char* newPage(uint32_t* n);  // a fresh zeroed page at the end of the file
  void touch(uint32_t n) { dirty_.insert(n); }
  void writeHeader(unsigned char* b) const;

  os::File file_;
  std::string path_;
  std::string exprText_;
  uint32_t pageSize_ = 4096;
  int keyLen_ = 0;
  char kind_ = 'C';
  uint32_t root_ = 0;
  uint32_t pageCount_ = 0;
  uint32_t entryCount_ = 0;
  uint32_t generation_ = 0;
  uint32_t counter_ = 0;
  bool headerDirty_ = false;
  bool corrupt_ = false;
  std::vector<std::unique_ptr<unsigned char[]>> cache_;
  std::unordered_set<uint32_t> dirty_;
};

}  // namespace tx
