// The print job: contributors, their pages and copies, the print file and where it goes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tx/reports/declaration.h"
#include "tx/reports/print_device.h"

namespace tx::reports {

struct JobSettings : PageSettings {
  int QUEMOD = 1;            // sheet type
  int QUECON = 1;            // 1 individual, 2 marked, 3 all, 4 every folder, 5 a group
  std::string MOSCPF = "N";  // keep one copy per contributor
  int NRO_VIAS = 1;          // copies
  std::vector<int> pages;    // the pages to print; empty: those of the selection (pageRange)
  std::string LOCTRAB;       // work folder, ending with "/"
};

// One print job: the device, the print file NAO-DOS.TXT of the work folder and, with MOSCPF, the
// kept copy of each contributor.
class PrintJob {
 public:
  explicit PrintJob(JobSettings settings);

  // Pages of other producers (cash analysis, statements...) and the balance of the summary.
  std::map<int, std::function<void(DeclarationPrinter&)>> producers;
  std::function<void(DeclarationPrinter&)> balance;

  // IMPRESSAO + IMP_NOMES: the pages of one contributor with their copies and appendices.
  // Empty on success, else what went wrong with the files, in the system's words.
  std::string addContributor(const Contributor& who);

  // The composed print file so far (code page 850 bytes).
  const std::string& printFile() const { return file_; }
  bool empty() const { return file_.empty(); }
  // Writes NAO-DOS.TXT (0600) into the work folder. Empty on success.
  std::string writeJobFile() const;
  std::string jobFilePath() const { return settings_.LOCTRAB + JOB_FILE_NAME; }

  static constexpr const char* JOB_FILE_NAME = "NAO-DOS.TXT";

 private:
  JobSettings settings_;
  PrintDevice device_;
  std::string file_;
};

// Where a finished print file goes.
struct SendOutcome {
  std::string error;       // in the system's words; empty on success
  bool showPager = false;  // "Sem Impressora": the caller shows the pages on screen
  std::string pdf;         // the PDF made for a viewer or a PDF queue
};

// IMP_TXT: READSTREAM (an empty file: nothing is sent, "Nada para imprimir!!"; a trailing form
// feed dropped), then by destination: "NAO DOS" keeps a copy as `name`.txt, renders `name`.pdf in
// the work folder and opens it in the PDF viewer; "Sem Impressora" asks for the pager; a CUPS
// queue gets the print file raw (dot-matrix queues) or the PDF.
SendOutcome sendPrintFile(const std::string& destination, const std::string& workFolder, const std::string& name);

}  // namespace tx::reports
