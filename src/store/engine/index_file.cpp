// Index files: the on-disk format, building from a table, opening, the page cache and writing pages back.
//
// Format of an index file (one order per file; the names are those the catalogue gives, such
// as IMP0922.cdx, IMP0922B.cdx; the contents are this store's own B+tree):
//
//   The file is an array of fixed-size pages (4096 bytes, or 16384 when keys are long).
//   Page 0, the header (integers little endian):
//     0..7    magic "TXCDX02\n"
//     8..11   page size
//     12..15  key length in bytes
//     16      key kind: 'C' text (PT850 weights), 'N' number (16-byte order-preserving form),
//             'D' date (yyyymmdd)
//     20..23  root page
//     24..27  page count
//     28..31  number of entries when the header was last written (informative: the header
//             is written only when the tree changes shape, a new page or a new root)
//     32..35  generation of the table file the index was built for (the .DBF header keeps
//             the table's generation; a mismatch means the index belongs to an older copy
//             of the table and it is rebuilt)
//     36..39  how many times the header was written
//     44..45  length of the key expression, 46.. the expression text (up to 240 bytes)
//   Every other page is a node of the tree:
//     0       kind: 1 leaf, 2 inner
//     2..3    number of entries
//     4..7    leaf: next leaf to the right (0 none); inner: checksum of the page
//     8..11   leaf: previous leaf (0 none)
//     12..15  inner: leftmost child; leaf: checksum of the page
//             (the checksum covers every other byte of the page: a page damaged on disk, a
//             lowered entry count say, is found when the page is read and the index rebuilt)
//     16..    entries. A leaf entry is the key bytes followed by the record number as 4
//             bytes big endian, so that comparing entries byte by byte orders them by key
//             and then by record number (duplicate keys are distinct entries). An inner entry
//             is a separator (a leaf entry) followed by its child page (little endian): the
//             child holds the entries >= the separator and < the next separator.
//   Deleting never merges pages; an emptied leaf stays linked and is passed over, and the
//   space comes back at the next pack or reindex, which rebuild the file packed full.
//
// Keeping step with other processes: the table's header holds a change counter that every
// write bumps while it holds the table's update lock; a reader that finds another value drops
// this cache (reload) before it reads a page.
#include "index_file.h"
#include "byte_order.h"

#include <algorithm>
#include <cstring>

