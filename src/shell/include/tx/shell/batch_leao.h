// tx2022 leao: the carnê-leão grids of one return from a script, and months typed into them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tx::shell {

// What tx2022 leao is told on its command line.
struct LeaoCommand {
  std::string cpf;
  std::string dependent;          // --dependent CPF: the dependant's grid for --set
  std::vector<std::string> set;   // --set MONTH:COLUMN=VALUE, columns 2 ... 6 (modes 2 and 4)
  bool yes = false;               // --yes: a column-5 excess is social security ("S")
  std::string payDate;            // --pay-date YYYY-MM-DD: DF_PAGTO (else the month's last business day)
  bool save = false;              // --save: the typed months and the totals into the data folder
};

// One JSON line per person's grid (its twelve months and totals row, every column), then one
// line of what the grids give the summary (I13_03, I13_04, I13_49, I13_50, I13_18, I13_29,
// I13_30 and the carnê-leão values beside them). With --set the months are typed first, as on
// screen; with --save the return is written back. Exit status 0, or 1 (the reason on `err`).
int batchLeao(const LeaoCommand& command, std::ostream& out, std::ostream& err);

}  // namespace tx::shell
