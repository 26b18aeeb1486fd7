// The choice of capital-gain statements when one taxpayer's page 6 is printed: a kind (or every
// kind), then a good's number (0 every good of the kind), as many goods as the operator asks.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gains_screens.h"
#include "tx/reports/gain_statements.h"
#include "tx/screen/browse.h"
#include "tx/screen/windows.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

const char* const kChoices[] = {"1 - Ganho de Imóveis", "2 - Ganho de Móveis ", "3 - Ganho de P. Societária",
                                "4 - Ganho de Moedas ", "5 - Todos os Ganhos"};

// 1 ... 5, or 0 on Esc.
int chooseKind() {
  return screen::chooseInList("   Ganhos de Capital", std::vector<std::string>(std::begin(kChoices), std::end(kChoices)), 6,
                              24, 32) + 1;
}

// "Nro. do ... a ser impresso (0 todos)"; nullopt on Esc.
std::optional<int> askNumber(const std::string& what) {
  Value v = std::string("00");
  screen::MensArgs a;
  a.var = &v;
  a.width = 2;
  a.picture = "99";
  a.column = "C";
  screen::MENS(4, "Nro. do" + what + " a ser impresso (0 todos)", a);
  if (screen::vars().ULTTECLA == screen::key::Esc) return std::nullopt;
  return std::atoi(trimBlanks(std::get<std::string>(v)).c_str());
}

}  // namespace

void chooseGainStatements(reports::DeclarationPrinter& p) {
  const int choice = chooseKind();
  if (choice == 0) return;
  if (choice == 5) {
    (void)reports::IMPGANHO(p, {});
    return;
  }
  const int kind = choice == 4 ? 5 : choice;
  const std::string text = kChoices[choice - 1];
  const std::string what = trimRight(text.substr(3));  // the choice's text after its number
  for (;;) {
    std::optional<int> n = askNumber(" " + what);
    if (!n) return;
    if (*n == 0) {
      (void)reports::IMPGANHO(p, {kind, 0});
      return;
    }
    if (!reports::IMPGANHO(p, {kind, *n})) {
      if (screen::AVISOSN(std::vector<std::string>{what + " com esse número não existe!",
                                                   "Imprima outro número de ganho?"},
                          2) != "S")
        return;
      continue;
    }
    if (screen::AVISOSN("Imprime outro ganho?", 2) == "N") return;
  }
}

}  // namespace tx::shell
