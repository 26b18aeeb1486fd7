// The carnê-leão: monthly grid of income from individuals and abroad, monthly tax, arrears.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/tax/edition.h"
#include "tx/tax/late_payment.h"

namespace tx::tax {

// Columns of the grid by their stored field: I2_1 income from individuals, I2_2 abroad,
// I2_3 cash book, I2_4 deductions, I2_5 tax paid, I2_6 tax due, I2_7 corrected shortfall.
enum LeaoColumn { kIncome = 1, kAbroad, kCashBook, kDeductions, kPaid, kDue, kCorrected };

// One person's grid: v[month][column], months 1 ... 12 and 13 the totals row.
struct LeaoGrid {
  std::string cpfDepen;  // empty for the titular
  std::array<std::array<Decimal, 8>, 14> v{};

  Decimal& at(int month, int column) { return v[month][column]; }
  Decimal at(int month, int column) const { return v[month][column]; }
  void total(int column);  // rebuilds the totals row of one column
  void totalAll();
};

// The carnê-leão of a return, as the full recomputation leaves it.
struct CarneLeao {
  int mode = 1;          // CAL_AUTO 1 ... 4
  bool soRec = true;     // SO_REC
  std::string tipoPf;    // TIPO_PF
  std::vector<LeaoGrid> grids;  // titular first when present
  Decimal PENSAOM;       // alimony of the year (titular's page, modes 1 and 3)
  Decimal NTOTDEP;       // dependants' deduction of the year
  Decimal TOTTRABT, TOTALUGT, TOTOUTRT, TOTTRABD, TOTALUGD, TOTOUTRD;
  Date paymentDate;      // DF_PAGTO
  int selicLast = 0;     // ANOMES of the table's last month (yyyymm), 0 when empty

  const LeaoGrid* titular() const;
  const LeaoGrid* person(const std::string& cpf) const;
};

// Label shown in the mode line for each entry mode.
const char* modeLabel(int mode);

// Tax due of month m into column 7 (VE_LEAO): base = col 2 + col 3 - col 4 - col 5.
void VE_LEAO(const Edition& e, LeaoGrid& g, int month);

// Mode 4: the income of month m recomputed from the tax paid (column 6) and the deductions.
void inverseMonth(const Edition& e, LeaoGrid& g, int month);

// Column 8: each month's shortfall of tax paid against tax due corrected to `payment` with the
// late charges of a DARF paid that day (lateCharges), and its total.
void CORR_DARF(LeaoGrid& g, int baseYear, Date payment, const std::map<int, Decimal>& selic);

// The shortfall of one month corrected to `payment` (column 8 of that month).
Decimal correctedShortfall(Decimal shortfall, int month, int baseYear, Date payment,
                           const std::map<int, Decimal>& selic);


// The split of column 5 typed in modes 2 and 4 on the titular's page, for K = dependants x
// 189.59: equal to K all dependants; above K the excess is social security; below K all social
// security (APREVID).
struct ColumnFiveSplit {
  Decimal socialSecurity;
  Decimal dependants;
};
ColumnFiveSplit APREVID(Decimal typed, Decimal K);

// An edit of column 5 (CONF_CARNE). `answer` is the operator's answer to the question, which
// the screen asks only when `question` comes back non-empty (call once with answer "" to learn
// whether to ask, then again with the answer).
struct ColumnFiveEdit {
  bool refused = false;          // a dependant's page: cell unchanged
  std::vector<std::string> message;   // the refusal text
  std::vector<std::string> question;  // "O valor ... deve ser considerado como  Previdência?"
  Decimal cell;                  // the value the cell keeps
  ColumnFiveSplit split;
};
ColumnFiveEdit CONF_CARNE(Decimal typed, Decimal K, bool titularPage, const std::string& answer);

// Alt+A: the mode after `mode` (1 -> 2 -> 3 -> 4 -> 1).
int nextMode(int mode);
// The box title and lines shown when a mode is chosen with Alt+A ("PRENCHIMENTO ATUAL (" + label).
struct ModeExplanation {
  std::string title;
  std::vector<std::string> lines;
};
ModeExplanation modeExplanation(int mode);

// The headings of the grid's columns 1 ... 8 for an entry mode and page: column 5 names the
// deductions it holds, and the star marks which of paid (SO_REC) or due counts in the year.
std::array<std::string, 9> gridHeadings(int mode, bool dependantPage, bool hasDependants, bool soRec);

// A cell typed in modes 2 and 4 (columns 2 ... 6, months 1 ... 12; column 5 already settled by
// CONF_CARNE): the value is stored, in mode 4 a change of column 4, 5 or 6 recomputes the
// month's income from the tax paid, the month's tax due and the totals are rebuilt. Column 8 is
// left to CORR_DARF. False (nothing changed) for a cell that cannot be typed.
bool typeCell(const Edition& e, LeaoGrid& g, int mode, int month, int column, Decimal value);

// The texts shown when SO_REC is switched (MUDA_LEAO), for the new value.
std::vector<std::string> MUDA_LEAO_message(bool newSoRec);

}  // namespace tx::tax
