// The open return's work copies TMP_nntt: filling them, reading them back, closing them.
#include "tx/entry/open_return.h"

#include <filesystem>

#include "tx/entry/return_editing.h"
#include "tx/store/catalogue.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"

namespace tx::entry {
namespace {

// A work copy holding more records than this (most of them deleted by earlier openings) is
// emptied whole before it is filled again.
constexpr uint32_t kEmptyAbove = 512;

// The records of the table in `t` (visible ones, in the active order) in the registry's layout
// of table `n`.
std::vector<Record> recordsOf(Table* t, int n) {
  const Layout* reg = layoutFor(n);
  const Layout& disk = t->layout();
  std::vector<int> map;
  for (const auto& f : disk.fields) {
    int j = reg->find(f.name);
    map.push_back(j >= 0 && reg->fields[j].type == f.type ? j : -1);
  }
  std::vector<Record> out;
  for (t->goTop(); !t->eof(); t->skip()) {
    Record& rec = out.emplace_back(reg);
    for (size_t i = 0; i < map.size(); ++i)
      if (map[i] >= 0) rec.at(map[i]) = t->get(int(i));
  }
  return out;
}

// Opens (creating when missing, or when its layout is not the table's) the work copy of table
// `n` exclusively in its area with its index.
Status openCopy(int n) {
  if (workAreas().table(workArea(n))) return Status::ok();  // already open here
  auto entry = workCopyEntry(n);
  if (!entry) return Status::fail(Status::Invalid, "TMP_" + std::to_string(n) + " não está disponível");
  const std::string path = entry->path() + ".DBF";
  Status st;
  std::unique_ptr<Table> t;
  if (!findFile(entry->folder, entry->name + ".DBF").empty()) {
    t = Table::open(path, OpenMode::Exclusive, &st);
    if (!t && st.code == Status::Busy) return st;
    if (t && !(t->layout().fields == layoutFor(n)->fields)) t.reset();
    if (!t) {
      // an old or unreadable copy: it holds nothing the folder lacks, it is made again
      std::error_code ec;
      for (const char* ext : {".DBF", ".dbf", ".cdx", ".CDX", ".DBT", ".dbt"})
        std::filesystem::remove(entry->path() + ext, ec);
    }
  }
  if (!t) {
    if (Status c = Table::create(path, *layoutFor(n)); !c) return c;
    t = Table::open(path, OpenMode::Exclusive, &st);
    if (!t) return st;
  }
  if (Status s = t->attachIndex(entry->indexes[0].path, entry->indexes[0].key); !s) return s;
  workAreas().put(workArea(n), std::move(t), "TMP_" + std::string(n < 10 ? "0" : "") + std::to_string(n));
  return Status::ok();
}

}  // namespace

bool OpenReturn::rural() const { return trimRight(IMP09.str("TEMRURAL")) == "S"; }

bool OpenReturn::dependants() const {
  Table* t = workAreas().table(workArea(3));
  if (!t) return false;
  for (t->goTop(); !t->eof(); t->skip())
    if (t->num("CODIDEPEN") < Decimal(98)) return true;
  return false;
}

const std::vector<int>& workCopyTables() {
  static const std::vector<int> tables = [] {
    std::vector<int> v;
    for (int n = 1; n <= 21; ++n)
      if (n != 13) v.push_back(n);
    return v;
  }();
  return tables;
}

ReturnData currentReturn(const OpenReturn& r) {
  ReturnData out;
  out.cpf = r.cpf;
  for (int n : workCopyTables()) {
    if (n == 1 || n == 9) continue;
    Table* t = workAreas().table(workArea(n));
    if (!t) continue;
    const int order = t->order();
    const uint32_t at = t->recNo();
    t->setFilter(nullptr);
    t->setOrder(1);
    std::vector<Record> recs = recordsOf(t, n);
    t->setOrder(order);
    t->goTo(at);
    if (!recs.empty()) out.tables[n] = std::move(recs);
  }
  out.tables[9] = {r.IMP09};
  out.tables[1] = {r.IMP01};
  return out;
}

Status fillWorkCopies(const ReturnData& data) {
  for (int n : workCopyTables()) {
    if (Status s = openCopy(n); !s) return s;
    Table* t = workAreas().table(workArea(n));
    if (t->recCount() > kEmptyAbove) {
      if (Status z = t->zap(); !z) return z;
    }
    t->setOrder(0);
    for (t->goTop(); !t->eof(); t->skip()) {
      Status d = t->deleteRecord();
      if (d) d = t->unlock();
      if (!d) return d;
    }
    for (const Record& rec : data.records(n)) {
      Status s = t->tryAppend();
      if (s) s = t->putRecord(rec);
      if (s) s = t->put("CPF", Value(data.cpf));
      Status u = t->unlock();
      if (!s) return s;
      if (!u) return u;
    }
    t->setOrder(1);
    t->goTop();
  }
  return Status::ok();
}

Status readWorkCopies(const std::string& cpf, ReturnData& out) {
  out = ReturnData{};
  out.cpf = cpf;
  for (int n : workCopyTables()) {
    auto entry = workCopyEntry(n);
    if (!entry || findFile(entry->folder, entry->name + ".DBF").empty())
      return Status::fail(Status::NotFound, "Impossível recuperar o último CPF.");
    if (Status s = openCopy(n); !s) return s;
    Table* t = workAreas().table(workArea(n));
    // the index may have been left behind by the interruption: record order, then built again
    t->setOrder(0);
    std::vector<Record> recs = recordsOf(t, n);
    if (Status s = t->readError(); !s) return s;
    if (Status s = t->reindex(); !s) return s;
    t->setOrder(1);
    for (const Record& rec : recs)
      if (trimRight(rec.str("CPF")) != cpf)
        return Status::fail(Status::Invalid, "A cópia de trabalho não é do CPF " + cpf);
    if (!recs.empty()) out.tables[n] = std::move(recs);
  }
  return Status::ok();
}

Status writeRecordVariables(const OpenReturn& r) {
  for (int n : {9, 1}) {
    Table* t = workAreas().table(workArea(n));
    if (!t) return Status::fail(Status::Invalid, "A cópia de trabalho da tabela " + std::to_string(n) + " não está aberta");
    t->setFilter(nullptr);
    t->setOrder(0);
    t->goTop();
    Status s = t->eof() ? t->tryAppend() : t->tryLockRecord();
    if (s) s = t->putRecord(n == 9 ? r.IMP09 : r.IMP01);
    Status u = t->unlock();
    if (!s) return s;
    if (!u) return u;
    t->setOrder(1);
  }
  return Status::ok();
}

void closeWorkCopies() {
  for (int n : workCopyTables()) workAreas().close(workArea(n));
}

}  // namespace tx::entry
