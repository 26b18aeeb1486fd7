// Printers and outside programs: CUPS queues, the PDF viewer, the text editor.
#pragma once

#include <string>
#include <vector>

namespace tx::reports {

// The two destinations that are not printers.
inline constexpr const char* NAO_DOS = "NAO DOS";              // the PDF viewer
inline constexpr const char* SEM_IMPRESSORA = "Sem Impressora";  // the built-in pager

struct ProgramRun {
  int status = -1;     // exit status; -1 when it could not start or did not exit normally
  std::string output;  // standard output, when asked for
  bool started = false;
};

// Runs a program with an argument vector (never through a shell; argv[0] is looked up in PATH)
// and waits for it. With captureOutput its standard output is returned.
ProgramRun runExternal(const std::vector<std::string>& argv, bool captureOutput = false);

// The CUPS queues (lpstat -e) and the default one (lpstat -d); empty when there are none or
// CUPS is not there.
std::vector<std::string> printerQueues();
std::string defaultPrinter();
// Whether a queue takes the print file as it is (a raw queue for a dot-matrix printer that
// understands the pitch codes), read from its make and model.
bool rawQueue(const std::string& queue);

// lp -d QUEUE -t TITLE [-o raw] FILE. Empty on success, else the system's words.
std::string sendToQueue(const std::string& queue, const std::string& file, const std::string& title, bool raw);

// The PDF viewer of "NAO DOS": the program named by TX_PDF_VIEWER, else xdg-open.
std::vector<std::string> pdfViewer(const std::string& pdf);
// The text editor: $VISUAL, else $EDITOR, else "vi"; its words split at blanks.
std::vector<std::string> textEditor(const std::string& file);

}  // namespace tx::reports
