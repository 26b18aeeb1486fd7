// The cash book of a contributor (normal: receipts and expenses of work without employment; rural:
// the rural activity's entries): month by month in date order, with the month's totals, the
// running balance and, for a whole year, the legal opening and closing terms. Pure: the lines are
// taken from the return's records and written through the print device of every printout.
#pragma once

#include <string>
#include <vector>

#include "tx/reports/declaration.h"
#include "tx/reports/print_device.h"
#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/store/return_data.h"
#include "tx/tax/exercise.h"

namespace tx::payments {

// One line of the book.
struct BookEntry {
  Date date;
  std::string text;
  Decimal value;         // positive; `expense` says the column
  bool expense = false;
  std::string detail;    // detailed rural mode: the second line (party, document, bank, property)
};

enum class BookKind { Normal, Rural };

// What the month-range prompt of the cash books answers, and the year texts.
struct BookOptions {
  BookKind kind = BookKind::Normal;
  int MES_INIC = 1, MES_FINAL = 12;  // months printed
  bool AVANCA_PAG = false;           // a page per month
  bool CALC_SALD = false;            // the balance carried in from the earlier months
  bool IMPR_RESU = false;            // rural book: the activity's monthly summary after it
  Decimal previousBalance;           // that balance (the caller's carnê-leão months before MES_INIC)
  std::string CANOANTER = tax::YearDigits<-1>::text;      // base year, two digits
  bool naoDos = false;               // destination "NAO DOS": dividers one wider
  bool wholeYear() const { return MES_INIC == 1 && MES_FINAL == 12; }
};

// The contributor as the terms identify him.
struct BookOwner {
  std::string name, cpf;  // cpf: 11 digits
  std::string TIPOEND, ENDERECO, NUMERO, COMPLEM, BAIRRO, CEP, MUNICIPIO, UF;
  std::string DDDTEL, TELEFO, DDDFAX, NROFAX, EMAIL;
};
BookOwner bookOwner(const ReturnData& data);

// The normal book's lines: income rows of table 2 of kind "F" (receipts) and "L" (expenses)
// with a date (DT_LC), text I1_2 and value I1_4. Empty when the carnê-leão is not kept as a cash
// book (CAL_AUTO of the totals other than 3).
std::vector<BookEntry> normalBookEntries(const ReturnData& data);
// The rural book's lines: the rural cash-book table (19) with dates; an entry of a property the
// contributor shares (NROIMO > 0, simple entry mode) counts his share (I2R_04 of the property
// table 16, in property order; a number beyond the list counts whole); the detailed mode
// (TIPO_LANCA 2) adds the second line. Empty when the entry mode TIPO_LANCA is 1.
std::vector<BookEntry> ruralBookEntries(const ReturnData& data);

// LIVRO_CAIXA: the book of `entries` (any order; those without a date or outside the months are
// left out) written on `device`, page after page. Returns the pages written (0: nothing to print,
// nothing written).
int printCashBook(reports::PrintDevice& device, const std::vector<BookEntry>& entries, const BookOwner& owner,
                  const BookOptions& options);

// The balance carried into `firstMonth`: the carnê-leão months before it (the holder's receipts
// less his cash-book expenses) as the computation left them.
Decimal carriedBalance(const tax::CalcResult& calc, int firstMonth);

// LIVRO_CAIXA, page 10 of the printout (report types 4 "Livro caixa Rural" and 10 "Livro caixa
// Normal"): the contributor's book with the month range asked; the kind comes from QUEIMP, the
// years and the dividers from the page settings, the balance carried in from the computation.
// Nothing for a rural book of a contributor without rural activity; after a rural book, with
// IMPR_RESU, the activity's monthly receipts and expenses on a new page.
void LIVRO_CAIXA(reports::DeclarationPrinter& p, BookOptions options);

}  // namespace tx::payments
