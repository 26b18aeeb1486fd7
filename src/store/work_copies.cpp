// This terminal's work copies TMP_nntt: whether they wait for recovery, and their removal.
#include <cctype>
#include <map>
#include <set>

#include "folder_files.h"
#include "os_file.h"
#include "tx/store/catalogue.h"
#include "tx/store/maintenance.h"
#include "tx/store/table.h"
#include "tx/store/text.h"

namespace tx {
namespace {

// "TMP_0907.DBF", "tmp_0907.cdx", "TMP_0907B.CDX" for terminal "07": the table number ("09");
// empty for any other name (another terminal's copies included).
std::string copyNumber(const std::string& fileName, const std::string& terminal) {
  std::string n = upperAscii(fileName);
  if (n.size() < 4 + 2 + terminal.size() + 2 || n.compare(0, 4, "TMP_") != 0) return {};
  if (!std::isdigit(static_cast<unsigned char>(n[4])) || !std::isdigit(static_cast<unsigned char>(n[5]))) return {};
  size_t p = 6;
  if (n.compare(p, terminal.size(), terminal) != 0) return {};
  p += terminal.size();
  if (p < n.size() && (n[p] == 'B' || n[p] == 'C')) ++p;
  if (p >= n.size() || n[p] != '.') return {};
  std::string ext = n.substr(p + 1);
  if (ext.empty() || ext.find('.') != std::string::npos) return {};
  return n.substr(4, 2);
}

}  // namespace

bool workCopiesAwaitRecovery(const std::vector<std::string>& folders) {
  const StoreContext& ctx = storeContext();
  std::string copy = findFile(ctx.LOCTRAB, "TMP_09" + ctx.NUSU + ".DBF");
  if (copy.empty()) return false;
  Status st;
  auto t = Table::open(copy, OpenMode::Shared, &st);
  if (!t) return true;  // unreadable or in use: it may hold an edit not yet saved
  std::set<std::string> cpfs;
  for (t->goTop(); !t->eof(); t->skip()) {
    std::string cpf = trimBlanks(t->str("CPF"));
    if (!cpf.empty()) cpfs.insert(cpf);
  }
  t.reset();
  if (cpfs.empty()) return false;

  std::vector<std::string> places = folders;
  places.push_back(ctx.LOCARQ);
  std::set<std::string> seen;
  for (const auto& f : places) {
    std::string folder = withSlash(f);
    if (folder.empty() || !seen.insert(folder).second) continue;
    std::string reg = findFile(folder, "IMP09" + ctx.CANOATUAL + ".DBF");
    if (reg.empty()) continue;
    auto r = Table::open(reg, OpenMode::Shared, &st);
    if (!r) return true;  // the register cannot be read now: keep the copies
    for (r->goTop(); !r->eof(); r->skip())
      if (cpfs.count(trimBlanks(r->str("CPF"))) && trimBlanks(r->str("NUSUAT")) == ctx.NUSU) return true;
  }
  return false;
}

void deleteWorkCopies(const std::vector<std::string>& folders) {
  const StoreContext& ctx = storeContext();
  if (ctx.LOCTRAB.empty() || workCopiesAwaitRecovery(folders)) return;
  std::map<std::string, std::vector<std::string>> byTable;
  for (const std::string& name : os::listRegularFiles(ctx.LOCTRAB)) {
    std::string nn = copyNumber(name, ctx.NUSU);
    if (!nn.empty()) byTable[nn].push_back(withSlash(ctx.LOCTRAB) + name);
  }
  for (auto& [nn, paths] : byTable) {
    // Held while its files go, so a copy still open somewhere is never pulled away from it.
    std::unique_ptr<Table> held;
    std::string table = findFile(ctx.LOCTRAB, "TMP_" + nn + ctx.NUSU + ".DBF");
    if (!table.empty()) {
      Status st;
      held = Table::open(table, OpenMode::Exclusive, &st);
      if (!held && st.code == Status::Busy) continue;
    }
    for (const auto& p : paths) files::removeFile(p);
  }
}

}  // namespace tx
