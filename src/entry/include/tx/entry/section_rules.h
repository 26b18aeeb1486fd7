// The rules of the record lists of a return, without a screen: the checks of a typed cell and
// their messages, group and code normalisation, line and item numbering, row insertion, the
// deletion cascade of a dependant and the monthly breakdown of an amount. Pure: the list editor
// shows the messages and writes the results to the work copies.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/store/record.h"
#include "tx/store/return_data.h"
#include "tx/tax/edition.h"

namespace tx::entry {

// The outcome of a cell check: whether the cursor may leave the cell (false: refused, the cursor
// stays), the value the cell keeps (the typed one unless the check replaces it, as a wrong code
// or letter is replaced with its message) and the lines of the message shown on the way: an
// error notice, or a notice that only informs (warning).
struct CellCheck {
  bool ok = true;
  Value value;
  std::vector<std::string> message;
  bool warning = false;
};

// ---- assets: group and code ---------------------------------------------------------------
// Whether a two-character group is one of the asset groups ("01" ... "08", "99").
bool groupValid(std::string_view group);
// The group as stored: two digits, zero padded ("1" -> "01"); a group above 8 other than 99,
// or 0, is stored as blanks.
std::string normaliseGroup(std::string_view typed);
// The code within the group as stored: two digits, zero padded; blank when the group is not valid.
std::string normaliseCode(std::string_view typed, std::string_view group);
// The group column: an unknown group is refused with "Grupo não existe. Confira!".
CellCheck checkGroup(std::string_view typed);
// The code column needs a valid group first: "Preencha " (no group) or "Corrija " (a wrong one) +
// "antes o Grupo na coluna anterior!".
CellCheck checkCodeGroup(std::string_view group);

// The catalogue of descriptions (AUXBENS) keeps an asset's group and code as one number: the
// group's second digit and the two digits of the code (group 99 as 9; "01"/"11" is 111).
int catalogueCode(std::string_view group, std::string_view code);
// And back: 111 is group "01", code "11"; 901 is group "99", code "01".
std::pair<std::string, std::string> groupAndCodeOf(int catalogueCode);

// ---- payments --------------------------------------------------------------------------------
// The code column: alimony codes (30 ... 34) need an alimony recipient first; without one the
// code becomes 0 with "Para lançar a pensão precisa antes cadastrar o alimentando".
CellCheck checkPaymentCode(int code, bool hasAlimonyRecipients);
// Codes above 35 skip the "Nr" column.
bool paymentSkipsNumber(int code);
// The CPF/CNPJ column: payments abroad take none ("Nao colocar CPF ou CNPJ em despesa no
// exterior", the column cleared); otherwise separators by the code (POEPONTO) and the check.
CellCheck checkPaymentDocument(int code, std::string_view typed);

// One person of the dependants' table (IMP03) as the checks see it.
struct PersonRow {
  int number = 0;         // NRODEPEN
  int code = 0;           // CODIDEPEN: below 98 dependant, 98/99 alimony recipient, 100 heir
  std::string name, cpf;  // NOMEDEPEN, CPFDEPEN
};
std::vector<PersonRow> personRows(const std::vector<Record>& imp03);

// CONF_DEP phase 2: the "Nr" of a payment names the dependant or alimony recipient it is for.
// Alimony codes need a recipient of the right place (99 Brazil for 30 and 33, 98 abroad for 31
// and 34), whose name and formatted CPF the payment takes (`name`, `cpf`).
struct DependantNumberCheck {
  bool ok = true;
  std::vector<std::string> message;
  bool fillPayee = false;
  std::string name, cpf;
};
DependantNumberCheck CONF_DEP(int number, int paymentCode, const std::vector<PersonRow>& persons);

// VE_RELDEP: a CPF typed in a dependant's income row must be one of the dependants (list 1) or
// alimony recipients (list 2).
CellCheck VE_RELDEP(std::string_view cpf, int list, const std::vector<PersonRow>& persons);

// ---- small column checks ----------------------------------------------------------------------
CellCheck TES_JAFEZ(std::string_view typed);         // " ", "P", "S", "N"
CellCheck TES_PAIS_abroad(std::string_view typed);   // column "Ext." (mode 1)
CellCheck heirPercent(const Decimal& typed);         // heirs: at most 100 %
CellCheck recipientCode(int typed);                  // 98 abroad, 99 Brazil
CellCheck recipientWhose(std::string_view typed);    // "T" titular, "D" dependant
CellCheck livesWithTitular(std::string_view typed);  // "S" / "N"
CellCheck rraMonth(std::string_view typed);          // "01" ... "12"
CellCheck CONF_DIA(int day, int month);              // day of a monthly receipt

// ---- carnê-leão source lists ----------------------------------------------------------------
// The payer's CPF or CNPJ (I1_3, separators put in) or the beneficiary's CPF (I1_40, digits) of
// a source row: blank is accepted; a wrong number is refused in the lists by source (`refuse`)
// and only warned about in the dated entries, where it is kept as typed.
CellCheck leaoDocument(std::string_view field, std::string_view typed, bool refuse);
// A date typed with the year 1900 in the dated entries takes the same day and month of the base
// year (29/02 of a year without it: 28/02).
Date leaoEntryDate(Date typed, int baseYear);

// Alt+O in the carnê-leão source lists (17, 18): the rows of the list (`inList`) take, in their
// places among the table's records, the order of the column's field (DT_LC by date, I1_2 by the
// name without case, I1_4 by amount, I1_3, I1_40, I1_41 by text), stable; the other records keep
// their places. False (nothing changed) for a column that orders nothing.
bool orderListBy(std::vector<Record>& rows, const std::function<bool(const Record&)>& inList,
                 std::string_view field);

// AVI_MOL: taxed income and retirement for serious illness on one row (warnings). `field` is the
// column typed (I1_4 or I1_18), `row` the row before the edit.
std::vector<std::string> AVI_MOL(std::string_view field, const Decimal& typed, const Record& row);
// TES_MES: the age of a dependant against the code (warnings; the date is accepted).
std::vector<std::string> TES_MES(int code, Date birth, int baseYear);

// ---- deleting an income row -----------------------------------------------------------------
// The amounts above 0 among I1_4 ... I1_39 (texts I1_8, I1_11, I1_22, I1_35, I1_36 left out).
int incomeEntries(const Record& row);
// The question before deleting a row of sections 1 and 2.
std::vector<std::string> incomeDeleteQuestion(const Record& row);

// ---- line and item numbers ----------------------------------------------------------------
// The largest line number (N(4)).
constexpr int kMaxLine = 9999;
// The line of a new asset or debt: record number x 10 (the next free number above the last
// line when that product does not fit).
int newLineNumber(long recordNumber, int lastLine);
// Ins on an asset or debt: the new row's line is the current line + 1 and the rows after the
// current one (in line order, `lines` ascending) are renumbered current + 11, + 21 ... When a
// number would pass 9999 the whole list is renumbered instead (see numberLinesAnew). Returns the
// new row's line; `lines` gets the later rows' new lines, and the new line is inserted after
// `current`.
int insertAfterLine(std::vector<int>& lines, size_t current);
// Every line anew in the given order: tens while the last one fits in 9999, else 1, 2, 3 ...
// (lines stay unique whatever the list's size).
void numberLinesAnew(std::vector<int>& lines);
// Alt+R on the item column: items after `current` that are not 0 get n + 1, n + 2 ...; an item 0
// refuses with "Só é possível reorganizar a partir de um item diferente de Zero".
CellCheck renumberItems(std::vector<int>& items, size_t current);
// Alt+R on the line column: lines after `current` that are not 0 get current + 10, + 20 ...
// (1, 2 ... steps when tens would pass 9999).
void renumberLinesAfter(std::vector<int>& lines, size_t current);

// An asset or debt as the ordering sees it.
struct NumberedRow {
  std::string key;  // GRPO + CODB
  int line = 0, item = 0;
  size_t record = 0;  // position of the record in the caller's list
};
// Alt+O on the group or code column: rows in group and code order (stable), lines 10, 20 ...,
// items 1, 2 ... (rows with item 0 keep 0).
void orderByGroupAndCode(std::vector<NumberedRow>& rows);

// Ins on an income row or note: the current row and the ones after it move one place on, and
// a blank row takes the current place (income: kind and titular/dependant kept; notes: the
// text blank, CODERR and PAGINA 0). `rows` are the table's records in record order.
void insertBefore(std::vector<Record>& rows, size_t current, bool income);

// ---- deleting a dependant, alimony recipient or heir ---------------------------------------
// What is declared in the person's name elsewhere in the return.
struct PersonFindings {
  bool assets = false;              // IMP04 rows of CPFDEP
  std::vector<std::string> others;  // "Rend. P.Juridica, ", "Rend. P.Fisica, ", "Rend. Isentos, ",
                                    // "Ganho Capital, ", "Renda Variável "
};
PersonFindings declaredFor(const ReturnData& data, std::string_view cpf);
// The list word of the person's list: "Dependentes", "Alimentandos" or "Herdeiros".
std::string listWord(int code);
// The questions and notices of the deletion, in the system's words.
std::vector<std::string> assetsQuestion(std::string_view name);
std::vector<std::string> othersQuestion(const PersonFindings& f);
std::vector<std::string> keptNotice(std::string_view name, bool assetsDeleted);
std::vector<std::string> confirmQuestion(std::string_view name, int code);
std::vector<std::string> removedNotice(std::string_view name, int code, bool assetsKept);
// Removes the assets declared in the person's name.
void removeAssetsOf(ReturnData& data, std::string_view cpf);
// Removes the capital gains with their cost rows, the variable-income rows, the income rows
// (kinds "D" and "A") and the carnê-leão rows of the person's CPF.
void removeDeclaredOf(ReturnData& data, std::string_view cpf);
// Removes person `index` (of IMP03, record order): a dependant's or recipient's payments ("Nr"
// = the person's number) go, the "Nr" of payments above it steps down by one, and every person
// is numbered 1, 2, 3 ... in record order.
void removePerson(ReturnData& data, size_t index);

// ---- a whole return arriving at once (batch load) -------------------------------------------
// The list rules over every row of `r`, as the lists apply them while typing: asset groups and
// codes stored as two digits; a value the lists would refuse or replace (an unknown group, a
// code without a valid group, an alimony code without a recipient, a document on a payment
// abroad, a payment "Nr" naming nobody, an heir's share above 100 %, an accumulated-income
// month outside 01 ... 12) refused. Empty when the rows are good; else "IMP06 linha 2 I6_3: "
// and the lists' message.
[[nodiscard]] std::string checkListRows(ReturnData& r);
// How a refused row is named to the operator: "IMP06 linha 2 I6_3: " and the message's lines
// on one line.
std::string rowRefusal(int table, size_t row, std::string_view field,
                       const std::vector<std::string>& message);

// ---- monthly breakdown ------------------------------------------------------------------------
// The last month that takes values: in a final return of an estate the month of the partition
// (with its notice when that is January to November), else 12.
struct MonthLimit {
  int lastMonth = 12;
  std::vector<std::string> notice;
};
MonthLimit monthLimit(bool finalReturn, Date partition);
// The partition date of a final return from the totals record: judicial or by deed, of the
// over-partition when there is one.
Date partitionDate(const Record& imp01);
// "Janeiro  " ... "Dezembro " (9 characters).
std::string TRAZ_MES(int month);

// CALC_MENS: 12 months and a totals row; the second column holds the dollars of the value (or,
// for domestic-employee payments, the employer's share).
struct MonthlyBreakdown {
  struct Row {
    std::string label;
    Decimal value, second;
  };
  std::array<Row, 13> rows;  // rows[12] is "Totais"
  int lastMonth = 12;
  bool employerShare = false;
};
// The breakdown of a row's monthly fields (months after the limit read as 0).
MonthlyBreakdown monthlyBreakdown(const std::array<Decimal, 12>& months, int lastMonth,
                                  bool employerShare, const tax::Edition& e);
// A month's value typed (month 1 ... 12): the second column follows, totals rebuilt. Months
// after the limit, and the totals row, take nothing (false).
bool setMonthValue(MonthlyBreakdown& b, int month, Decimal value, const tax::Edition& e);
// A month's dollars typed: the value is dollars x rate, truncated to cents.
bool setMonthDollars(MonthlyBreakdown& b, int month, Decimal dollars, const tax::Edition& e);
// The twelve monthly values, for writing back.
std::array<Decimal, 12> monthValues(const MonthlyBreakdown& b);

}  // namespace tx::entry
