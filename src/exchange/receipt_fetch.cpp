// Receipts of delivered returns fetched from the official program's transmitted files: every
// return of the data folder with a delivery date and no receipt number takes the receipt, its
// delivery data and the file's notes, saved through the one writer of return tables.
#include "tx/entry/return_tables.h"
#include "tx/exchange/import_return.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::exchange {

ReceiptFetch fetchMissingReceipts(const std::string& ROTAJAVA, int exercise) {
  ReceiptFetch out;
  std::vector<ReturnData> changed;
  // Only the register is read to find them (before the reader holds the tables).
  const std::vector<std::string> cpfs = entry::registerCpfsWhere([](const Table& reg) {
    return !reg.date("DENTREGA").empty() && trimBlanks(reg.str("NRORECIBO")).empty();
  });
  {
    entry::ReturnReader reader;
    if (!reader.ok()) {
      out.error = "Não foi possível ler as tabelas da pasta " + storeContext().LOCARQ;
      return out;
    }
    for (const auto& cpf : cpfs) {
      ReturnData data = reader.read(cpf);
      Record* reg = data.single(9);
      if (!reg || reg->date("DENTREGA").empty() || !trimBlanks(reg->str("NRORECIBO")).empty()) continue;
      ReceiptFetched f;
      f.lookup = BUSCAREC(cpf, 1, ROTAJAVA, exercise);
      f.lookup.cpf = cpf;
      if (f.lookup.found) {
        reg->set("NRORECIBO", f.lookup.NRORECIBO);
        reg->set("RECIBOATU", f.lookup.RECIBOATU);
        reg->set("RECIBOANT", f.lookup.RECIBOANT);
        // The notes go to the pending notes only of a return that already has some.
        if (!data.records(11).empty())
          for (const auto& n : f.lookup.notes) {
            Record& rec = data.add(11);
            rec.set("OBSERV", n);
            rec.set("CODERR", Decimal());
          }
        changed.push_back(std::move(data));
      }
      out.returns.push_back(std::move(f));
    }
  }
  if (changed.empty()) return out;
  std::map<std::string, std::string> failed;
  for (const auto& w : entry::writeReturns(changed, {9, 11}))
    if (!w.error.empty()) failed[w.cpf] = w.error;
  for (auto& f : out.returns) {
    if (!f.lookup.found) continue;
    auto it = failed.find(f.lookup.cpf);
    f.saved = it == failed.end();
    if (!f.saved) f.saveError = it->second;
  }
  return out;
}

}  // namespace tx::exchange
