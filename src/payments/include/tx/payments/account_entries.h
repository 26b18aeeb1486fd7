// Account entries of a contributor: figures keyed by the code of an account of the office's chart
// of accounts (CONTAS), checked as they are typed and later transferred, in one pass, into the
// sections of the return. Pure: the caller reads the chart and the return and saves the result.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tx/store/decimal.h"
#include "tx/store/record.h"
#include "tx/store/return_data.h"

namespace tx::payments {

// One account of the chart (a row of CONTAS).
struct Account {
  std::string CDCONTA;     // 4 digits, shown "9.999"
  std::string NMDESCRICA;  // name
  bool detailed = false;   // CDSTATUS "S": takes entries; "N": a title only
  int PAGINA = 0;          // section of the return it feeds: 1, 2, 3, 4, 6 or 13
  int LINHA = 0;           // line within that section
  bool TEMCPF = false, TEMCGC = false;  // the entry asks a CPF, a CNPJ, either or neither
  bool LIVROCX = false;    // the entry asks the first and last month
  bool TEMDESCR = false;   // the entry asks the payer's or payee's name
  bool TEMOBSV = false;    // the entry asks a free description
};

// The chart of accounts by code.
using Chart = std::map<std::string, Account>;
// The chart from the rows of CONTAS (records of its layout).
Chart chartOf(const std::vector<Record>& rows);
// "1004" -> "1.004".
std::string accountShown(const std::string& code);

// The table of the entries (IMP13).
inline constexpr int ENTRIES_TABLE = 13;

// Outcome of a check of an entry: accepted, or the message (the system's words) and the field
// the cursor goes back to.
struct EntryCheck {
  bool ok = true;
  std::vector<std::string> message;
  std::string field;
};

// VE_CONTA: the account of `code`; not found "Código não existente!", a title account
// "Atenção! Essa conta é só título. Use uma conta detalhada".
EntryCheck checkAccount(const Chart& chart, const std::string& code);

// The checks of one entry (a record of IMP13) before it is kept, in the order the entry screen
// asks and confirms: the account; the CPF/CNPJ the account asks (validated, stored with its
// separators); the months (first 1-12, sections above 5 may leave it 0; last, when given,
// between the first and 12); the dependant's CPF; then the confirmation's checks ("Falta
// preencher o CNPJ ou CPF", "Falta preencher o mês de lançamento", "Falta preencher o valor",
// "Falta preencher o Nome da fonte", "Falta preencher a Descrição do Outros"). A name the account
// does not ask becomes the first 60 characters of the account's name; a description it does not
// ask is cleared, and so is a document it does not ask. The entry is changed only to normalise it.
EntryCheck checkEntry(const Chart& chart, Record& entry);

// One entry that the transfer left pending, with the reason.
struct PendingEntry {
  size_t index = 0;        // position in the return's entries (table 13)
  std::string CDCONTA;
  std::string message;
};

// What a transfer did.
struct TransferReport {
  std::vector<size_t> transferred;    // entries written into the sections and marked LANCADO
  std::vector<PendingEntry> pending;  // entries left as they were, with the reason
  // "Feito" + plural + " " + count (three wide) + " lancamento" + plural.
  std::string done() const;
};

// LANCAVAL: every entry of `data` (table 13) not yet transferred is written into its section:
//   1  income from a legal entity (table 2, kind "J", or "D" for a dependant): the payer's row
//      (same kind, payer document and dependant) is found or added; its field of the line is
//      replaced by the value (4 I1_4, 5 I1_5, 6 I1_6, 7 I1_7, 8 I1_39, 9 I1_19, 10 I1_20);
//   2  monthly income and cash-book rows (table 2, kind by line: 1 "F", 2 "E", 3 "L", 4 "P"
//      "Carne do INSS", 5 "I" "Receita Federal", 6 "L" without months): the row of the same
//      kind, name and owner is found or added; the value replaces each month from the first to
//      the last (a last month before the first: the first only), and I1_4 becomes the sum of
//      the twelve months;
//   3  exempt income: lines 2, 21, 22, 23 and the capital-gain accounts of line 4 replace the
//      summary value of table 1; any other line adds a row of table 2;
//   4  exclusively taxed income: adds a row of table 2;
//   6  payments (table 6): the payee's row of the same code and dependant is found or added;
//      the value replaces I6_4 or the months given, I6_4 then being the sum of the twelve;
//   13 summary values of table 1 (31 I13_31, 32 I13_32), replaced.
// An entry whose account is missing or a title, whose dependant is not one of the return's, or
// whose months are outside 1-12 is listed and stays pending; so is one of a line the section
// does not have. Entries already transferred are skipped: a second transfer changes nothing.
// `data` is changed in place (tables 1, 2, 6 and 13); nothing is saved here.
TransferReport transferEntries(ReturnData& data, const Chart& chart);

// The tables a transfer changes (what the caller saves).
const std::vector<int>& transferTables();

}  // namespace tx::payments
