// The control file the hash tool writes beside a document of the official program's folder:
// three lines, "TX2022-CONF 1", "SHA256 " + the document's digest in hex, "BYTES " + its size.
#pragma once

#include <string>
#include <string_view>

namespace tx::exchange {

// The control file's text for a document.
std::string controlFileText(std::string_view document);
// True when `conf` is the control file of `document`.
bool controlFileMatches(std::string_view conf, std::string_view document);
// "dir/CPF-0000000000.xml" -> "dir/CPF-0000000000.conf".
std::string controlPathOf(const std::string& documentPath);

}  // namespace tx::exchange
