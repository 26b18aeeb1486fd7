// tx2022 entries and tx2022 cashbook: account entries and the cash book of a return from a script.
#include "tx/shell/batch_cashbook.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "tx/exchange/return_json.h"
#include "tx/payments/account_entries_tables.h"
#include "tx/payments/cash_book.h"
#include "tx/reports/declaration.h"
#include "tx/reports/page_render.h"
#include "tx/reports/print_files.h"
#include "tx/reports/rural_printout.h"
#include "tx/shell/batch.h"
#include "tx/shell/edition.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"
#include "tx/tax/calc.h"

namespace tx::shell {
namespace {

using exchange::jsonString;

bool validCpf(const std::string& cpf, std::ostream& err) {
  if (cpf.size() == 11 && cpf.find_first_not_of("0123456789") == std::string::npos) return true;
  err << "CPF " << cpf << " deve ter 11 dígitos\n";
  return false;
}

std::string entryLine(const Record& e) {
  auto text = [&](const char* f) { return jsonString(trimRight(e.str(f))); };
  return "{\"NROITEM\":" + e.num("NROITEM").toString(0) + ",\"CDCONTA\":" + text("CDCONTA") +
         ",\"DESCONTA\":" + text("DESCONTA") + ",\"VALODESP\":" + e.num("VALODESP").toString(2) +
         ",\"NROCGCCPF\":" + text("NROCGCCPF") + ",\"MESINI\":" + e.num("MESINI").toString(0) +
         ",\"MESFIM\":" + e.num("MESFIM").toString(0) + ",\"CPFDEPEN\":" + text("CPFDEPEN") +
         ",\"DESCRI\":" + text("DESCRI") + ",\"LANCADO\":" + (e.logical("LANCADO") ? "true" : "false") + "}";
}

// The entries of a file: a JSON array of objects with the fields of the entries' table, read
// exactly as tx2022 load reads a table's records.
std::optional<std::vector<Record>> entriesOfFile(const std::string& cpf, const std::string& file, std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "Arquivo " << file << " não existe!\n";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = std::string("{\"format\":\"") + exchange::kReturnFormat + "\",\"CPF\":" + jsonString(cpf) +
                          ",\"tables\":{\"IMP13\":" + text.str() + "\n}}";
  auto parsed = exchange::parseReturns(doc, clock());
  if (parsed.size() != 1 || !parsed.front().ok()) {
    err << file << ": " << (parsed.empty() ? std::string("sem lançamentos") : parsed.front().error) << "\n";
    return std::nullopt;
  }
  return parsed.front().data.records(payments::ENTRIES_TABLE);
}

}  // namespace

int batchEntries(const EntriesCommand& c, std::ostream& out, std::ostream& err) {
  if (!validCpf(c.cpf, err)) return 1;
  if (!c.add.empty()) {
    auto entries = entriesOfFile(c.cpf, c.add, err);
    if (!entries) return 1;
    payments::AddedEntries added = payments::addEntries(c.cpf, *entries);
    for (size_t i = 0; i < added.checks.size(); ++i) {
      const auto& k = added.checks[i];
      std::string l = "{\"entry\":" + std::to_string(i + 1) + ",\"ok\":" + (k.ok ? "true" : "false");
      if (!k.ok) {
        std::string message;
        for (const auto& m : k.message) message += (message.empty() ? "" : " ") + m;
        l += ",\"field\":" + jsonString(k.field) + ",\"message\":" + jsonString(message);
      }
      out << l << "}\n";
    }
    if (!added.saved()) {
      err << added.error << "\n";
      return 1;
    }
    return 0;
  }
  if (c.transfer) {
    std::string why;
    auto chart = payments::readChart(&why);
    if (!chart) {
      err << why << "\n";
      return 1;
    }
    payments::SavedTransfer t = payments::transferAndSave(c.cpf, *chart);
    auto data = payments::readEntriesReturn(c.cpf, &why);
    if (!data) {
      err << (t.error.empty() ? why : t.error) << "\n";
      return 1;
    }
    const auto& entries = data->records(payments::ENTRIES_TABLE);
    auto item = [&](size_t i) { return i < entries.size() ? entries[i].num("NROITEM").toString(0) : std::string("0"); };
    for (size_t i : t.report.transferred)
      out << "{\"NROITEM\":" << item(i) << ",\"CDCONTA\":" << jsonString(entries[i].str("CDCONTA"))
          << ",\"transferred\":true}\n";
    for (const auto& p : t.report.pending)
      out << "{\"NROITEM\":" << item(p.index) << ",\"CDCONTA\":" << jsonString(p.CDCONTA)
          << ",\"transferred\":false,\"message\":" << jsonString(p.message) << "}\n";
    out << "{\"done\":" << jsonString(t.report.done()) << ",\"transferred\":" << t.report.transferred.size()
        << ",\"pending\":" << t.report.pending.size() << "}\n";
    if (!t.error.empty()) err << t.error << "\n";
    return t.error.empty() && t.report.pending.empty() ? 0 : 1;
  }
  std::string why;
  auto data = payments::readEntriesReturn(c.cpf, &why);
  if (!data) {
    err << why << "\n";
    return 1;
  }
  for (const auto& e : data->records(payments::ENTRIES_TABLE)) out << entryLine(e) << "\n";
  return 0;
}

int batchCashBook(const CashBookCommand& c, std::ostream& out, std::ostream& err) {
  if (!validCpf(c.cpf, err)) return 1;
  payments::BookOptions o;
  o.kind = c.rural ? payments::BookKind::Rural : payments::BookKind::Normal;
  o.CANOANTER = CANOANTER;
  if (!c.months.empty()) {
    const size_t dash = c.months.find('-');
    auto number = [](const std::string& t) {
      return t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string::npos ? -1 : std::stoi(t);
    };
    o.MES_INIC = number(c.months.substr(0, dash));
    o.MES_FINAL = dash == std::string::npos ? o.MES_INIC : number(c.months.substr(dash + 1));
    if (o.MES_INIC < 1 || o.MES_FINAL < o.MES_INIC || o.MES_FINAL > 12) {
      err << "--months inválido: " << c.months << " (1 a 12, ou 3-5)\n";
      return 1;
    }
  }
  o.AVANCA_PAG = c.pagePerMonth || (o.MES_INIC == o.MES_FINAL);
  o.CALC_SALD = c.carry && o.MES_INIC > 1;
  o.IMPR_RESU = c.rural && c.summary;

  auto data = readRegisteredReturn(c.cpf, err);
  if (!data) return 1;
  if (c.rural && trimBlanks(data->single(9)->str("TEMRURAL")) != "S") {
    err << "Sem atividade rural para o Livro caixa\n";
    return 1;
  }
  if (o.CALC_SALD) {
    // The balance carried in: the carnê-leão months before the first, receipts less expenses.
    o.previousBalance = payments::carriedBalance(tax::calculate(*data, programCalcParams()), o.MES_INIC);
  }
  const auto entries = c.rural ? payments::ruralBookEntries(*data) : payments::normalBookEntries(*data);
  reports::PrintDevice device;
  int pages = payments::printCashBook(device, entries, payments::bookOwner(*data), o);
  if (pages > 0 && o.IMPR_RESU) {
    // the activity's months on a page after the book, as report type 4 prints them
    reports::PageSettings s;
    s.QUEIMP = 4;
    s.CANOANTER = CANOANTER;
    reports::DeclarationPrinter p(device, s, {&*data, nullptr, nullptr});
    reports::IMPRECDEC(p);
    ++pages;
  }
  std::string bytes = device.take();
  if (pages == 0 || !reports::dropTrailingFormFeed(bytes)) {
    err << "Nada para imprimir!!\n";
    return 1;
  }
  const std::string jobFile = storeContext().LOCTRAB + reports::JOB_FILE;
  if (std::string why = reports::writePrivateFile(jobFile, bytes); !why.empty()) err << jobFile << ": " << why << "\n";
  std::string line = "{\"pages\":" + std::to_string(pages);
  if (!c.txt.empty()) {
    if (std::string why = reports::writePrivateFile(c.txt, bytes); !why.empty()) {
      err << c.txt << ": " << why << "\n";
      return 1;
    }
    line += ",\"txt\":" + jsonString(c.txt);
  }
  if (!c.pdf.empty()) {
    const std::string title = reports::jobName(c.rural ? 4 : 10, CANOATUAL, c.cpf);
    if (std::string why = reports::renderPdf(reports::paginate(bytes), c.pdf, title); !why.empty()) {
      err << why << "\n";
      return 1;
    }
    line += ",\"pdf\":" + jsonString(c.pdf);
  }
  out << line << "}\n";
  return 0;
}

}  // namespace tx::shell
