// tx2022 darf: the DARF payment forms of one return from a script.
#pragma once

#include <iosfwd>
#include <string>

namespace tx::shell {

// What tx2022 darf is told on its command line.
struct DarfCommand {
  std::string cpf;
  int kind = 0;           // QUEDARF: 1 quotas, 2 carnê-leão, 3 capital gain, 4 variable income,
                          // 5 investment funds, 6 late filing, 7 children's fund, 8 foreign cash,
                          // 11 elderly fund
  std::string quota;      // "3" or "2-4" (kind 1); empty: every quota
  std::string month;      // "5" or "1-12" (kinds 2-5); empty: every month with tax to pay
  int gain = 0;           // kind 3: the gain's number
  std::string dependent;  // kinds 2-5: the dependant's CPF
  std::string payDate;    // YYYY-MM-DD; empty: today
  bool separate = false;  // several quotas not paid together: only each quota's value
  int sheet = 1;          // 1 plain sheet, 3 pre-printed form
  int copies = 2;
  std::string txt, pdf;
};

// One JSON line per DARF on `out` (code, period, due date, principal, fine, interest, total, the
// form's texts and the payment site's values); with --txt/--pdf the forms through the print
// channel. Exit status 0 when every DARF asked for was made, 1 otherwise (the reason on `err`).
int batchDarf(const DarfCommand& command, std::ostream& out, std::ostream& err);

}  // namespace tx::shell
