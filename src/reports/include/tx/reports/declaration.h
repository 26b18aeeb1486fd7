// The printed return: the page dispatcher FOLHA and the pages and blocks of one contributor.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "tx/reports/print_device.h"
#include "tx/store/date.h"
#include "tx/store/return_data.h"
#include "tx/tax/calc.h"
#include "tx/tax/exercise.h"

namespace tx::reports {

// What the pages read besides the return: the print selection, the answers of the job's
// questions and the layout values of the channel.
struct PageSettings {
  int QUEIMP = 1;        // what is printed (1 the return in the authority's style, 2 in ours)
  int QUEPAG = 1;        // page set
  int NROLINHAS = 60;    // printable lines per page
  bool naoDos = false;   // destination "NAO DOS": dividers and condensed width one wider
  std::string IMPTUDO = "N";  // print every payer of screen 1 even without values
  std::string CSOPAG = "N";   // page set 7 "Sim" / page set 8 choice ("1" ... "3")
  int NDESINI = 1, NDESFIM = 99;  // payment codes / asset groups asked by page sets 7 and 8
  int NQUENOTA = 1;      // notes: 1 all, 2 warnings, 3 notes, 4 marked notes
  int NOQUE = 3;         // page 17: 1 receipts only, 2 cash-book expenses only, 3 both
  std::string letterFile;  // page 8: the letter chosen for the job (full path)
  std::string NUSU = "00";
  std::string CANOATUAL = tax::YearDigits<0>::text, CANOANTER = tax::YearDigits<-1>::text,
              CANOANTES = tax::YearDigits<-2>::text;
  Date today;            // "RESUMO - " date and time
  std::string timeText;  // hh:mm:ss
};

// One contributor as the pages see it: the return's records (the snapshot), the computation of
// the full CALC, and the country names of the country table.
struct Contributor {
  const ReturnData* data = nullptr;
  const tax::CalcResult* calc = nullptr;
  const std::map<std::string, std::string>* countries = nullptr;  // code (3 digits) -> name
};

// Prints the pages of one contributor on a device; keeps QLIN, the current line.
class DeclarationPrinter {
 public:
  DeclarationPrinter(PrintDevice& device, const PageSettings& settings, const Contributor& who);
  ~DeclarationPrinter();

  // FOLHA: page `page` of the dispatcher (1-4 the return, 9 the notes); `firstPage` is the job's
  // first page. Pages printed by other producers are hooks (see setProducer). Returns false for a
  // page nobody produces.
  bool FOLHA(int page, int firstPage = 1);
  // A producer of a numbered page that another module prints (cash analysis, statements...).
  void setProducer(int page, std::function<void(DeclarationPrinter&)> producer);
  // The balance block of page 4 (printed when LIMPBAL holds).
  void setBalance(std::function<void(DeclarationPrinter&)> producer);

  // Shared with the producers of other pages: the current line, the header, the page-break
  // rule, output at the current line, the end of a page.
  int& QLIN();
  PrintDevice& device();
  const Contributor& contributor() const;
  const PageSettings& settings() const;
  void CABEC_PAG(int kind);
  bool PULA_PAG(int n);
  void say(int column, const std::string& text);
  void endPage();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The page numbers a selection prints (PRIF ... ULTF); {0, 0} for the products without pages.
std::pair<int, int> pageRange(int QUEIMP, int QUEPAG);

}  // namespace tx::reports
