// tx2022 import and tx2022 receipts: the official program's files read from a script.
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "tx/entry/return_tables.h"
#include "tx/exchange/import_return.h"
#include "tx/exchange/return_json.h"
#include "tx/shell/batch.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"
#include "tx/tax/edition.h"

namespace tx::shell {
namespace {

using exchange::isoDate;

namespace fs = std::filesystem;

std::string oneLine(std::string s) {
  for (auto& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return s;
}

// The terminal's ROTAJAVA setting in CONFIG.
std::string configRotaJava() {
  std::string rota;
  if (!ABERTURA(42)) return rota;
  Table* config = selectArea(42);
  if (config->seek(Value(storeContext().NUSU))) rota = trimBlanks(config->str("ROTAJAVA"));
  workAreas().close(42);
  return rota;
}

// The ULTANOS record of one summary, updated or added under a record lock.
bool storeSummary(const exchange::YearSummary& s) {
  Table* t = selectArea(80);
  t->setOrder(1);
  const std::string key = s.CPF + s.ANOBASE;
  const bool found = t->seek(Value(key));
  if (found ? !REC_LOCK(5) : !ADD_REC(5)) return false;
  Status st = t->put("CPF", s.CPF);
  auto put = [&](const char* f, const Value& v) {
    if (st) st = t->put(f, v);
  };
  put("ANOBASE", s.ANOBASE);
  put("NOMECONTR", s.NOMECONTR);
  put("COMPLETA", s.COMPLETA);
  put("RESULTAD", Decimal(s.RESULTAD));
  for (auto [f, v] : {std::pair{"TOTIMPOS", s.TOTIMPOS}, {"TOTRTRIB", s.TOTRTRIB}, {"TOTRISEN", s.TOTRISEN},
                      {"TOTRTRIE", s.TOTRTRIE}, {"TOTPAGTO", s.TOTPAGTO}, {"BASECALC", s.BASECALC},
                      {"ABATIMEN", s.ABATIMEN}, {"ALIQEFET", s.ALIQEFET}, {"BENSANA", s.BENSANA},
                      {"BENSBASE", s.BENSBASE}, {"DIVANA", s.DIVANA}, {"DIVBASE", s.DIVBASE},
                      {"VALIRPF", s.VALIRPF}})
    put(f, v);
  Status u = t->unlock();
  return st && u;
}

}  // namespace

int batchImport(const ImportRequestOptions& r, std::ostream& out, std::ostream& err) {
  exchange::ImportHelpers helpers = exchange::referenceHelpers();
  helpers.tell = [&](const std::vector<std::string>& lines) {
    std::string joined;
    for (const auto& l : lines) joined += (joined.empty() ? "" : " ") + trimBlanks(l);
    err << oneLine(joined) << "\n";
  };
  const exchange::ImportMode mode = r.rural       ? exchange::ImportMode::Rural
                                    : r.receipts    ? exchange::ImportMode::Receipts
                                    : r.preFilled ? exchange::ImportMode::PreFilled
                                    : r.carneLeao ? exchange::ImportMode::CarneLeao
                                                  : exchange::ImportMode::Full;
  const int exercise = tax::edition2022().exercise;
  int status = 0;
  auto one = [&](const std::string& path, const std::string& shown) {
    exchange::FileImport o = exchange::importFile(path, mode, helpers, clock(), r.create);
    if (o.ok) {
      out << "OK " << o.cpf << "\n";
    } else {
      out << "ERRO " << shown << " " << oneLine(o.error) << "\n";
      status = 1;
    }
  };
  for (const auto& file : r.files) {
    std::error_code ec;
    if (!fs::is_directory(file, ec)) {
      one(file, file);
      continue;
    }
    // A folder: its declaration files of the base year and the exercise, a rectification in
    // place of the return it rectifies.
    std::vector<std::string> skipped;
    auto list = exchange::listCandidates(file, mode, exercise, &skipped);
    for (const auto& s : skipped) err << oneLine(s) << "\n";
    if (list.empty()) {
      out << "ERRO " << file << " O local escolhido não contém a informação pedida da Receita\n";
      status = 1;
      continue;
    }
    for (const auto& c : list) {
      const std::string label = c.origin.substr(0, 5);
      if ((label == "Saida" || label == "Final") && !r.yes) {
        out << "ERRO " << c.path << " Essa foi uma declaração " << c.origin
            << ". Deseja converte-la para uma retificação? (--yes importa)\n";
        status = 1;
        continue;
      }
      one(c.path, c.path);
    }
  }
  return status;
}

int batchReceipts(const ReceiptsRequest& r, std::ostream& out, std::ostream& err) {
  const std::string rota = r.rotaJava ? *r.rotaJava : configRotaJava();
  const int exercise = tax::edition2022().exercise;
  if (r.year) {
    exchange::YearSummaries all = exchange::BUSCAESTA(*r.year, rota);
    if (!all.error.empty()) {
      err << all.error << "\n";
      return 1;
    }
    for (const auto& p : all.problems) err << oneLine(p) << "\n";
    if (!ABERTURA(80)) {
      err << "Não foi possível abrir a tabela ULTANOS\n";
      return 1;
    }
    int status = all.problems.empty() ? 0 : 1;
    for (const auto& s : all.returns) {
      nlohmann::ordered_json j;
      j["CPF"] = s.CPF;
      j["ANOBASE"] = s.ANOBASE;
      j["NOMECONTR"] = s.NOMECONTR;
      j["COMPLETA"] = s.COMPLETA;
      j["RESULTAD"] = s.RESULTAD;
      for (auto [f, v] : {std::pair{"TOTIMPOS", s.TOTIMPOS}, {"TOTRTRIB", s.TOTRTRIB}, {"TOTRISEN", s.TOTRISEN},
                          {"TOTRTRIE", s.TOTRTRIE}, {"TOTPAGTO", s.TOTPAGTO}, {"BASECALC", s.BASECALC},
                          {"ABATIMEN", s.ABATIMEN}, {"ALIQEFET", s.ALIQEFET}, {"BENSANA", s.BENSANA},
                          {"BENSBASE", s.BENSBASE}, {"DIVANA", s.DIVANA}, {"DIVBASE", s.DIVBASE},
                          {"VALIRPF", s.VALIRPF}})
        j[f] = v.toString(2);
      j["file"] = s.file;
      const bool stored = storeSummary(s);
      j["stored"] = stored;
      if (!stored) status = 1;
      out << j.dump() << "\n";
    }
    workAreas().close(80);
    err << "Buscado dados de " << all.returns.size() << " contribuintes do anobase " << *r.year << "\n";
    return status;
  }
  if (trimBlanks(rota).empty()) {
    err << "Preencha em Env Receita o Local onde está o programa da receita\n";
    return 1;
  }
  std::string why;
  if (exchange::transmittedFolder(rota, 0, &why).empty()) {
    err << why << "\n";
    return 1;
  }
  // Every return with a delivery date and no receipt.
  exchange::ReceiptFetch fetched = exchange::fetchMissingReceipts(rota, exercise);
  if (!fetched.error.empty()) {
    err << fetched.error << "\n";
    return 1;
  }
  int status = 0;
  for (const auto& f : fetched.returns) {
    const exchange::ReceiptLookup& l = f.lookup;
    nlohmann::ordered_json j;
    j["CPF"] = l.cpf;
    j["found"] = l.found;
    if (!l.error.empty()) j["error"] = l.error;
    if (l.found) {
      j["NRORECIBO"] = l.NRORECIBO;
      j["RECIBOATU"] = l.RECIBOATU;
      j["RECIBOANT"] = l.RECIBOANT;
      j["DENTREGA"] = isoDate(l.DENTREGA);
      j["RETIFICA"] = l.RETIFICA;
      j["NRETIF"] = l.NRETIF;
      j["notes"] = l.notes;
      j["saved"] = f.saved;
      if (!f.saved) {
        j["error"] = f.saveError;
        status = 1;
      }
    }
    out << j.dump() << "\n";
  }
  return status;
}

}  // namespace tx::shell
