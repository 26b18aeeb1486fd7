// The files of the print channel: the job's print file, kept copies, job names and groups.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tx::reports {

inline constexpr const char* JOB_FILE = "NAO-DOS.TXT";        // the print file of the current job
inline constexpr const char* CONTRIBUTOR_FILE = "PROV-DOS.TXT";  // one contributor's part (MOSCPF)

// READSTREAM: a print file that ends with FF CR has that FF replaced by a blank, so the job does
// not end with an empty page; any other ending is left alone. False when the file is empty.
bool dropTrailingFormFeed(std::string& printFile);

// Only letters, digits and blanks of a name survive (accents folded to plain letters): no path
// separator, no "..", no control character can reach a file name.
std::string safeFileNamePart(std::string_view utf8);

// Kept copy of one contributor's output: CPF + first word of the name with its trailing blank +
// last word + ".TXT"; a one-word name is used whole.
std::string keptCopyName(std::string_view cpf, std::string_view name);

// Job name for the kept copy of the whole job and the printer's job title, by what is printed:
// "Decla-", "ARural-" (3), "LCaixa-" (4, 10), "Anota-" (9) + year + "-" + CPF.
std::string jobName(int QUEIMP, std::string_view year, std::string_view cpf);

// Group of contributors (.grp): one line per contributor, the 11-digit CPF in double quotes and
// CR LF.
std::string groupFileText(const std::vector<std::string>& cpfs);
// The CPFs of a group file; lines that do not hold an 11-digit CPF in quotes are skipped.
std::vector<std::string> readGroupText(std::string_view text);
// File name of a group: trimmed name + ".grp" (letters, digits and blanks only); nullopt when
// nothing of the name is left.
std::optional<std::string> groupFileName(std::string_view name);

// Writes `bytes` as `path`, readable and writable by the operator only (0600), replacing what
// was there (a symbolic link at `path` is refused). Empty on success, else the system's words.
std::string writePrivateFile(const std::string& path, std::string_view bytes);
// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace tx::reports
