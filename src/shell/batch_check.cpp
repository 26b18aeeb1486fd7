// tx2022 check CPF|--all: the pendency check of registered returns, their notes as JSON lines
// and saved in the notes table with the return.
#include <algorithm>
#include <iostream>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tx/entry/pendency_check.h"
#include "tx/entry/pendency_open.h"
#include "tx/entry/return_tables.h"
#include "tx/shell/batch.h"
#include "tx/shell/edition.h"
#include "tx/store/catalogue.h"

namespace tx::shell {
namespace {

// One line per note, then the return's verdict.
void report(const std::string& cpf, const entry::CheckOutcome& o, std::ostream& out) {
  for (const entry::PendingNote& n : o.notes) {
    nlohmann::ordered_json line{{"CPF", cpf},         {"code", n.code},     {"grade", entry::gradeName(n.grade)},
                                {"text", n.text},     {"screen", n.screen}, {"page", n.page},
                                {"record", n.record}, {"column", n.column}};
    out << line.dump() << "\n";
  }
}

}  // namespace

int batchCheck(const std::string& cpf, bool all, std::ostream& out, std::ostream& err) {
  const std::vector<std::string> cpfs = all ? entry::registerCpfs() : std::vector<std::string>{cpf};
  entry::CheckContext ctx;
  ctx.params = programCalcParams();
  ctx.CANOANTER = CANOANTER;
  ctx.banks = entry::programBanks();
  int status = 0;
  std::vector<ReturnData> checked, asRead;
  std::vector<nlohmann::ordered_json> summaries;
  // one reader over the whole register: each table opened once
  std::optional<entry::ReturnReader> reader;
  if (all) reader.emplace();
  if (reader && !reader->ok()) return 1;
  for (const std::string& c : cpfs) {
    std::optional<ReturnData> read = all ? std::optional<ReturnData>(reader->read(c)) : readRegisteredReturn(c, err);
    if (read && !read->single(9)) {
      err << "CPF " << c << " não está cadastrado na pasta " << storeContext().LOCARQ << "\n";
      read.reset();
    }
    if (!read) {
      status = 1;
      continue;
    }
    asRead.push_back(*read);
    ReturnData& data = *read;
    tax::CalcResult calc = tax::calculate(data, ctx.params);
    entry::CheckOutcome o = entry::CONFERE(data, calc, ctx);
    entry::writeNotes(data, o);
    report(c, o, out);
    std::vector<std::string> v = entry::verdict(o, 2);
    std::string text;
    for (const auto& l : v) text += (text.empty() ? "" : " ") + l;
    summaries.push_back({{"CPF", c},
                         {"errors", o.NQTDERR},
                         {"dangers", o.NQTDPERI},
                         {"attentions", o.NQTDATEN},
                         {"notes", o.notes.size()},
                         {"verdict", text},
                         {"changes", o.changes}});
    if (o.NQTDERR > 0) status = 1;
    checked.push_back(std::move(data));
  }
  reader.reset();
  // the notes, the assets' marks and the spouse's CPF are saved with the return, all or nothing
  std::vector<std::string> failed;
  if (!checked.empty())
    for (const auto& w : entry::writeReturns(checked, {4, 9, 11}, &asRead)) {
      if (w.error.empty()) continue;
      err << "ERRO " << w.cpf << ": " << w.error << "\n";
      failed.push_back(w.cpf);
      status = 1;
    }
  for (auto& s : summaries) {
    s["saved"] = std::find(failed.begin(), failed.end(), s["CPF"].get<std::string>()) == failed.end();
    out << s.dump() << "\n";
  }
  return status;
}

}  // namespace tx::shell
