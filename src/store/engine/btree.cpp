// The B+tree of an index file: search, ordered walking, insertion with page splits, deletion.
#include <cstring>

#include "index_file.h"
#include "byte_order.h"

namespace tx {

namespace {
constexpr int kNodeHeader = 16;
using bytes::le32;
using bytes::put32;
int countOf(const unsigned char* b) { return bytes::le16(b + 2); }
void setCount(unsigned char* b, int n) { bytes::put16(b + 2, uint16_t(n)); }
bool isLeaf(const unsigned char* b) { return b[0] == 1; }
}  // namespace

std::string IndexFile::makeEntry(const std::string& key, uint32_t recno) {
  std::string e = key;
  e += char(recno >> 24);
  e += char(recno >> 16);
  e += char(recno >> 8);
  e += char(recno);
  return e;
}

uint32_t IndexFile::recnoOf(std::string_view e) {
  auto* p = reinterpret_cast<const unsigned char*>(e.data() + e.size() - 4);
  return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Walks down from the root. `strict`: separators equal to the target send the walk right
// (finding an exact entry); otherwise left (finding the first entry >= a prefix).
struct BTreeOps {
  static uint32_t descend(IndexFile& ix, std::string_view t, bool strict, std::vector<std::pair<uint32_t, int>>* path) {
    const int E = ix.entryLen();
    uint32_t n = ix.root_;
    for (int depth = 0; depth < 64; ++depth) {
      unsigned char* b = ix.page(n);
      if (!b) return 0;
      if (isLeaf(b)) return n;
      int cnt = countOf(b);
      // number of separators that compare < t (or <= t when strict)
      int lo = 0, hi = cnt;
      while (lo < hi) {
        int mid = (lo + hi) / 2;
        int c = t.empty() ? 0 : std::memcmp(b + kNodeHeader + mid * (E + 4), t.data(), t.size());
        if (c < 0 || (strict && c == 0)) lo = mid + 1;
        else hi = mid;
      }
      if (path) path->push_back({n, lo});
      n = lo == 0 ? le32(b + 12) : le32(b + kNodeHeader + (lo - 1) * (E + 4) + E);
    }
    ix.corrupt_ = true;
    return 0;
  }

  // First slot in leaf `b` whose entry compares >= t.
  static int leafLower(IndexFile& ix, const unsigned char* b, std::string_view t) {
    const int E = ix.entryLen();
    int lo = 0, hi = countOf(b);
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (!t.empty() && std::memcmp(b + kNodeHeader + mid * E, t.data(), t.size()) < 0) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  // Moves forward from (page, slot) to the first real entry (skipping emptied leaves).
  static IndexFile::Pos normalizeForward(IndexFile& ix, uint32_t page, int slot) {
    for (int guard = 0; page != 0 && guard < 1 << 24; ++guard) {
      unsigned char* b = ix.page(page);
      if (!b || !isLeaf(b)) return {};
      if (slot < countOf(b)) return {page, slot};
      page = le32(b + 4);
      slot = 0;
    }
    return {};
  }

  static IndexFile::Pos normalizeBackward(IndexFile& ix, uint32_t page, int slot) {
    for (int guard = 0; page != 0 && guard < 1 << 24; ++guard) {
      unsigned char* b = ix.page(page);
      if (!b || !isLeaf(b)) return {};
      if (slot >= countOf(b)) slot = countOf(b) - 1;
      if (slot >= 0) return {page, slot};
      page = le32(b + 8);
      slot = 1 << 30;
    }
    return {};
  }

  // Inserts (sep, child) at position `at` of inner node `n`, splitting upward as needed.
  static void insertInner(IndexFile& ix, std::vector<std::pair<uint32_t, int>>& path, size_t level,
                          std::string sep, uint32_t child) {
    const int E = ix.entryLen();
    const int IE = E + 4;
    const int cap = int((ix.pageSize_ - kNodeHeader) / IE);
    if (level == size_t(-1)) {  // new root above the old one
      uint32_t r;
      unsigned char* b = ix.newPage(&r);
      b[0] = 2;
      setCount(b, 1);
      put32(b + 12, ix.root_);
      std::memcpy(b + kNodeHeader, sep.data(), E);
      put32(b + kNodeHeader + E, child);
      ix.root_ = r;
      ix.headerDirty_ = true;
      return;
    }
    auto [n, at] = path[level];
    unsigned char* b = ix.page(n);
    if (!b) return;
    int cnt = countOf(b);
    // build the new entry list in a buffer
    std::string buf(reinterpret_cast<char*>(b + kNodeHeader), size_t(cnt) * IE);
    std::string ent = sep;
    ent.resize(IE);
    put32(reinterpret_cast<unsigned char*>(ent.data()) + E, child);
    buf.insert(size_t(at) * IE, ent);
    ++cnt;
    ix.touch(n);
    if (cnt <= cap) {
      std::memcpy(b + kNodeHeader, buf.data(), buf.size());
      setCount(b, cnt);
      return;
    }
    int mid = cnt / 2;
    uint32_t rn;
    unsigned char* rb = ix.newPage(&rn);
    b = ix.page(n);  // the cache may have moved
    rb[0] = 2;
    std::string up(buf.data() + size_t(mid) * IE, E);
    uint32_t upChild = le32(reinterpret_cast<const unsigned char*>(buf.data()) + size_t(mid) * IE + E);
    put32(rb + 12, upChild);
    int rcnt = cnt - mid - 1;
    std::memcpy(rb + kNodeHeader, buf.data() + size_t(mid + 1) * IE, size_t(rcnt) * IE);
    setCount(rb, rcnt);
    std::memcpy(b + kNodeHeader, buf.data(), size_t(mid) * IE);
    setCount(b, mid);
    insertInner(ix, path, level == 0 ? size_t(-1) : level - 1, up, rn);
  }
};

IndexFile::Pos IndexFile::lowerBound(std::string_view target) {
  uint32_t leaf = BTreeOps::descend(*this, target, false, nullptr);
  if (!leaf) return {};
  unsigned char* b = page(leaf);
  if (!b) return {};
  return BTreeOps::normalizeForward(*this, leaf, BTreeOps::leafLower(*this, b, target));
}

IndexFile::Pos IndexFile::first() { return lowerBound(std::string_view("", 0)); }

IndexFile::Pos IndexFile::last() {
  uint32_t n = root_;
  for (int depth = 0; depth < 64; ++depth) {
    unsigned char* b = page(n);
    if (!b) return {};
    if (isLeaf(b)) return BTreeOps::normalizeBackward(*this, n, countOf(b) - 1);
    int cnt = countOf(b);
    n = cnt == 0 ? le32(b + 12) : le32(b + kNodeHeader + (cnt - 1) * (entryLen() + 4) + entryLen());
  }
  corrupt_ = true;
  return {};
}

IndexFile::Pos IndexFile::next(Pos p) {
  if (!p.valid()) return {};
  return BTreeOps::normalizeForward(*this, p.page, p.slot + 1);
}

IndexFile::Pos IndexFile::prev(Pos p) {
  if (!p.valid()) return {};
  if (p.slot > 0) return {p.page, p.slot - 1};
  unsigned char* b = page(p.page);
  if (!b) return {};
  return BTreeOps::normalizeBackward(*this, le32(b + 8), 1 << 30);
}

std::string_view IndexFile::entryAt(Pos p) {
  if (!p.valid()) return {};
  unsigned char* b = page(p.page);
  if (!b || !isLeaf(b) || p.slot >= countOf(b)) return {};
  return std::string_view(reinterpret_cast<const char*>(b + kNodeHeader + p.slot * entryLen()), entryLen());
}

void IndexFile::insert(const std::string& entry) {
  const int E = entryLen();
  std::vector<std::pair<uint32_t, int>> path;
  uint32_t leaf = BTreeOps::descend(*this, entry, true, &path);
  if (!leaf) return;
  unsigned char* b = page(leaf);
  if (!b) return;
  int cnt = countOf(b);
  int at = BTreeOps::leafLower(*this, b, entry);
  if (at < cnt && std::memcmp(b + kNodeHeader + at * E, entry.data(), E) == 0) return;  // already there
  const int cap = int((pageSize_ - kNodeHeader) / E);
  ++entryCount_;  // written with the header at the next change of shape (informative)
  touch(leaf);
  if (cnt < cap) {
    std::memmove(b + kNodeHeader + (at + 1) * E, b + kNodeHeader + at * E, size_t(cnt - at) * E);
    std::memcpy(b + kNodeHeader + at * E, entry.data(), E);
    setCount(b, cnt + 1);
    return;
  }
  std::string buf(reinterpret_cast<char*>(b + kNodeHeader), size_t(cnt) * E);
  buf.insert(size_t(at) * E, entry);
  ++cnt;
  // appending at the far right keeps the left page full (ordered loads stay dense)
  int mid = (at == cnt - 1 && le32(b + 4) == 0) ? cnt - 1 : cnt / 2;
  uint32_t rn;
  unsigned char* rb = newPage(&rn);
  b = page(leaf);
  rb[0] = 1;
  uint32_t oldNext = le32(b + 4);
  put32(rb + 4, oldNext);
  put32(rb + 8, leaf);
  put32(b + 4, rn);
  std::memcpy(rb + kNodeHeader, buf.data() + size_t(mid) * E, size_t(cnt - mid) * E);
  setCount(rb, cnt - mid);
  std::memcpy(b + kNodeHeader, buf.data(), size_t(mid) * E);
  setCount(b, mid);
  if (oldNext) {
    if (unsigned char* nb = page(oldNext)) {
      put32(nb + 8, rn);
      touch(oldNext);
    }
  }
  std::string sep(buf.data() + size_t(mid) * E, E);
  BTreeOps::insertInner(*this, path, path.empty() ? size_t(-1) : path.size() - 1, sep, rn);
}

bool IndexFile::remove(const std::string& entry) {
  const int E = entryLen();
  uint32_t leaf = BTreeOps::descend(*this, entry, true, nullptr);
  if (!leaf) return false;
  unsigned char* b = page(leaf);
  if (!b) return false;
  int cnt = countOf(b);
  int at = BTreeOps::leafLower(*this, b, entry);
  if (at >= cnt || std::memcmp(b + kNodeHeader + at * E, entry.data(), E) != 0) return false;
  std::memmove(b + kNodeHeader + at * E, b + kNodeHeader + (at + 1) * E, size_t(cnt - at - 1) * E);
  setCount(b, cnt - 1);
  touch(leaf);
  --entryCount_;
  return true;
}

}  // namespace tx
