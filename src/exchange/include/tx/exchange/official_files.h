// The official program's text files as the import reads them: declaration files (.DEC, .DBK,
// .BAK), receipts (.REC) and the carnê-leão program's export file. Pure: bytes in, values out.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"

namespace tx::exchange {

// Why a file cannot be taken, with the file's name and the line (0: the file as a whole).
struct FileProblem {
  std::string file;
  int line = 0;
  std::string reason;
  // "FILE linha N: reason" (or "FILE: reason").
  std::string message() const;
};

// The problems met while reading one file; only the first is kept.
struct ProblemSink {
  std::string file;
  std::optional<FileProblem> first;
  void add(int line, std::string reason);
};

// The lines of a file: ended by LF, CR LF or NUL. Text written by the official program (Windows
// code page) and UTF-8 text are both taken; each character becomes one byte of code page 850, so
// that positions count characters. A character code page 850 lacks becomes '?'.
std::vector<std::string> officialLines(std::string_view bytes);

// One line of fixed-width fields. Positions are 1-based and inclusive; a body view counts them
// from the third character (after the record type). A field that reaches past the end of the
// line is never read past it: it gives what the line holds, and the sink is told the line is
// short. A number field holding anything but digits (blanks before them allowed) is reported too.
class FixedLine {
 public:
  FixedLine() = default;
  FixedLine(std::string text, int number, std::shared_ptr<ProblemSink> sink, int offset = 0);

  int number() const { return number_; }
  size_t size() const { return text_.size(); }
  std::string type() const { return text_.substr(0, 2); }
  // The same line with positions counted from its third character.
  FixedLine body() const;

  // The raw characters (code page 850) of the field, cut at the end of the line.
  std::string_view raw(int from, int to) const;
  // The field as text held in memory (UTF-8), trailing blanks dropped.
  std::string text(int from, int to) const;
  // One character ('\0' past the end, reported).
  char flag(int at) const;
  // The digits of a number field; blank gives 0.
  long long number(int from, int to) const;
  // An amount in cents.
  Decimal amount(int from, int to) const;
  // A number divided by 10^decimals.
  Decimal scaled(int from, int to, int decimals) const;
  // A date ddmmyyyy (blank or zeros: the empty date; anything else not a date is reported).
  Date date(int from, int to) const;
  // A date yyyymmdd.
  Date dateYmd(int from, int to) const;
  // A receipt number: 10 digits read, stored with its two check digits; empty when blank or 0.
  std::string receipt(int from, int to) const;

 private:
  void problem(const std::string& reason) const;
  std::string text_;
  int number_ = 0;
  int offset_ = 0;
  std::shared_ptr<ProblemSink> sink_;
};

// A receipt number of 12 digits from its first 10 (blank or zeros: empty).
std::string fullReceipt(std::string_view ten);

// The header line of a declaration file.
struct DeclarationHeader {
  std::string kind;         // 1-4: "ESPL" final estate return, "SAID" departure
  int year = 0;             // 9-12, the exercise
  std::string revenueCode;  // 17-20: "2421" final, "2420" departure
  bool rectifying = false;  // 21
  std::string cpf;          // 22-32
  std::string name;         // 40-92
  std::string receiptTwoBack, receiptRectified, receipt, receiptPrevious;  // 12 digits or empty
  std::string completeFlag;  // 121
  int result = 0;            // 122: 2 tax to pay
  // The totals of taxable, exempt and exclusively taxed income and of the payments.
  Decimal taxable, exempt, exclusive, payments;
};

// A declaration file read whole: its header, and every record after it in file order.
struct DeclarationFile {
  std::string name;
  DeclarationHeader header;
  std::vector<FixedLine> records;
  std::shared_ptr<ProblemSink> problems;
  bool ok() const { return !problems->first; }
  const FileProblem& problem() const { return *problems->first; }
};

// Reads a declaration file. `preFilled`: the tax authority's pre-filled return, whose header is
// followed by one more line before the records. Problems (a short header, a missing record "16"
// as second line, bad digits...) are kept in the result; the caller refuses such a file.
DeclarationFile readDeclarationFile(std::string_view bytes, const std::string& name, bool preFilled = false);

// A receipt file (.REC).
struct ReceiptFile {
  std::string name;
  std::string cpf;  // HC 3-13
  Date delivered;   // RC 17-24
  struct Fine {
    Date date;
    int months = 0;
    Decimal amount;
  };
  std::vector<Fine> fines;  // NC with a positive count
  bool hasStatus = false;   // a VC record was read
  std::array<bool, 5> pending{};  // a return pending for the exercise 1 ... 5 years before
  int rectifications = 0;
  bool debt = false, refund = false;
  Date debtDate;  // also the date of the refund not withdrawn
  std::vector<std::string> messages;  // MC texts (UTF-8)
  bool ended = false;                 // TC seen
  std::shared_ptr<ProblemSink> problems;
  bool ok() const { return !problems->first; }
  const FileProblem& problem() const { return *problems->first; }
};

ReceiptFile readReceiptFile(std::string_view bytes, const std::string& name);

// The pending notes a receipt gives (each at most 75 characters), for the exercise `exercise`.
// `lookup`: the wording of the receipt look-up of one transmitted return.
std::vector<std::string> receiptNotes(const ReceiptFile& r, int exercise, bool lookup = false);

}  // namespace tx::exchange
