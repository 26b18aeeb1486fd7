// Variable income month by month: the common, day-trade and real-estate fund worksheets of each
// person, computed from their typed lines, their records in the capital-gain table, their
// carry into the next year and the totals they give the summary of the return (CALC_GRV).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tx/store/decimal.h"
#include "tx/store/return_data.h"

namespace tx::gains {

// DAY_TRADE of a worksheet record: "1" common, "2" day trade, "3" real-estate and agribusiness
// funds (a value above 3 counts as common).
enum class Market { Common = 1, DayTrade = 2, Funds = 3 };

// One worksheet: lines 1 ... 28 (funds: 1 ... 10) by month 1 ... 12.
struct Worksheet {
  Market market = Market::Common;
  std::string person;  // blank: the taxpayer; else the dependant's CPF
  std::array<std::array<Decimal, 13>, 29> cell{};
  int lines() const { return market == Market::Funds ? 10 : 28; }
  Decimal& at(int line, int month) { return cell[line][month]; }
  Decimal at(int line, int month) const { return cell[line][month]; }
};

// The labels of the worksheet lines, as the screen shows them.
const std::array<const char*, 29>& operationLabels();  // [1] ... [28]
const std::array<const char*, 11>& fundLabels();        // [1] ... [10]

// The month headings of the worksheet ("Janeiro  " ... "Dezembro"), [1] ... [12].
const std::array<const char*, 13>& monthHeadings();

// PRENCHE_MAT: the person's worksheet of a market from the table's records (typed and stored
// lines), not yet computed.
Worksheet PRENCHE_MAT(const ReturnData& data, Market market, const std::string& person);

// SOMA_RENVAR: computes the common and day-trade worksheets of one person together (their tax
// lines 18 ... 28 are one consolidation of the month), or the funds worksheet.
void SOMA_RENVAR(Worksheet& common, Worksheet& dayTrade);
void SOMA_RENVAR(Worksheet& funds);

// Whether a typed value may go into that cell; the refusal in the system's words otherwise.
std::string inputRefusal(Market market, int line, int month);

// GRAVA_RV: replaces the person's records of that market in `data` by the worksheet's lines
// with a non-zero month (day trade keeps lines 1 ... 26, common 1 ... 28, funds 1 ... 10).
void GRAVA_RV(ReturnData& data, const Worksheet& w);

// The persons with worksheet records (the taxpayer first as "", then dependants by CPF).
std::vector<std::string> worksheetPersons(const ReturnData& data);

// The three computed worksheets of a person.
struct PersonWorksheets {
  Worksheet common, dayTrade, funds;
  bool hasOperations = false, hasFunds = false;
};
PersonWorksheets personWorksheets(const ReturnData& data, const std::string& person);

// CALC_GRV: what the worksheets of every person give the summary. Losses recovered (I3_20) are
// counted per person and per market: January's carried loss less December's remaining loss.
struct VariableIncomeTotals {
  Decimal I4_03;    // net gains (exclusive taxation), less the taxes paid
  Decimal I3_20;    // earlier losses compensated in the year (exempt)
  Decimal I13_47;   // tax paid and withheld
  Decimal I13_48;   // Law 11.033 withholding of the common worksheets
  Decimal LUCRRVA;  // sum of the positive monthly results
  Decimal PREJRVA;  // sum of the negative monthly results, as a positive amount
};
VariableIncomeTotals CALC_GRV(const ReturnData& data);

// The January records of the next year: per person and market, December's remaining loss
// (common and day trade: line 17 into line 15; funds: line 4 into line 2) and the withholding
// still to compensate (day trade: line 23 into line 22; funds: line 8 into line 6).
std::vector<Record> nextYearOpening(const ReturnData& data);

}  // namespace tx::gains
