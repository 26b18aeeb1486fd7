// The official program's data folder: placing a sealed document in a taxpayer's folder
// (DISQUETE) and rebuilding the program's list of returns (RECUP_INDICE).
#pragma once

#include <string>
#include <vector>

namespace tx::exchange {

// Where the official program keeps its data and how its documents are sealed.
struct OfficialFolder {
  std::string folder;  // LOCIRPF, ends with "/"
  std::vector<std::string>
      hashCommand;  // the hash tool and its fixed arguments; the document's path follows
  std::string terminal = "00";  // NUSU: names this terminal's staging folder
};

// The hash tool built with the program: tx2022-hash beside the running program, else in PATH.
std::vector<std::string> defaultHashCommand();
// A configured hash command: a JSON array of strings (program and arguments) or a program path.
// Empty when the text is neither.
std::vector<std::string> parseHashCommand(const std::string& text);

struct Placement {
  bool ok = false;
  std::string path;                // the placed document
  std::vector<std::string> error;  // the lines of the message when not placed
};

// DISQUETE: places `xml` as CPF/CPF-0000000000.xml with its control file. The document is
// written and sealed in a staging folder first and moved in only when the hash tool exited 0
// and wrote a fresh control file; a failure leaves the earlier document and control file as
// they were and removes a taxpayer folder only when this call created it. Two terminals never
// place the same taxpayer at once (a lock per CPF, waited for up to `lockSeconds`).
[[nodiscard]] Placement DISQUETE(const OfficialFolder& f, const std::string& cpf,
                                 const std::string& xml, int lockSeconds = 10);

// The namespace URI the official program gives its documents, read from its own list of returns
// (iddeclaracoes.xml) in its data folder, else from the root of the first taxpayer document
// found there; "" when neither holds one.
std::string declarationNamespace(const OfficialFolder& f);

struct IndexRecovery {
  bool ok = false;
  int folders = 0, withoutControl = 0, defective = 0, filling = 0, transmitted = 0;
  int recovered() const { return folders - withoutControl - defective; }
  std::vector<std::string> error;        // why the list was not written
  std::vector<std::string> summary;      // the report's lines
  std::vector<std::string> quarantined;  // folders moved aside
};

// RECUP_INDICE: rebuilds iddeclaracoes.xml from the taxpayer folders, reading each document's
// identification with the XML parser. Folders without a control file, or whose document does
// not parse or no longer matches its control file, are moved to the quarantine folder
// (.tx2022/quarentena under the data folder), never deleted.
[[nodiscard]] IndexRecovery RECUP_INDICE(const OfficialFolder& f);

}  // namespace tx::exchange
