// Moving whole returns between memory and the data folder's return tables.
#include "tx/entry/return_tables.h"

#include <algorithm>
#include <map>
#include <set>

#include "tx/store/catalogue.h"
#include "tx/store/credentials.h"
#include "tx/store/layouts.h"
#include "tx/store/operator.h"
#include "tx/store/return_save.h"
#include "tx/store/text.h"

namespace tx::entry {
namespace {

// The register records of a return with the site access code and password in their protected
// form: a value given in clear (an import, a record written before protection) is never stored
// so. False with `error` when the office's key cannot be had or a value does not fit.
bool protectedRegister(const ReturnData& r, std::optional<CredentialKey>& key, std::vector<Record>& out,
                       std::string& error) {
  out = r.records(9);
  for (Record& rec : out) {
    for (const CredentialField* f : {&kAccessCode, &kAccessPassword}) {
      const std::string stored = trimRight(rec.str(f->field));
      if (stored.empty() || isProtected(stored)) continue;
      if (!key) key = CredentialKey::open(storeContext().ARQDEF, true, &error);
      if (!key || !writeCredential(rec, *f, *key, stored, &error)) return false;
    }
  }
  return true;
}

}  // namespace

ReturnReader::ReturnReader(bool held) : held_(held), toRegistry_(22) {
  for (int n = 1; n <= 21 && ok_; ++n) {
    if (held ? !workAreas().table(n) : !ABERTURA(n)) {
      ok_ = false;
      break;
    }
    Table* t = workAreas().table(n);
    t->setOrder(1);
    const Layout& disk = t->layout();
    const Layout* reg = layoutFor(n);
    for (const auto& f : disk.fields) {
      int j = reg->find(f.name);
      // A field of another type than the registry's waits for the upgrade; it is not read.
      toRegistry_[n].push_back(j >= 0 && reg->fields[j].type == f.type ? j : -1);
    }
  }
}

ReturnReader::~ReturnReader() {
  if (held_) return;
  for (int n = 1; n <= 21; ++n) workAreas().close(n);
}

ReturnData ReturnReader::read(const std::string& cpf) {
  ReturnData out;
  out.cpf = cpf;
  if (!ok_) return out;
  for (int n = 1; n <= 21; ++n) {
    Table* t = workAreas().table(n);
    if (!t) continue;
    const Layout* reg = layoutFor(n);
    const auto& map = toRegistry_[n];
    std::vector<Record>* list = nullptr;
    for (bool found = t->seek(cpf); found && !t->eof() && t->str("CPF") == cpf; t->skip()) {
      // The table's own layout lives only while it is open: records keep the registry's.
      if (!list) list = &out.tables[n];
      Record& rec = list->emplace_back(reg);
      for (size_t i = 0; i < map.size(); ++i)
        if (map[i] >= 0) rec.at(map[i]) = t->get(int(i));
    }
  }
  return out;
}

bool readReturn(const std::string& cpf, ReturnData& out) {
  ReturnReader reader;
  if (!reader.ok()) return false;
  out = reader.read(cpf);
  return true;
}

std::vector<std::string> registerCpfsWhere(const std::function<bool(const Table&)>& keep) {
  std::vector<std::string> cpfs;
  // A register already open (a reader's, the register screen's) stays open for its user.
  const bool wasOpen = workAreas().table(9) != nullptr;
  if (!wasOpen && !ABERTURA(9)) return cpfs;
  Table* t = selectArea(9);
  t->setOrder(1);
  for (t->goTop(); !t->eof(); t->skip())
    if (!keep || keep(*t)) cpfs.push_back(trimRight(t->str("CPF")));
  if (!wasOpen) workAreas().close(9);
  return cpfs;
}

std::vector<std::string> registerCpfs(bool markedOnly) {
  if (!markedOnly) return registerCpfsWhere(nullptr);
  return registerCpfsWhere([](const Table& t) { return t.str("IMPRE") == "S"; });
}

std::vector<WriteOutcome> writeReturns(const std::vector<ReturnData>& returns, std::vector<int> tables,
                                       const std::vector<ReturnData>* readEarlier, bool ownEdit) {
  std::vector<WriteOutcome> outcome;
  outcome.reserve(returns.size());
  for (const auto& r : returns) outcome.push_back({r.cpf, {}});
  const std::string& me = storeContext().NUSU;
  auto failAll = [&](const std::string& why) {
    for (auto& o : outcome)
      if (o.error.empty()) o.error = why;
    return outcome;
  };

  ReturnSave save(std::move(tables));
  if (Status s = save.take(); !s) return failAll(s.message);
  // Returns open on another terminal stay as they are.
  Table* reg = save.table(9);
  reg->setOrder(1);
  for (auto& o : outcome) {
    if (!reg->seek(o.cpf)) continue;
    std::string at = trimRight(reg->str("NUSUAT"));
    if (!at.empty() && at != me && !ownEdit) o.error = "Declaração em uso no terminal " + at;
  }
  // Credentials are protected before anything is written, so a return that cannot be stored
  // safely keeps its old records.
  std::vector<ReturnData> toWrite, earlier;
  std::vector<size_t> from;
  std::optional<CredentialKey> key;
  for (size_t i = 0; i < returns.size(); ++i) {
    if (!outcome[i].error.empty()) continue;
    ReturnData r = returns[i];
    std::vector<Record> registers;
    if (!protectedRegister(r, key, registers, outcome[i].error)) continue;
    if (r.tables.count(9)) r.tables[9] = std::move(registers);
    toWrite.push_back(std::move(r));
    if (readEarlier) earlier.push_back((*readEarlier)[i]);
    from.push_back(i);
  }
  std::vector<std::string> rejected;
  if (Status s = save.commit(toWrite, &rejected, readEarlier ? &earlier : nullptr); !s) {
    for (size_t i : from) outcome[i].error = s.message;
    return outcome;
  }
  for (size_t k = 0; k < from.size(); ++k) outcome[from[k]].error = rejected[k];
  return outcome;
}

}  // namespace tx::entry
