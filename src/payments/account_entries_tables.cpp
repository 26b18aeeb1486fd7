// Reading the chart of accounts and a contributor's entries, and saving entries and transfers.
#include "tx/payments/account_entries_tables.h"

#include <algorithm>

#include "tx/entry/return_tables.h"
#include "tx/store/catalogue.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"

namespace tx::payments {
namespace {

constexpr int CONTAS = 62;

}  // namespace

std::optional<Chart> readChart(std::string* why) {
  auto e = catalogueEntry(CONTAS);
  if (!e || findFile(e->folder, e->name + ".DBF").empty()) {
    *why = "Plano de contas CONTAS.DBF não encontrado na pasta do programa";
    return std::nullopt;
  }
  if (!ABERTURA(CONTAS)) {
    *why = "Plano de contas CONTAS.DBF não está disponível";
    return std::nullopt;
  }
  Table* t = selectArea(CONTAS);
  t->setOrder(0);
  std::vector<Record> rows;
  for (t->goTop(); !t->eof(); t->skip()) rows.push_back(t->record());
  Status read = t->readError();
  // The records point at the open table's layout: the chart is made before the table closes.
  Chart chart = chartOf(rows);
  workAreas().close(CONTAS);
  if (!read) {
    *why = read.message;
    return std::nullopt;
  }
  return chart;
}

std::optional<ReturnData> readEntriesReturn(const std::string& cpf, std::string* why) {
  ReturnData data;
  if (!entry::readReturn(cpf, data)) {
    *why = "Não foi possível ler as tabelas da pasta " + storeContext().LOCARQ;
    return std::nullopt;
  }
  if (!data.single(9)) {
    *why = "CPF " + cpf + " não está cadastrado na pasta " + storeContext().LOCARQ;
    return std::nullopt;
  }
  return data;
}

AddedEntries addEntries(const std::string& cpf, std::vector<Record> entries) {
  AddedEntries out;
  std::string why;
  auto chart = readChart(&why);
  auto data = chart ? readEntriesReturn(cpf, &why) : std::nullopt;
  if (!data) {
    out.error = why;
    return out;
  }
  bool ok = true;
  for (auto& e : entries) {
    out.checks.push_back(checkEntry(*chart, e));
    ok = ok && out.checks.back().ok;
  }
  if (!ok) {
    out.error = "Nenhum lançamento gravado";
    return out;
  }
  const std::vector<ReturnData> asRead{*data};
  long long item = 0;
  for (const auto& e : data->records(ENTRIES_TABLE)) item = std::max(item, e.num("NROITEM").toInt());
  for (auto& e : entries) {
    Record& r = data->add(ENTRIES_TABLE);
    for (const auto& f : r.layout()->fields)
      if (f.name != "CPF" && e.layout() && e.layout()->find(f.name) >= 0) r.set(f.name, e.at(e.layout()->find(f.name)));
    r.set("LANCADO", false);
    r.set("NROITEM", Decimal(++item));
  }
  auto written = entry::writeReturns({*data}, {ENTRIES_TABLE}, &asRead);
  out.error = written.front().error;
  return out;
}

std::string writeEntries(const std::string& cpf, std::vector<Record> entries) {
  std::string why;
  auto data = readEntriesReturn(cpf, &why);
  if (!data) return why;
  const std::vector<ReturnData> asRead{*data};
  for (auto& e : entries) e.set("CPF", cpf);
  data->tables[ENTRIES_TABLE] = std::move(entries);
  return entry::writeReturns({*data}, {ENTRIES_TABLE}, &asRead).front().error;
}

SavedTransfer transferAndSave(const std::string& cpf, const Chart& chart) {
  SavedTransfer out;
  auto data = readEntriesReturn(cpf, &out.error);
  if (!data) return out;
  const std::vector<ReturnData> asRead{*data};
  out.report = transferEntries(*data, chart);
  if (out.report.transferred.empty()) return out;
  auto written = entry::writeReturns({*data}, transferTables(), &asRead);
  if (const std::string& e = written.front().error; !e.empty()) {
    out.error = e;
    // Nothing was written: the transferred entries stay pending, with the reason.
    for (size_t i : out.report.transferred)
      out.report.pending.push_back({i, trimBlanks(data->records(ENTRIES_TABLE)[i].str("CDCONTA")), e});
    out.report.transferred.clear();
    std::sort(out.report.pending.begin(), out.report.pending.end(),
              [](const PendingEntry& a, const PendingEntry& b) { return a.index < b.index; });
  }
  return out;
}

}  // namespace tx::payments
