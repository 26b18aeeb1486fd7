// DbfTable's indexes: attaching, building, repairing and rebuilding the index files.
#include <cctype>

#include "dbf_table.h"

namespace tx {

// newFile: the index did not exist (its sync and folder entry may wait for the end of a
// deferral of creations: see Table::deferCreationSyncs).
Status DbfTable::buildIndex(Order& o, bool replaceExisting, bool newFile) {
  std::string tmp = os::tempNameFor(o.path);
  os::removeFile(tmp);
  std::string entries;
  entries.reserve(size_t(hdr_.recCount) * (o.expr->length() + 4));
  Status rs = forEachRecord([&](uint32_t r, const char* raw) { entries += IndexFile::makeEntry(o.expr->keyOf(raw), r); });
  if (rs.code != Status::Ok) return rs;
  std::string err = IndexFile::buildFromEntries(tmp, *o.expr, hdr_.generation, std::move(entries), newFile);
  if (!err.empty()) {
    os::removeFile(tmp);
    return Status::fail(Status::IoError, err);
  }
  auto e = replaceExisting ? os::renameFile(tmp, o.path) : os::renameNoReplace(tmp, o.path);
  if (e) {
    os::removeFile(tmp);
    if (e.code != EEXIST) return Status::fail(Status::IoError, "Não foi possível criar o índice " + o.path + ": " + e.text());
  }
  if (newFile) os::syncCreationDir(os::dirOf(o.path));
  else os::syncDir(os::dirOf(o.path));
  auto f = IndexFile::open(o.path, &err);
  if (!f) return Status::fail(Status::Corrupt, err);
  o.file = std::move(f);
  posValid_ = false;
  return Status::ok();
}

Status DbfTable::attachIndex(const std::string& indexPath, const std::string& key, bool* built) {
  if (built) *built = false;
  if (Status s = flush(); s.code != Status::Ok) return s;
  Order o;
  o.path = os::resolveCase(withExtension(indexPath, ".cdx"));
  std::string err;
  o.expr = KeyExpr::parse(key, layout_, &err);
  if (!o.expr) return Status::fail(Status::Invalid, err);
  Guard g(this, true);
  if (g.status.code != Status::Ok) return g.status;
  bool rebuild = true;
  const bool existed = os::exists(o.path);
  if (existed) {
    o.file = IndexFile::open(o.path, &err);
    auto norm = [](std::string s) {
      std::erase(s, ' ');
      return upperAscii(s);
    };
    rebuild = !o.file || o.file->generation() != hdr_.generation || norm(o.file->exprText()) != norm(key) ||
              o.file->keyLen() != o.expr->length();
  }
  if (rebuild) {
    if (deferred_)
      if (Status c = commitDeferred(); c.code != Status::Ok) return c;
    Status s = buildIndex(o, true, !existed);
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
  if ((s = commitDeferred()).code != Status::Ok) return s;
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

}  // namespace tx
