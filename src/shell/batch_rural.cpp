// tx2022 lcdpr and lcdpr-import: the LCDPR file of one return, written or read back.
#include <ostream>

#include "tx/entry/return_tables.h"
#include "tx/exchange/export_return.h"
#include "tx/exchange/value_forms.h"
#include "tx/reports/print_files.h"
#include "tx/rural/cash_book_file.h"
#include "tx/rural/lcdpr.h"
#include "tx/rural/monthly_totals.h"
#include "tx/shell/batch.h"
#include "tx/shell/batch_rural.h"
#include "tx/store/catalogue.h"
#include "tx/tax/edition.h"

namespace tx::shell {

int batchLcdpr(const LcdprRequest& request, std::ostream& out, std::ostream& err) {
  auto read = readRegisteredReturn(request.cpf, err);
  if (!read) return 1;
  ReturnData& data = *read;
  // The months of an LCDPR cash book are the sums of its entries (as the receipts screen shows).
  if (rural::lcdprMode(data)) rural::applyMonthlyTotals(data);
  const tax::Edition& e = tax::edition2022();
  rural::LcdprSettings s;
  s.baseYear = e.baseYear;
  s.exercise = e.exercise;
  const exchange::ReferenceNames names;
  s.municipality = [&](const std::string& city, const std::string& uf) { return names.municipality(city, uf); };
  const rural::LcdprFile f = rural::GERA_LCDPR(data, s);
  for (const std::string& p : f.problems) err << p << "\n";
  for (const rural::RefusedEntry& r : f.refused)
    err << "Lançamento " << r.record << " (" << r.kind << " de " << (r.date.empty() ? "data em branco" : r.date.shown())
        << ", " << r.value.toString(2) << ", " << r.description << ") fora do ano-base " << s.baseYear << "\n";
  if (!f.ok()) {
    err << "Arquivo não foi criado devido a pendências.\n";
    return 1;
  }
  std::string folder = request.out ? *request.out : storeContext().ARQDEF;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string path = folder + f.name;
  if (std::string why = reports::writePrivateFile(path, f.text); !why.empty()) {
    err << "Erro ao criar o arquivo " << path << ": " << why << "\n";
    return 1;
  }
  err << "Arquivo " << path << " gerado com sucesso.\n";
  out << path << "\n";
  return 0;
}

int batchLcdprImport(const LcdprImportRequest& request, std::ostream& out, std::ostream& err) {
  auto fail = [&](const std::string& why) {
    out << "ERRO " << request.file << " " << why << "\n";
    return 1;
  };
  const std::optional<std::string> text = reports::readWholeFile(request.file);
  if (!text) return fail("Erro de leitura");
  const rural::LcdprParse parsed = rural::parseLcdpr(*text);
  if (!parsed.ok) return fail(parsed.error);
  const rural::LcdprContent& c = parsed.content;
  ReturnData data;
  if (!entry::readReturn(c.cpf, data)) return fail("Não foi possível ler as tabelas da pasta " + storeContext().LOCARQ);
  if (!data.single(9) && !request.create)
    return fail("Não encontrado o CPF " + exchange::cpfMask(c.cpf) + "! Crie um cadastro novo? (--create)");
  const std::vector<int> tables = rural::applyLcdpr(c, data, clock());
  const std::vector<entry::WriteOutcome> saved = entry::writeReturns({data}, tables);
  if (saved.empty() || !saved.front().error.empty()) return fail(saved.empty() ? "" : saved.front().error);
  (void)err;
  out << "OK " << c.cpf << "\n";
  return 0;
}

int batchRuralCashBookImport(const std::string& cpf, const std::string& file, std::ostream& out, std::ostream& err) {
  auto fail = [&](const std::string& why) {
    out << "ERRO " << file << " " << why << "\n";
    return 1;
  };
  auto read = readRegisteredReturn(cpf, err);
  if (!read) return fail("CPF " + cpf + " não está cadastrado");
  const std::optional<std::string> text = reports::readWholeFile(file);
  if (!text) return fail("Erro de leitura");
  const rural::CashBookParse parsed = rural::parseRuralCashBook(*text);
  if (!parsed.ok) return fail(parsed.error);
  const std::vector<int> tables = rural::applyRuralCashBook(parsed.file, *read);
  const std::vector<entry::WriteOutcome> saved = entry::writeReturns({*read}, tables);
  if (saved.empty() || !saved.front().error.empty()) return fail(saved.empty() ? "" : saved.front().error);
  out << "OK " << cpf << "\n";
  return 0;
}

}  // namespace tx::shell
