// Opening a return into the work copies, saving it back all or nothing, leaving it.
#include "tx/entry/return_editing.h"

#include <algorithm>
#include <cstdio>

#include "tx/entry/blank_return.h"
#include "tx/entry/return_tables.h"
#include "tx/store/catalogue.h"
#include "tx/store/layouts.h"
#include "tx/store/operator.h"
#include "tx/store/return_save.h"
#include "tx/store/text.h"

namespace tx::entry {
namespace {

std::string me() { return storeContext().NUSU; }

// Sets NUSUAT of `cpf` in the register `reg` (positioned there), under its record lock.
Status markRegister(Table* reg, const std::string& cpf, const std::string& terminal) {
  reg->setOrder(1);
  if (!reg->seek(cpf)) return Status::fail(Status::NotFound, "CPF " + cpf + " não está cadastrado");
  Status s = reg->tryLockRecord();
  if (s) s = reg->put("NUSUAT", Value(terminal));
  Status u = reg->unlock();
  return s ? u : s;
}

// The in-use mark through the shared register in area 9 (opened when it is not), waiting up to
// 5 s for the record.
bool markShared(const std::string& cpf, const std::string& terminal) {
  storeContext().APELIDO.clear();
  if (!workAreas().table(9) && !ABERTURA(9)) return false;
  Table* reg = selectArea(9);
  reg->setOrder(1);
  if (!reg->seek(cpf) || !REC_LOCK(5)) return false;
  Status s = reg->put("NUSUAT", Value(terminal));
  Status u = reg->unlock();
  return s && u;
}

// The carnê-leão DARFs of the monthly grid (TMP_12): months whose tax (I2_7mm) is positive.
void carneLeaoDarfs(const ReturnData& d, Record& reg) {
  int count = 0;
  Decimal total;
  // every person's grid: the titular's and each dependant's months have DARFs of their own
  for (const Record& grid : d.records(12)) {
    for (int m = 1; m <= 12; ++m) {
      char name[8];
      std::snprintf(name, sizeof name, "I2_7%02d", m);
      Decimal v = grid.num(name);
      if (v > Decimal()) {
        ++count;
        total = total + v;
      }
    }
  }
  reg.set("NRCLEAO", Decimal(std::min(count, 99)));  // two digits
  reg.set("DFCLEAO", total);
}

long nowSeconds() { return clock().secondsOfDay(); }

// USOLOG: who edited the return, the day, the start and end of the count and the time between.
void appendUsageLog(const OpenReturn& ret, const std::string& operatorName, long start, long end) {
  storeContext().APELIDO.clear();
  if (!ABERTURA(73)) return;  // told to the operator by the open
  Table* log = selectArea(73);
  if (ADD_REC(5)) {
    Status s = log->put("NOMEAG", Value(operatorName));
    if (s) s = log->put("CPF", Value(ret.cpf));
    if (s) s = log->put("NOMECONTR", Value(trimRight(ret.IMP09.str("NOMECONTR"))));
    if (s) s = log->put("DATAUSO", Value(clock().today()));
    if (s) s = log->put("INIUSO", Value(clockText(start)));
    if (s) s = log->put("FIMUSO", Value(clockText(end)));
    if (s) s = log->put("TEMUSO", Value(clockText(editingSeconds(0, start, end))));
    Status u = log->unlock();
    if (!s || !u) op().notice("", {"USOLOG: " + (s ? u.message : s.message)}, Box::Error);
  }
  workAreas().close(73);
}

}  // namespace

void renumberLines(std::vector<Record>& rows, std::string_view lineField) {
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const Record& a, const Record& b) { return a.num(lineField) < b.num(lineField); });
  // In tens only when the last line stays below 9999: numbers are never shared.
  const long step = long(rows.size()) * 10 < 9999 ? 10 : 1;
  long n = 0;
  for (Record& r : rows) r.set(lineField, Decimal(static_cast<long long>(++n * step)));
}

long editingSeconds(long counted, long start, long end) {
  long spent = end - start;
  if (end < start) spent += 86399;
  return counted + spent;
}

std::string clockText(long seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
  return buf;
}

long dataSize(const ReturnData& d) {
  long total = 0;
  for (int n : workCopyTables()) {
    const Layout* l = layoutFor(n);
    long recLen = 1;
    for (const auto& f : l->fields) recLen += f.width;
    long records = long(d.records(n).size());
    total += 32 * long(l->fields.size() + 1) + 1 + recLen * records + 1;
  }
  return std::min(total, 999999L);
}

bool statusProtected(const Record& imp09, int STATRAVA) {
  return STATRAVA != 0 && imp09.num("ESTATUS") == Decimal(STATRAVA);
}

