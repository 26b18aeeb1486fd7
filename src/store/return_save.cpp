// The all-or-nothing save of returns: take every return table, journal, replace, sync, drop.
#include "tx/store/return_save.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <set>

#include "os_file.h"
#include "save_journal.h"
#include "tx/store/catalogue.h"
#include "tx/store/layouts.h"
#include "tx/store/operator.h"

namespace tx {
namespace {

constexpr int kPollMs = 500;

std::string tableLabel(int n) { return "IMP" + std::string(n < 10 ? "0" : "") + std::to_string(n); }

std::string workFolder() {
  const StoreContext& ctx = storeContext();
  return !ctx.LOCTRAB.empty() ? ctx.LOCTRAB : ctx.ARQDEF;
}

// Runs `attempt` until it gives anything but Busy: polls every 0.5 s with the waiting message
// in the status line; Esc or kWaitSeconds end the wait with the Busy status.
Status waitWhileBusy(const std::function<Status()>& attempt) {
  bool shown = false;
  for (long waited = 0;; waited += kPollMs) {
    Status s = attempt();
    bool giveUp = s.code == Status::Busy && (op().escPending() || waited >= ReturnSave::kWaitSeconds * 1000L);
    if (s.code != Status::Busy || giveUp) {
      if (shown) op().messageLine("");
      return s;
    }
    if (!shown) op().messageLine("Aguardando outro Terminal carregar dados...");
    shown = true;
    op().pause(kPollMs);
  }
}

// The terminal's save lock: one save of a terminal at a time, even from several batch runs.
Status lockTerminal(os::File* f) {
  const std::string path = workFolder() + "SALVA" + storeContext().NUSU + ".TRV";
  os::Err e = os::File::open(path, f);
  if (e.code == ENOENT) {
    e = os::File::create(path, f, 0600);
    if (e.code == EEXIST) e = os::File::open(path, f);
  }
  if (e) return Status::fail(Status::IoError, "Não foi possível abrir " + os::baseOf(path) + ": " + e.text());
  return waitWhileBusy([&]() -> Status {
    if (auto l = f->tryLock(0, 1, os::LockKind::Write))
      return Status::fail(os::isBusy(l) ? Status::Busy : Status::IoError,
                          "Outro programa do terminal " + storeContext().NUSU + " está salvando declarações");
    return Status::ok();
  });
}

// Opens return table `n` exclusively in work area `n`. Busy only when another terminal holds
// it; a damaged table gives its own status at once.
Status takeOne(int n) {
  if (ABERTURA(n, true)) return Status::ok();
  auto entry = catalogueEntry(n);
  if (!entry) return Status::fail(Status::Invalid, tableLabel(n) + " não está disponível");
  const std::string name = entry->name + ".DBF";
  Status st;
  auto probe = Table::open(entry->path(), OpenMode::Exclusive, &st);
  if (!probe) {
    if (st.code == Status::Busy) return Status::fail(Status::Busy, "Outro terminal esta usando o arquivo " + name);
    return Status::fail(st.code == Status::Ok ? Status::IoError : st.code,
                        name + " não está disponível" + (st.message.empty() ? "" : ": " + st.message));
  }
  probe.reset();  // free now: whatever held it has gone, or the open failed on an index
  if (ABERTURA(n, true)) return Status::ok();
  return Status::fail(Status::Corrupt, name + " não está disponível: índice danificado ou ilegível");
}

void release(const std::vector<int>& tables) {
  for (int n : tables) workAreas().close(n);
}

// Takes every table of `tables`, in ascending order, holding none while it waits.
Status takeTables(const std::vector<int>& tables) {
  return waitWhileBusy([&]() -> Status {
    for (int n : tables) {
      Status s = takeOne(n);
      if (!s) {
        release(tables);
        return s;
      }
    }
    return Status::ok();
  });
}

journal::Fields fieldsOf(const Table& t) {
  journal::Fields out;
  const Layout& l = t.layout();
  for (size_t i = 0; i < l.fields.size(); ++i) out.emplace_back(l.fields[i].name, t.get(int(i)));
  return out;
}

journal::Fields fieldsOf(const Record& r, const std::string& cpf) {
  journal::Fields out;
  bool hasCpf = false;
  for (size_t i = 0; i < r.size(); ++i) {
    const std::string& name = r.layout()->fields[i].name;
    hasCpf = hasCpf || name == "CPF";
    out.emplace_back(name, name == "CPF" ? Value(cpf) : r.at(int(i)));
  }
  if (!hasCpf) out.emplace_back("CPF", cpf);
  return out;
}

// Visits the visible records of `cpf` in key order.
void forEachOf(Table* t, const std::string& cpf, const std::function<void()>& fn) {
  t->setOrder(1);
  for (bool found = t->seek(cpf); found && !t->eof() && t->str("CPF") == cpf; t->skip()) fn();
}

std::vector<journal::Fields> currentRecords(Table* t, const std::string& cpf) {
  std::vector<journal::Fields> out;
  forEachOf(t, cpf, [&] { out.push_back(fieldsOf(*t)); });
  return out;
}

// True when the records of `cpf` in `t` still are `earlier` (the fields both layouts share with
// the same type, as a reader takes them).
bool unchangedSince(Table* t, const std::string& cpf, const std::vector<Record>& earlier) {
  size_t k = 0;
  bool same = true;
  forEachOf(t, cpf, [&] {
    if (!same) return;
    if (k >= earlier.size()) {
      same = false;
      return;
    }
    const Record& e = earlier[k++];
    const Layout& l = t->layout();
    for (size_t i = 0; i < e.size() && same; ++i) {
      const FieldDef& f = e.layout()->fields[i];
      int j = l.find(f.name);
      if (j >= 0 && l.fields[j].type == f.type && !(t->get(j) == e.at(int(i)))) same = false;
    }
  });
  return same && k == earlier.size();
}

// Every record of `cpf` in `t` marked deleted, then `records` appended.
Status replace(Table* t, const std::string& cpf, const std::vector<journal::Fields>& records) {
  t->setOrder(1);  // CPF first: the taxpayer's records are one key range
  if (Status s = t->deleteKey(cpf); !s) return s;
  for (const journal::Fields& rec : records) {
    Status s = t->tryAppend();
    for (size_t i = 0; s && i < rec.size(); ++i) {
      int j = t->layout().find(rec[i].first);
      if (j >= 0) s = t->put(j, rec[i].second);
    }
    // a record that could not be filled whole goes to the file marked deleted
    if (!s) (void)t->deleteRecord();  // the failure in `s` is what the caller hears
    Status u = t->unlock();
    if (!s) return s;
    if (!u) return u;
  }
  return Status::ok();
}

std::vector<int> tablesOf(const journal::Journal& j) {
  std::set<int> n;
  for (const auto& e : j.entries) n.insert(e.table);
  return {n.begin(), n.end()};
}

// Applies the journal in its direction to the tables held in their areas, then syncs them.
Status apply(const journal::Journal& j, bool forward) {
  for (const auto& e : j.entries) {
    Table* t = workAreas().table(e.table);
    if (!t) return Status::fail(Status::Invalid, tableLabel(e.table) + " não está disponível");
    Status s = replace(t, e.cpf, forward ? e.after : e.before);
    if (!s) return Status::fail(s.code, tableLabel(e.table) + ": " + s.message);
  }
  for (int n : tablesOf(j)) {
    Status s = workAreas().table(n)->sync();
    if (!s) return Status::fail(s.code, tableLabel(n) + ": " + s.message);
  }
  return Status::ok();
}

// Finishes or undoes the journal at `path` (the terminal's save lock is held).
Status recover(const std::string& path) {
  journal::Journal j;
  Status s = journal::read(path, &j);
  if (s.code == Status::NotFound) return Status::ok();
  if (s.code == Status::Corrupt) {
    // torn by a crash while it was written: the save never decided and no table was touched
    return journal::remove(path);
  }
  if (!s) return s;
  StoreContext& ctx = storeContext();
  const std::string current = ctx.LOCARQ;
  ctx.LOCARQ = j.folder;
  const std::vector<int> tables = tablesOf(j);
  s = folderExists(j.folder) ? takeTables(tables)
                             : Status::fail(Status::NotFound, "A Pasta " + j.folder + " não foi encontrada!");
  if (s) {
    op().messageLine("Completando a gravação interrompida em " + j.folder);
    s = apply(j, j.forward);
    if (s) s = journal::remove(path);
    op().messageLine("");
  }
  release(tables);
  ctx.LOCARQ = current;
  if (!s) return Status::fail(s.code, "A gravação interrompida em " + j.folder + " não foi completada: " + s.message);
  return Status::ok();
}

// Share of deleted records in `t`, from at most 256 records spread over the file.
double deletedShare(Table* t) {
  const uint32_t n = t->recCount();
  if (n == 0) return 0;
  const uint32_t step = std::max<uint32_t>(1, n / 256);
  uint32_t seen = 0, deleted = 0;
  for (uint32_t r = 1; r <= n; r += step) {
    if (!t->goTo(r)) continue;
    ++seen;
    if (t->deleted()) ++deleted;
  }
  return seen ? double(deleted) / seen : 0;
}

}  // namespace

struct ReturnSave::Held {
  os::File lock;
  std::vector<int> tables;
};

ReturnSave::ReturnSave(std::vector<int> written) : written_(std::move(written)) {
  if (written_.empty())
    for (int n = 1; n <= 21; ++n) written_.push_back(n);
  std::sort(written_.begin(), written_.end());
}

ReturnSave::~ReturnSave() {
  if (held_) release(held_->tables);
}

Status ReturnSave::take() {
  if (held_) return Status::ok();
  auto held = std::make_unique<Held>();
  if (Status s = lockTerminal(&held->lock); !s) return s;
  if (Status s = recover(journal::pathFor(workFolder(), storeContext().NUSU)); !s) return s;
  for (int n = 1; n <= 21; ++n) held->tables.push_back(n);
  if (Status s = takeTables(held->tables); !s) return s;
  held_ = std::move(held);
  return Status::ok();
}

Table* ReturnSave::table(int n) const { return held_ ? workAreas().table(n) : nullptr; }

Status ReturnSave::commit(const std::vector<ReturnData>& returns, std::vector<std::string>* rejected,
                          const std::vector<ReturnData>* readEarlier) {
  rejected->assign(returns.size(), std::string());
  if (!held_) return Status::fail(Status::Invalid, "As tabelas da declaração não estão reservadas para a gravação");

  // Every value is checked against its table before anything is written.
  for (size_t i = 0; i < returns.size(); ++i) {
    for (int n : written_) {
      const Layout& l = table(n)->layout();
      for (const Record& rec : returns[i].records(n)) {
        for (size_t k = 0; k < rec.size() && (*rejected)[i].empty(); ++k) {
          const FieldDef& f = rec.layout()->fields[k];
          int j = l.find(f.name);
          std::string why;
          if (j >= 0 && f.name != "CPF" && !fitsField(l.fields[j], rec.at(int(k)), &why))
            (*rejected)[i] = tableLabel(n) + ": " + why;
        }
      }
    }
    if (!(*rejected)[i].empty() || !readEarlier) continue;
    for (int n = 1; n <= 21; ++n) {
      if (!unchangedSince(table(n), returns[i].cpf, (*readEarlier)[i].records(n))) {
        (*rejected)[i] = "Declaração alterada por outro terminal depois da leitura";
        break;
      }
    }
  }
  std::map<std::string, size_t> chosen;  // the last good return of each CPF
  for (size_t i = 0; i < returns.size(); ++i)
    if ((*rejected)[i].empty()) chosen[returns[i].cpf] = i;
  if (chosen.empty()) return Status::ok();

  journal::Journal j;
  j.folder = storeContext().LOCARQ;
  for (int n : written_) {
    Table* t = table(n);
    for (const auto& [cpf, i] : chosen) {
      journal::Entry e{n, cpf, currentRecords(t, cpf), {}};
      for (const Record& rec : returns[i].records(n)) e.after.push_back(fieldsOf(rec, cpf));
      // records that stay exactly as they are need no writing (nor a sync of their table)
      if (e.before == e.after) continue;
      j.entries.push_back(std::move(e));
    }
  }
  const std::string path = journal::pathFor(workFolder(), storeContext().NUSU);
  if (Status s = journal::write(path, j); !s) return s;

  Status s = apply(j, true);
  if (!s) {
    // the old records come back; a crash on the way leaves the journal saying so
    Status back = journal::turnBack(path);
    if (back) back = apply(j, false);
    if (back) back = journal::remove(path);
    if (!back)
      return Status::fail(s.code, s.message + ". A gravação será desfeita na próxima abertura deste terminal (" +
                                      back.message + ")");
    return s;
  }
  if (Status gone = journal::remove(path); !gone) {
    // saved and on disk; the journal left behind is finished again, to the same result
    op().notice("", {gone.message}, Box::Error);
  }
  for (int n : tablesOf(j)) {  // only a table that changed can have passed the share
    Table* t = table(n);
    if (deletedShare(t) <= kPackShare) continue;
    if (Status p = t->pack(); !p) op().notice("", {tableLabel(n) + ": " + p.message}, Box::Error);
  }
  return Status::ok();
}

Status finishUnfinishedSave() {
  // nothing is created (not even the lock file) when no save was left unfinished
  if (!os::exists(journal::pathFor(workFolder(), storeContext().NUSU))) return Status::ok();
  os::File lock;
  if (Status s = lockTerminal(&lock); !s) return s;
  return recover(journal::pathFor(workFolder(), storeContext().NUSU));
}

}  // namespace tx