namespace tx {

namespace {
constexpr char kMagic[8] = {'T', 'X', 'C', 'D', 'X', '0', '2', '\n'};
constexpr int kNodeHeader = 16;
using bytes::le32;
using bytes::put32;
size_t sumSlot(const unsigned char* b) { return b[0] == 1 ? 12 : 4; }
uint32_t pageSum(const unsigned char* b, uint32_t size) {
  const size_t slot = sumSlot(b);
  uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  for (size_t i = 0; i + 4 <= size; i += 4) {
    if (i == slot) continue;
    uint32_t w;
    std::memcpy(&w, b + i, 4);
    h = (h ^ w) * 0x100000001B3ull;
    h ^= h >> 29;
  }
  return uint32_t(h ^ (h >> 32));
}
void seal(unsigned char* b, uint32_t size) { put32(b + sumSlot(b), pageSum(b, size)); }
bool sealed(const unsigned char* b, uint32_t size) { return le32(b + sumSlot(b)) == pageSum(b, size); }
uint32_t pageSizeFor(int keyLen) { return (keyLen + 8) * 16 + kNodeHeader <= 4096 ? 4096 : 16384; }
}  // namespace

IndexFile::~IndexFile() = default;

void IndexFile::writeHeader(unsigned char* b) const {
  std::memset(b, 0, pageSize_);
  std::memcpy(b, kMagic, 8);
  put32(b + 8, pageSize_);
  put32(b + 12, uint32_t(keyLen_));
  b[16] = uint8_t(kind_);
  put32(b + 20, root_);
  put32(b + 24, pageCount_);
  put32(b + 28, entryCount_);
  put32(b + 32, generation_);
  put32(b + 36, counter_);
  size_t n = std::min<size_t>(exprText_.size(), 240);
  b[44] = uint8_t(n);
  b[45] = uint8_t(n >> 8);
  std::memcpy(b + 46, exprText_.data(), n);
}

std::string IndexFile::build(const std::string& path, const KeyExpr& expr, uint32_t generation, uint32_t count,
                             const std::function<const char*(uint32_t)>& rawAt) {
  std::string all;
  all.reserve(size_t(count) * (expr.length() + 4));
  for (uint32_t r = 1; r <= count; ++r) {
    const char* raw = rawAt(r);
    if (!raw) return "Não foi possível ler o registro " + std::to_string(r) + " ao criar o índice " + path;
    all += makeEntry(expr.keyOf(raw), r);
  }
  return buildFromEntries(path, expr, generation, std::move(all));
}

std::string IndexFile::buildFromEntries(const std::string& path, const KeyExpr& expr, uint32_t generation,
                                        std::string&& entries, bool forNewTable) {
  IndexFile ix;
  ix.path_ = path;
  ix.exprText_ = expr.text();
  ix.keyLen_ = expr.length();
  ix.kind_ = char(expr.kind());
  ix.pageSize_ = pageSizeFor(ix.keyLen_);
  ix.generation_ = generation;
  const int E = ix.entryLen();
  std::string all = std::move(entries);
  const uint32_t count = uint32_t(all.size() / E);
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return std::memcmp(all.data() + size_t(a) * E, all.data() + size_t(b) * E, E) < 0;
  });

  const uint32_t P = ix.pageSize_;
  const int leafCap = int((P - kNodeHeader) / E);
  const int innerCap = int((P - kNodeHeader) / (E + 4));
  std::string out(P, '\0');  // page 0, written last
  struct Child { uint32_t page; size_t firstEntry; };  // first entry index into `order`
  std::vector<Child> level;
  uint32_t pageNo = 1;
  uint32_t nLeaves = count == 0 ? 1 : (count + leafCap - 1) / leafCap;
  for (uint32_t l = 0; l < nLeaves; ++l) {
    std::string pg(P, '\0');
    auto* b = reinterpret_cast<unsigned char*>(pg.data());
    size_t from = size_t(l) * leafCap;
    size_t n = std::min<size_t>(leafCap, count - std::min<size_t>(count, from));
    b[0] = 1;
    b[2] = uint8_t(n);
    b[3] = uint8_t(n >> 8);
    put32(b + 4, l + 1 < nLeaves ? pageNo + 1 : 0);
    put32(b + 8, l > 0 ? pageNo - 1 : 0);
    for (size_t i = 0; i < n; ++i) std::memcpy(b + kNodeHeader + i * E, all.data() + size_t(order[from + i]) * E, E);
    seal(b, P);
    level.push_back({pageNo, from});
    out += pg;
    ++pageNo;
  }
  while (level.size() > 1) {
    std::vector<Child> up;
    for (size_t at = 0; at < level.size(); at += innerCap + 1) {
      size_t n = std::min<size_t>(innerCap + 1, level.size() - at);  // children in this node
      std::string pg(P, '\0');
      auto* b = reinterpret_cast<unsigned char*>(pg.data());
      b[0] = 2;
      b[2] = uint8_t(n - 1);
      b[3] = uint8_t((n - 1) >> 8);
      put32(b + 12, level[at].page);
      for (size_t i = 1; i < n; ++i) {
        unsigned char* e = b + kNodeHeader + (i - 1) * (E + 4);
        std::memcpy(e, all.data() + size_t(order[level[at + i].firstEntry]) * E, E);
        put32(e + E, level[at + i].page);
      }
      seal(b, P);
      up.push_back({pageNo, level[at].firstEntry});
      out += pg;
      ++pageNo;
    }
    level.swap(up);
  }
  ix.root_ = level[0].page;
  ix.pageCount_ = pageNo;
  ix.entryCount_ = count;
  ix.writeHeader(reinterpret_cast<unsigned char*>(out.data()));
  os::File f;
  if (auto e = os::File::create(path, &f)) return "Não foi possível criar o índice " + path + ": " + e.text();
  os::Err e = f.writeAt(0, out.data(), out.size());
  if (!e) e = forNewTable ? os::syncCreated(f) : f.sync();
  if (e) {
    f.close();
    os::removeFile(path);  // nothing half written is left under the name
    return "Não foi possível gravar o índice " + path + ": " + e.text();
  }
  return {};
}

