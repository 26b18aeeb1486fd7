// The record lists of a return as data: for each section its work copy, the rows it shows, the
// columns (stored field, heading, picture), how far Enter walks, its footers and hint line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tx/store/record.h"
#include "tx/tax/exercise.h"

namespace tx::entry {

// One column of a list: TABCPOIN (the stored field an edit writes, also what is shown), TABDESC
// (the heading) and TABMASC (the picture used to show and to edit).
struct SectionColumn {
  std::string field;
  std::string heading;
  std::string picture;
  bool secret = false;     // a protected credential: shown masked, edited in clear, stored protected
  bool described = false;  // shows the text of the field's code in its code list (never edited)
};

// A condition a record meets to belong to a list (the section's filter).
struct RowCondition {
  enum Op { Equal, Below, Above, NotBlank };
  std::string field;
  Op op = Equal;
  Value value;
};

// What kind of rows a list holds: the insertion, deletion and numbering rules depend on it.
// Leao: the carnê-leão source lists of one person (income from individuals, abroad, cash-book
// expenses, social security and tax paid), rows of the income table edited as their own lists.
enum class SectionKind { Income, Persons, Payments, Assets, Debts, Notes, Leao, Plain };

struct SectionDef {
  int OPC = 0;      // section number
  int variant = 0;  // sub-page of section 3 and 20 (OPCIR_1), variant of 11
  int table = 0;    // return table number; its work copy lives in area table + 20
  int area = 0;     // a table outside the return (a catalogue, the register): its own work area
  SectionKind kind = SectionKind::Plain;
  std::vector<RowCondition> filter;
  // Row keys stamped on every new record besides the return's CPF.
  std::vector<std::pair<std::string, Value>> stamps;
  std::vector<SectionColumn> columns;
  int ULT_POS = 0;                   // last column Enter walks to before the next row
  int N_CAM = 0;                     // columns shown
  int frozen = 0;                    // columns always shown at the left, never the cursor's
  int hint = 0;                      // MRODAPE number of the footer hint line
  std::vector<std::string> footers;  // a label under each column (MATINDI), or none
  std::string sumField;              // field summed on the footing line ("" none)
  std::string sumLabel;              // label before the sum ("Total.....")
  std::string lineField, itemField;  // line and item numbers of assets and debts
  std::string title;                 // window title ("" none)
  // Key orders of a list outside the return: F1, F2, F3 make the table's order 2, 1, 3 (name,
  // CPF, status) current.
  bool keyOrders = false;

  int column(const std::string& field) const;  // 1-based column of a stored field, 0 when absent
  bool accepts(const Record& r) const;         // the record belongs to the list
};

// How the return in hand changes the lists: a final return of an estate, a departure return,
// and the two-digit years of the run-time headings.
struct SectionContext {
  bool finalReturn = false;
  bool departure = false;
  std::string CANOANTES = tax::YearDigits<-2>::text;  // year before the base year
  std::string CANOANTER = tax::YearDigits<-1>::text;  // base year
  // The carnê-leão page that opens a source list: the person (the dependant's CPF, "" the
  // titular) and the kind of its rows ("F", "E", "L", "P", "I").
  std::string leaoPerson, leaoKind;
};

// The definition of section `opc` (sub-page or variant `variant`: 41 dependants, 42 alimony
// recipients, 45 heirs in section 3; 12 titular and 14 dependants in section 20; 0, 1, 2 in
// section 11; 52 the register's status, receipts and access data; in the carnê-leão source lists 17, 18 and 24 the person and kind of `ctx`), or
// nullopt for a section this editor does not show as a record list.
std::optional<SectionDef> sectionDef(int opc, int variant = 0, const SectionContext& ctx = {});

// Headings that depend on the kind of return.
std::string CANOAN(const SectionContext& ctx);
std::string CANOBA(const SectionContext& ctx);
std::string CDIVAN(const SectionContext& ctx);
std::string CDIVBA(const SectionContext& ctx);

// The footer hint line MRODAPE(n) shown while a list is open ("" for an unknown number).
std::string MRODAPE(int n);

// The heading of the monthly matrix (section 7) and its columns.
struct MonthMatrixHeadings {
  std::string title;
  std::vector<SectionColumn> columns;  // month, value, second value
};
MonthMatrixHeadings monthMatrixHeadings(bool employerShare);

}  // namespace tx::entry
