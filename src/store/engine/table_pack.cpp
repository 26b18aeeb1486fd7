// DbfTable's whole-table jobs: pack, zap and replacing every record, each written as a new file
// and put in place of the table through the one replacement (table_replace.h).
#include "dbf_table.h"
#include "memo_file.h"
#include "table_replace.h"
#include "tx/store/codepage.h"

namespace tx {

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
    return writeHeader();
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
  if (!exclusive() && !tableLocked_)
    return Status::fail(Status::Busy, "Para reorganizar " + upperAscii(name()) + " é preciso travar o arquivo");
  // every record encoded first: a value that does not fit changes nothing
  std::string all;
  all.reserve(records.size() * hdr_.recLen);
  struct MemoText {
    size_t at;  // the field's place in `all`
    int width;
    std::string text;  // code page 850
  };
  std::vector<MemoText> memos;
  for (const Record& r : records) {
    std::string raw = blankRecord();
    const Layout* from = r.layout();
    for (size_t i = 0; from && i < from->fields.size(); ++i) {
      int j = layout_.find(from->fields[i].name);
      if (j < 0) continue;
      const FieldDef& f = layout_.fields[j];
      if (f.type == FieldType::Memo) {
        auto* text = std::get_if<std::string>(&r.at(int(i)));
        if (!text) return Status::fail(Status::Invalid, "Valor de tipo errado para o campo " + f.name);
        if (!text->empty()) memos.push_back({all.size() + slots_.offset[j], f.width, utf8ToCp850(*text)});
        continue;
      }
      std::string err = dbf::encode(f, r.at(int(i)), raw.data() + slots_.offset[j]);
      if (!err.empty()) return Status::fail(Status::Invalid, err);
    }
    all += raw;
  }
  // The memo texts go after everything the memo file holds, where the old records point nowhere:
  // until the new table takes the name, the old one reads its own memos, whole.
  if (!memos.empty()) {
    if (!memo_.isOpen())
      return Status::fail(Status::IoError, "Arquivo de memos de " + upperAscii(name()) + " não existe");
    for (auto& m : memos) {
      std::string err;
      uint32_t block = memo::write(memo_, 0, m.text, &err);
      if (!err.empty()) return Status::fail(Status::IoError, err);
      std::string t = std::to_string(block);
      std::memset(all.data() + m.at, ' ', size_t(m.width));
      std::memcpy(all.data() + m.at + m.width - t.size(), t.data(), t.size());
    }
    if (auto e = memo_.sync())
      return Status::fail(Status::IoError, "Não foi possível gravar " + os::baseOf(memoPathFor(path_)) + ": " + e.text());
  }
  Status s = rewrite([&](const std::function<void(const char*)>& emit) {
    for (size_t at = 0; at < all.size(); at += hdr_.recLen) emit(all.data() + at);
    return Status::ok();
  }, !memos.empty());
  if (s.code == Status::Ok) goTop();
  return s;
}

}  // namespace tx