std::unique_ptr<IndexFile> IndexFile::open(const std::string& path, std::string* err) {
  std::unique_ptr<IndexFile> ix(new IndexFile());
  ix->path_ = path;
  if (auto e = os::File::open(path, &ix->file_)) {
    *err = "Não foi possível abrir o índice " + path + ": " + e.text();
    return nullptr;
  }
  *err = ix->reload();
  if (!err->empty()) return nullptr;
  return ix;
}

std::string IndexFile::reload() {
  cache_.clear();
  dirty_.clear();
  headerDirty_ = false;
  corrupt_ = false;
  unsigned char h[512];
  size_t got = 0;
  auto bad = [&](const char* why) {
    corrupt_ = true;
    return "O índice " + path_ + " está danificado (" + why + ")";
  };
  if (file_.readAt(0, h, sizeof h, &got) || got < sizeof h) return bad("cabeçalho incompleto");
  if (std::memcmp(h, kMagic, 8) != 0) return bad("formato desconhecido");
  pageSize_ = le32(h + 8);
  keyLen_ = int(le32(h + 12));
  kind_ = char(h[16]);
  root_ = le32(h + 20);
  pageCount_ = le32(h + 24);
  entryCount_ = le32(h + 28);
  generation_ = le32(h + 32);
  counter_ = le32(h + 36);
  size_t n = bytes::le16(h + 44);
  if (pageSize_ != 4096 && pageSize_ != 16384) return bad("tamanho de página");
  if (keyLen_ < 1 || keyLen_ > 1100 || n > 240) return bad("chave");
  if (root_ == 0 || root_ >= pageCount_) return bad("raiz");
  uint64_t size = 0;
  file_.size(&size);
  if (uint64_t(pageCount_) * pageSize_ > size) return bad("arquivo truncado");
  exprText_.assign(reinterpret_cast<const char*>(h + 46), n);
  return {};
}

unsigned char* IndexFile::page(uint32_t n) {
  if (n == 0 || n >= pageCount_) {
    corrupt_ = true;
    return nullptr;
  }
  if (cache_.size() < pageCount_) cache_.resize(pageCount_);
  auto& slot = cache_[n];
  if (!slot) {
    slot.reset(new unsigned char[pageSize_]);
    if (file_.readAt(uint64_t(n) * pageSize_, slot.get(), pageSize_)) {
      slot.reset();
      corrupt_ = true;
      return nullptr;
    }
    unsigned char kindByte = slot[0];
    int count = bytes::le16(slot.get() + 2);
    int cap = int((pageSize_ - kNodeHeader) / (kindByte == 1 ? entryLen() : entryLen() + 4));
    if ((kindByte != 1 && kindByte != 2) || count > cap || !sealed(slot.get(), pageSize_)) {
      slot.reset();
      corrupt_ = true;
      return nullptr;
    }
  }
  return slot.get();
}

unsigned char* IndexFile::newPage(uint32_t* n) {
  *n = pageCount_++;
  headerDirty_ = true;
  if (cache_.size() < pageCount_) cache_.resize(pageCount_);
  cache_[*n].reset(new unsigned char[pageSize_]());
  touch(*n);
  return cache_[*n].get();
}

std::string IndexFile::flush() {
  if (dirty_.empty() && !headerDirty_) return {};
  std::vector<uint32_t> pages(dirty_.begin(), dirty_.end());
  std::sort(pages.begin(), pages.end());
  for (uint32_t n : pages) {
    if (n >= cache_.size() || !cache_[n]) continue;
    seal(cache_[n].get(), pageSize_);
    if (auto e = file_.writeAt(uint64_t(n) * pageSize_, cache_[n].get(), pageSize_))
      return "Não foi possível gravar o índice " + path_ + ": " + e.text();
  }
  dirty_.clear();
  ++counter_;
  std::string h(pageSize_, '\0');
  writeHeader(reinterpret_cast<unsigned char*>(h.data()));
  headerDirty_ = false;
  if (auto e = file_.writeAt(0, h.data(), 512)) return "Não foi possível gravar o índice " + path_ + ": " + e.text();
  return {};
}

}  // namespace tx
