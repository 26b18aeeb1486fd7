// Brings a program folder's installed code lists up to the lists shipped now, keeping those the
// office edited.
#include <fmt/format.h>
#include <sodium.h>

#include <fstream>

#include "folder_files.h"
#include "os_file.h"
#include "table_replace.h"
#include "tx/store/catalogue.h"
#include "tx/store/code_lists.h"
#include "tx/store/codepage.h"
#include "tx/store/layouts.h"
#include "tx/store/table.h"
#include "tx/store/text.h"

namespace tx {

namespace {

// One value as the fingerprint sees it: what the table gives back for it.
std::string canonical(const FieldDef& f, const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string t = cp850ToUtf8(utf8ToCp850(*s));  // as the table file holds it
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  if (auto* d = std::get_if<Decimal>(&v)) return d->round(f.decimals).toString(f.decimals);
  if (auto* d = std::get_if<Date>(&v)) return d->stored();
  if (auto* b = std::get_if<bool>(&v)) return *b ? "T" : "F";
  return {};
}

std::vector<Record> visibleRecords(Table& t) {
  std::vector<Record> rows;
  t.setOrder(0);
  for (t.goTop(); !t.eof(); t.skip()) rows.push_back(t.record());
  return rows;
}

}  // namespace

std::string codeListFingerprint(const std::vector<Record>& rows) {
  if (sodium_init() < 0) return {};
  crypto_generichash_state st;
  unsigned char out[16];
  crypto_generichash_init(&st, nullptr, 0, sizeof out);
  for (const auto& r : rows) {
    const Layout* l = r.layout();
    for (size_t i = 0; l && i < l->fields.size(); ++i) {
      const std::string v = canonical(l->fields[i], r.at(int(i))) + '\x1F';
      crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(v.data()), v.size());
    }
    const unsigned char end = 0x1E;
    crypto_generichash_update(&st, &end, 1);
  }
  crypto_generichash_final(&st, out, sizeof out);
  char hex[sizeof out * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, out, sizeof out);
  return hex;
}

std::map<std::string, std::set<std::string>> shippedFingerprints() {
  std::map<std::string, std::set<std::string>> out;
  const std::string dir = codeListDir();
  if (dir.empty()) return out;
  std::ifstream in(dir + "/shipped.fingerprints");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto a = line.find('\t');
    if (a == std::string::npos) continue;
    const auto b = line.find('\t', a + 1);
    out[line.substr(0, a)].insert(
        line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
  }
  return out;
}

CodeListUpdate updateCodeLists(const std::string& folderIn) {
  CodeListUpdate u;
  const std::string folder = files::slashed(folderIn);
  const auto shipped = shippedFingerprints();
  bool changed = false;
  for (const auto& name : installedCodeLists()) {
    const Layout* layout = layoutNamed(name);
    auto fail = [&](const std::string& why) { u.failed.push_back(name + ": " + why); };
    const std::string path = findFile(folder, name + ".DBF");
    if (path.empty()) {
      bool made = false;
      std::string why;
      if (!installCodeList(folder, name, &made, &why))
        fail(why);
      else if (made)
        u.created.push_back(name);
      continue;
    }
    CodeListResult now = loadCodeList(name);
    if (!now.ok) {
      fail(now.message);
      continue;
    }
    // This terminal's own open of the table would count as another holder.
    for (const auto& nl : allLayouts())
      if (&nl.layout == layout)
        if (Table* mine = workAreas().table(nl.number);
            mine && upperAscii(os::baseOf(mine->path())) == name + ".DBF")
          workAreas().close(nl.number);
    Status st;
    auto held = Table::open(path, OpenMode::Exclusive, &st);
    if (!held) {
      fail(st.code == Status::Busy ? "Programa aberto em outro terminal?" : st.message);
      continue;
    }
    const std::string installed = codeListFingerprint(visibleRecords(*held));
    if (installed == codeListFingerprint(now.rows)) continue;
    auto it = shipped.find(name);
    if (it == shipped.end() || !it->second.count(installed)) {
      u.kept.push_back(name);
      continue;
    }
    // Written beside the table under a scratch name, then moved over it while it is held.
    const std::string scratch = folder + "~" + name + ".DBF",
                      scratchMemo = folder + "~" + name + ".DBT";
    files::removeFile(os::resolveCase(scratch));
    files::removeFile(os::resolveCase(scratchMemo));
    if (Status s = Table::createWith(scratch, *layout, now.rows); !s) {
      fail(s.message);
      continue;
    }
    for (const auto& idx : files::indexFilesOf(path)) files::removeFile(idx);
    bool withMemo = false;
    for (const auto& f : layout->fields) withMemo = withMemo || f.type == FieldType::Memo;
    os::Err e;
    if (withMemo) {
      // the memo file replaces the old one's texts: on disk before it takes the name
      std::string memo = findFile(folder, name + ".DBT");
      os::File m;
      e = os::File::open(scratchMemo, &m);
      if (!e) e = m.sync();
      m.close();
      if (!e) e = os::renameFile(scratchMemo, memo.empty() ? folder + name + ".DBT" : memo);
    }
    if (e) {
      files::removeFile(scratch);
      files::removeFile(scratchMemo);
      fail(e.text());
      continue;
    }
    // the new file is held exclusively, as the old one is, from before it takes the name
    os::File fresh;
    if ((e = os::File::open(scratch, &fresh))) {
      files::removeFile(scratch);
      fail(e.text());
      continue;
    }
    if (Status s = replaceTableFile(fresh, scratch, path, ReplaceLocks{}); !s) {
      fail(s.message);
      continue;
    }
    held.reset();
    changed = true;
    u.replaced.push_back(name);
  }
  if (changed) os::syncDir(folder);
  return u;
}

}  // namespace tx
