// Moving whole returns between memory and the data folder's return tables.
#include "tx/entry/return_tables.h"

#include <algorithm>
#include <map>
#include <set>

#include "tx/store/catalogue.h"
#include "tx/store/credentials.h"
#include "tx/store/layouts.h"
#include "tx/store/operator.h"
#include "tx/store/text.h"

namespace tx::entry {
namespace {

// Opens return table `n` exclusively, waiting while another terminal holds it.
Table* openExclusive(int n) {
  for (int tries = 0;; ++tries) {
    if (ABERTURA(n, true)) return selectArea(n);
    // ABERTURA words every failure except "held elsewhere"; only that one is worth waiting for.
    auto e = catalogueEntry(n);
    if (!e || findFile(e->folder, e->name + ".DBF").empty()) return nullptr;
    if (tries == 0) op().messageLine("Aguardando outro Terminal carregar dados...");
    if (tries >= 240) {  // two minutes
      op().notice("", {"Outro terminal esta usando o arquivo " + e->name + ".DBF"}, Box::Error);
      return nullptr;
    }
    op().pause(500);
  }
}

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

ReturnReader::ReturnReader() : toRegistry_(22) {
  for (int n = 1; n <= 21 && ok_; ++n) {
    if (!ABERTURA(n)) {
      ok_ = false;
      break;
    }
    Table* t = selectArea(n);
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

std::vector<std::string> registerCpfs() {
  std::vector<std::string> cpfs;
  if (!ABERTURA(9)) return cpfs;
  Table* t = selectArea(9);
  t->setOrder(1);
  for (t->goTop(); !t->eof(); t->skip()) cpfs.push_back(trimRight(t->str("CPF")));
  workAreas().close(9);
  return cpfs;
}

std::vector<WriteOutcome> writeReturns(const std::vector<ReturnData>& returns) {
  std::vector<WriteOutcome> outcome;
  outcome.reserve(returns.size());
  for (const auto& r : returns) outcome.push_back({r.cpf, {}});
  const std::string& me = storeContext().NUSU;

  // Returns open on another terminal stay as they are.
  if (!ABERTURA(9)) {
    for (auto& o : outcome) o.error = "IMP09 não está disponível";
    return outcome;
  }
  {
    Table* reg = selectArea(9);
    reg->setOrder(1);
    for (auto& o : outcome) {
      if (!reg->seek(o.cpf)) continue;
      std::string at = trimRight(reg->str("NUSUAT"));
      if (!at.empty() && at != me) o.error = "Declaração em uso no terminal " + at;
    }
    workAreas().close(9);
  }
  // The last return given for a CPF wins.
  std::map<std::string, size_t> chosen;
  for (size_t i = 0; i < returns.size(); ++i)
    if (outcome[i].error.empty()) chosen[returns[i].cpf] = i;
  // Credentials are protected before anything is deleted, so a return that cannot be stored
  // safely keeps its old records.
  std::map<size_t, std::vector<Record>> registers;
  std::optional<CredentialKey> key;
  for (auto it = chosen.begin(); it != chosen.end();) {
    std::string why;
    if (protectedRegister(returns[it->second], key, registers[it->second], why)) {
      ++it;
    } else {
      outcome[it->second].error = why;
      it = chosen.erase(it);
    }
  }

  for (int n = 1; n <= 21; ++n) {
    if (chosen.empty()) break;
    Table* t = openExclusive(n);
    if (!t) {
      for (auto& [cpf, i] : chosen) outcome[i].error = "IMP" + std::string(n < 10 ? "0" : "") + std::to_string(n) + " não está disponível";
      return outcome;
    }
    op().messageLine("Salvando IMP" + std::string(n < 10 ? "0" : "") + std::to_string(n));
    t->setOrder(1);
    bool deleted = false;
    for (auto& [cpf, i] : chosen) {
      for (bool found = t->seek(cpf); found && !t->eof() && t->str("CPF") == cpf;) {
        t->deleteRecord();
        t->unlock();
        deleted = true;
        t->seek(cpf);  // deleted records are hidden: the next one of the CPF comes up
        found = !t->eof() && t->str("CPF") == cpf;
      }
    }
    if (deleted) {
      Status s = t->pack();
      if (!s) op().notice("", {s.message}, Box::Error);
    }
    for (auto& [cpf, i] : chosen) {
      for (const Record& rec : n == 9 ? registers[i] : returns[i].records(n)) {
        Status s = t->tryAppend();
        if (s) s = t->putRecord(rec);
        if (s) s = t->put("CPF", cpf);
        Status u = t->unlock();
        if (!s || !u) {
          outcome[i].error = "IMP" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ": " + (!s ? s : u).message;
        }
      }
    }
    workAreas().close(n);
  }
  op().messageLine("");
  return outcome;
}

}  // namespace tx::entry
