// The decisions of start-up that need no screen: program folder, terminal number, reminders,
// corrections of stored settings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tx/store/date.h"
#include "tx/store/record.h"

namespace tx::shell {

// Where the program folder is, and how it was found.
struct ProgramFolder {
  std::string path;     // without trailing "/"
  std::string warning;  // shown in the message line when the environment named a missing folder
  bool isDefault = false;  // the per-user default folder (created when missing)
};

// The environment variable "DTX20" + year when it names an existing folder; otherwise the
// current folder when it already holds a program folder (its CONFIG table); otherwise the
// per-user default under $XDG_DATA_HOME (else ~/.local/share) + "/tx2022".
ProgramFolder resolveProgramFolder(const char* envValue, const std::string& currentFolder, const char* xdgDataHome,
                                   const char* home);

// Two-digit terminal number of a typed or given text ("7" -> "07"); nullopt when it is not 0-99.
std::optional<std::string> twoDigits(std::string_view text);

// Terminal number: the "TERMINAL" variable, else the argument, else (on a network folder only)
// the prompt, else "00".
std::string resolveTerminal(const char* envTerminal, const std::optional<std::string>& argument, bool networkFolder,
                            const std::function<std::string()>& prompt);

// True when the folder lives on a network file system (NFS, SMB/CIFS).
bool onNetworkFileSystem(const std::string& folder);

// Days between backup reminders on `today`, or 0 when no reminder is due: only in the first six
// months of the exercise year, every 2 days in the filing month, else every 5 days.
int backupReminderInterval(Date today, Date lastBackup);

// The due dates and dollar rate an old DEFINE record may carry: rewrites them to this edition's
// values. Returns true when the record changed.
bool correctDueDates(Record& define);
bool correctDollar(Record& define);

// The official program's folder for exported returns: ROTAJAVA + "/" when ROTARECEI is set and
// ROTAJAVA is not blank; blank otherwise (a blank folder never becomes the root).
std::string LOCIRPF(std::string_view rotaRecei, std::string_view rotaJava);

}  // namespace tx::shell
