// Command 17: asks for the folder of the official program's declaration files, lists those of
// the base year and the exercise for marking (a rectification in place of its original), and
// imports the marked ones with their questions, then shows what was done.
#include "import_command.h"

#include <set>
#include <string>
#include <vector>

#include "tx/entry/marking_list.h"
#include "tx/entry/return_tables.h"
#include "tx/exchange/import_return.h"
#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"
#include "tx/tax/edition.h"

namespace tx::shell {
namespace {

// The origin folder, or nothing on Esc.
std::optional<std::string> askFolder() {
  // With no dialog nothing is asked, which counts the same as Esc.
  screen::LDialog* d = screen::LDLGSHOW(1, 1, 4, 75, "Importação buscando dados dos programas da Receita");
  if (!d) return std::nullopt;
  screen::display().surface().write(2, 2, "Pasta de origem:", screen::attrOf(d->colour));
  std::string start = programState().LOCIRPF;
  // The starting folder is padded to at least 54 characters so the field has room to type; longer
  // text scrolls in the @S54 window.
  start.resize(std::max<size_t>(start.size(), 54), ' ');
  Value v = start;
  std::vector<screen::Get> gets(1);
  gets[0].row = 2;
  gets[0].col = 19;
  gets[0].var = &v;
  gets[0].picture = "@S54";
  // Any exit but Esc counts as confirming the folder.
  const bool saved = screen::READ(gets) != screen::ReadExit::Escaped;
  d->close();
  if (!saved) return std::nullopt;
  // A blank folder is treated like Esc.
  const std::string folder = trimBlanks(std::get<std::string>(v));
  if (folder.empty()) return std::nullopt;
  return folder;
}

// Esc between two returns asks whether to stop.
bool abandoned() {
  // All queued events are drained. Only an Esc asks the question, and other keys are dropped
  // unanswered.
  for (auto e = screen::display().poll(); e; e = screen::display().poll())
    if (e->key == screen::key::Esc) return screen::AVISOSN("Abandona a conversão dos dados? S/N", 2) == "S";
  return false;
}

}  // namespace

void importCommand() {
  const std::optional<std::string> folder = askFolder();
  if (!folder) return;
  screen::MENS(0, "Processando...");
  const int exercise = tax::edition2022().exercise;
  std::vector<std::string> skipped;
  const std::vector<exchange::Candidate> list =
      exchange::listCandidates(*folder, exchange::ImportMode::Full, exercise, &skipped);
  screen::MENS(0, "");
  if (list.empty()) {
    if (skipped.empty())
      screen::AVISOSN("O local escolhido não contém a informação pedida da Receita", 8);
    else
      screen::AVISOSN("Na pasta existem " + std::to_string(skipped.size()) + " declarações, mas não da seleção pedida",
                      8);
    return;
  }
  std::vector<entry::FileFound> found;
  for (const auto& c : list) found.push_back({c.cpf, c.name, c.file, c.origin});
  // markFiles gives one flag per listed file, in list order.
  const std::vector<bool> marks = entry::markFiles(found);
  if (marks.empty()) return;  // the list could not be opened (told)
  std::vector<const exchange::Candidate*> chosen;
  // Bounded by both sizes in case the two differ.
  for (size_t i = 0; i < list.size() && i < marks.size(); ++i)
    if (marks[i]) chosen.push_back(&list[i]);
  if (chosen.empty()) {
    screen::AVISOSN(std::vector<std::string>{"Nenhum contribuinte foi marcado para a conversão.",
                                             "Marque com S (sim) nos que deseja converter.    "},
                    8);
    return;
  }

  exchange::ImportHelpers helpers = exchange::referenceHelpers();
  // The importer's questions are yes/no boxes answered with "S"; its reports are plain notices.
  helpers.ask = [](const std::vector<std::string>& lines) { return screen::AVISOSN(lines, 2) == "S"; };
  helpers.tell = [](const std::vector<std::string>& lines) { screen::AVISOSN(lines, 0); };
  const std::vector<std::string> registered = entry::registerCpfs(false);
  // Kept in a set so each CPF lookup below is a search, not a scan.
  const std::set<std::string> inFolder(registered.begin(), registered.end());
  int imported = 0, refused = 0, passed = 0;
  std::vector<std::string> problems;
  for (size_t i = 0; i < chosen.size(); ++i) {
    const exchange::Candidate& c = *chosen[i];
    // Esc is checked only between returns, from the second on. Stopping counts the rest as
    // skipped; for example, stopping at the third of five adds 3.
    if (i > 0 && abandoned()) {
      passed += int(chosen.size() - i);
      break;
    }
    // The first five characters of the origin tell a departure or final return, which is imported
    // as a rectification only if the operator agrees.
    const std::string label = c.origin.substr(0, 5);
    if ((label == "Saida" || label == "Final") &&
        screen::AVISOSN(std::vector<std::string>{"Essa foi uma declaração " + label + ".",
                                                 "Deseja converte-la para uma retificação?"},
                        2) != "S") {
      ++passed;
      continue;
    }
    bool create = false;
    // A CPF missing from the registered ones is imported only when the operator agrees to create
    // an incomplete record.
    if (!inFolder.count(c.cpf)) {
      create = screen::AVISOSN(std::vector<std::string>{"O contribuinte não foi localizado em nenhum das pastas ",
                                                        "indicadas. Cria assim mesmo com um cadastro incompleto?   "},
                               2) == "S";
      if (!create) {
        ++passed;
        continue;
      }
    }
    screen::MENS(0, "Importando " + c.name);
    const exchange::FileImport r = exchange::importFile(c.path, exchange::ImportMode::Full, helpers, clock(), create);
    if (r.ok) {
      ++imported;
    } else {
      ++refused;
      // Each refusal is kept with its file name for the summary.
      problems.push_back(c.file + ": " + r.error);
    }
  }
  screen::MENS(0, "");
  // Listed counts every file found, not only the marked ones. For example, 10 listed with 4 marked
  // could show 3 imported, 0 refused and 1 skipped.
  std::vector<std::string> lines = {"Listadas     : " + std::to_string(list.size()),
                                    "Importadas   : " + std::to_string(imported),
                                    "Não importadas: " + std::to_string(refused),
                                    "Puladas      : " + std::to_string(passed)};
  // Each problem is cut to 70 characters; the box is an error box when any return was refused.
  for (const auto& p : problems) lines.push_back(p.substr(0, 70));
  screen::AVISOSN(lines, refused ? 8 : 0, {}, "Importação");
}

}  // namespace tx::shell