Status INIC_VAR(const std::string& cpf, bool recover, bool newTaxpayer, OpenReturn& ret,
                const tax::CalcParams& params) {
  closeWorkCopies();
  ret = OpenReturn{};
  ret.cpf = cpf;
  ret.newTaxpayer = newTaxpayer;
  ret.recovered = recover;
  ret.INI_DECLA = ret.SEM_SALV = nowSeconds();
  ReturnData d;
  if (recover) {
    if (Status s = readWorkCopies(cpf, d); !s) {
      closeWorkCopies();
      return s;
    }
    if (!d.single(9)) {
      closeWorkCopies();
      return Status::fail(Status::NotFound, "Impossível recuperar o último CPF.");
    }
    if (!markShared(cpf, me())) {
      closeWorkCopies();
      return Status::fail(Status::Busy, "IMP09 não está disponível");
    }
  } else {
    workAreas().close(9);  // the register is taken with the other tables
    ReturnSave hold;
    if (Status s = hold.take(); !s) return s;
    ReturnReader reader(true);
    if (!reader.ok()) return Status::fail(Status::IoError, "As tabelas da pasta não puderam ser lidas");
    d = reader.read(cpf);
    if (!d.single(9)) return Status::fail(Status::NotFound, "CPF " + cpf + " não está cadastrado");
    if (Status s = markRegister(hold.table(9), cpf, me()); !s) return s;
  }
  op().messageLine(newTaxpayer ? "Criando os dados." : "Reprocessando....");
  if (!d.single(1)) d.tables[1] = {blankRecord(1, clock())};
  d.single(9)->set("NUSUAT", me());
  tax::CalcResult r = tax::calculate(d, params);
  tax::writeBack(r, d);
  ret.IMP09 = *d.single(9);
  ret.IMP01 = *d.single(1);
  Status s = fillWorkCopies(d);
  if (s) s = writeRecordVariables(ret);
  op().messageLine("");
  if (!s) closeWorkCopies();
  return s;
}

Status SALVATUDO(OpenReturn& ret, bool final, const SaveSettings& settings) {
  // what is typed survives an interruption of the save itself
  if (Status s = writeRecordVariables(ret); !s) return s;
  if (final)
    op().messageLine("Salvando Dados...");
  else
    op().progress("      Salvando as informaçoes");
  ReturnData d = currentReturn(ret);
  for (auto [table, field] : {std::pair{4, "I7_0"}, std::pair{5, "I8_0"}})
    if (d.tables.count(table)) renumberLines(d.tables[table], field);
  // capital-gain operations (other than kind 4) without an owner are the taxpayer's
  if (d.tables.count(7))
    for (Record& op7 : d.tables[7])
      if (op7.num("TIPO_BEM") != Decimal(4) && trimBlanks(op7.str("CPFALIEN")).empty()) op7.set("CPFALIEN", ret.cpf);
  tax::CalcResult r = tax::calculate(d, settings.params);
  tax::writeBack(r, d);
  Record& reg = *d.single(9);
  carneLeaoDarfs(d, reg);
  reg.set("NRQUOTA", Decimal(std::min(r.QTD_QUOTA, 9)));
  reg.set("DFQUOTA", r.i13(37));
  // the editing time; the count starts again
  const long now = nowSeconds();
  const long start = ret.SEMHORA ? now : ret.INI_DECLA;
  const long spent = std::min(editingSeconds(reg.num("TEM_USO").toInt(), start, now), 999999L);
  reg.set("TEM_USO", Decimal(static_cast<long long>(spent)));
  if (Decimal g = reg.num("INDGAS"); g > Decimal(999))
    reg.set("INDGAS", Decimal(999));
  else if (g < *Decimal::parse("-99.99"))
    reg.set("INDGAS", *Decimal::parse("-99.99"));
  if (Decimal sd = reg.num("SALDO"); sd < *Decimal::parse("-99999999.99")) reg.set("SALDO", *Decimal::parse("-99999999.99"));
  reg.set("NUSUAT", final ? std::string() : me());
  reg.set("TAM_USO", Decimal(0));

  workAreas().close(9);  // the register is taken with the other tables
  auto outcome = writeReturns({d}, workCopyTables(), nullptr, true);
  op().progress("");
  op().messageLine("");
  const std::string error = outcome.empty() ? std::string("Nada foi gravado") : outcome[0].error;
  // not saved: the work copies keep every value typed, for the next attempt or a recovery
  if (!error.empty()) return Status::fail(Status::IoError, error);
  ret.IMP09 = reg;
  ret.IMP01 = *d.single(1);
  if (final) {
    closeWorkCopies();
    appendUsageLog(ret, settings.NOMEAG, start, now);
    return Status::ok();
  }
  ret.INI_DECLA = ret.SEM_SALV = now;
  Status s = fillWorkCopies(d);
  if (s) s = writeRecordVariables(ret);
  return s;
}

void leaveWithoutSaving(OpenReturn& ret) {
  closeWorkCopies();
  if (!markShared(ret.cpf, "")) op().notice("", {"IMP09: a declaração continua marcada em uso neste terminal"}, Box::Error);
}

}  // namespace tx::entry
