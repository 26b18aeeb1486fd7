// tx2022 darf: the DARF payment forms of one return from a script.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tx/payments/darf.h"
#include "tx/tax/calc.h"

namespace tx::shell {

// What tx2022 darf is told on its command line.
struct DarfCommand {
  std::string cpf;
  int kind = 0;           // QUEDARF: 1 quotas, 2 carnê-leão, 3 capital gain, 4 variable income,
                          // 5 investment funds, 6 late filing, 7 children's fund, 8 foreign cash,
                          // 9 a DARF typed whole, 11 elderly fund
  std::string quota;      // "3" or "2-4" (kind 1); empty: every quota
  std::string month;      // "5" or "1-12" (kinds 2-5); empty: every month with tax to pay
  int gain = 0;           // kind 3: the gain's number
  std::string dependent;  // kinds 2-5: the dependant's CPF
  std::string payDate;    // YYYY-MM-DD; empty: today
  std::string due;        // YYYY-MM-DD typed over the computed due date (a quota's for this run only)
  std::string typed;      // kind 9: the JSON file of the typed boxes ("-": standard input)
  bool separate = false;  // several quotas not paid together: only each quota's value
  int sheet = 1;          // 1 plain sheet, 3 pre-printed form
  int copies = 2;
  std::string txt, pdf;
};

// One JSON line per DARF on `out` (code, period, due date, principal, fine, interest, total, the
// form's texts and the payment site's values); with --txt/--pdf the forms through the print
// channel. Exit status 0 when every DARF asked for was made, 1 otherwise (the reason on `err`).
int batchDarf(const DarfCommand& command, std::ostream& out, std::ostream& err);

// tx2022 darf-dates: the quotas' due dates and the dollar rate of the office's settings (DEFINE),
// shown as JSON and, when `set`/`dollar` are given, changed and stored under the record's lock.
struct DarfDatesCommand {
  std::vector<std::string> set;  // "N=YYYY-MM-DD": quota N (1 ... 8) falls due that day
  std::string dollar;            // "5.4321": VAL_DOLAR
};
int batchDarfDates(const DarfDatesCommand& command, std::ostream& out, std::ostream& err);

// ADATVENC and VAL_DOLAR as DEFINE holds them (empty dates when it cannot be read).
struct DarfDueDates {
  std::array<Date, 8> due{};
  Decimal dollar;
};
DarfDueDates readDarfDueDates();
// Stores them in DEFINE under its record lock (5 seconds); the reason when it could not.
[[nodiscard]] std::string saveDarfDueDates(const DarfDueDates& dates);

// What the DARFs of a return read besides the return: its computation, the quotas' due dates of
// DEFINE and the Selic table of the program folder (`params`, from programCalcParams).
payments::DarfSource darfSource(const ReturnData& data, const tax::CalcResult& calc, const tax::CalcParams& params);

// The DARF command of the print selection (report type 5) on screen: the DARF menu ("Altera data
// Darf" among its entries for one contributor), the questions of the kind (one or several quotas or
// months, the holder or a dependant, the gain), the DARF window with its editable boxes and
// "Confirma a alteração ?"; then every contributor's DARFs are written to the job's print file
// (sheet 1 plain, 3 pre-printed) or, for sheet 2, their values shown for the payment site.
// Returns the job's name, empty when nothing is to be sent.
std::string DARF_JOB(const std::vector<std::string>& cpfs, int sheet, int copies);

}  // namespace tx::shell
