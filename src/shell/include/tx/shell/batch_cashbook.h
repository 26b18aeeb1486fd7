// tx2022 entries and tx2022 cashbook: a contributor's account entries (list, add, transfer into
// the return) and the cash book printed as a text file or a PDF, from a script.
#pragma once

#include <iosfwd>
#include <string>

namespace tx::shell {

// What tx2022 entries is told on its command line.
struct EntriesCommand {
  std::string cpf;
  std::string add;        // a JSON file: an array of entries (IMP13 fields) to add
  bool transfer = false;  // transfer the pending entries into the return
};
// Without options one JSON line per entry; --add checks and adds the file's entries (one line
// per entry: accepted, or refused with the field and the message; one refusal adds none);
// --transfer transfers the pending entries and prints one line per entry handled and a last line
// with the counts. Exit status 1 when an entry was refused or left pending, or nothing was saved.
int batchEntries(const EntriesCommand& command, std::ostream& out, std::ostream& err);

// What tx2022 cashbook is told on its command line.
struct CashBookCommand {
  std::string cpf;
  bool rural = false;         // the rural activity's book instead of the normal one
  std::string months;         // "3" or "3-5"; empty: the whole year (with the opening and closing terms)
  bool pagePerMonth = false;  // a page per month
  bool carry = false;         // the balance carried in from the months before the first
  bool summary = false;       // rural book: the activity's monthly summary after the book
  std::string txt, pdf;
};
// The cash book through the print channel (the print file also left as NAO-DOS.TXT in the work
// folder); one JSON line {"pages":N,"txt":...,"pdf":...}. Exit status 1 with "Nada para
// imprimir!!" when the book is empty.
int batchCashBook(const CashBookCommand& command, std::ostream& out, std::ostream& err);

}  // namespace tx::shell
