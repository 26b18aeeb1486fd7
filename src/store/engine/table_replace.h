// Private: the one way a table file is replaced by a complete new one (pack, zap, every record
// replaced, the schema upgrade).
#pragma once

#include <functional>
#include <string>

#include "os_file.h"
#include "tx/store/table.h"

namespace tx {

// The locks the new file takes before it gets the table's name: those of the handle doing the
// replacement (open-file-description locks stay with the file through the rename), so that no
// other terminal can take them in between.
struct ReplaceLocks {
  bool exclusive = true;    // the open mode: exclusive (else shared)
  bool tableLock = false;   // the table lock
  bool updateByte = false;  // the update byte, released by the caller when its operation ends
};

// `fresh` holds the complete new table file under `tmp`, a private name beside `path`
// (os::tempNameFor). It is synced and takes `locks`; the old file is marked replaced (`markOld`,
// or through its name when empty) so that terminals holding it open the table again by name; it
// is renamed over `path` and the folder is synced. On failure `tmp` is removed, the old file
// keeps its contents and unmarked, and the message names the table and the cause (a mark that
// cannot be written stops the replacement: terminals holding the old file would not follow). `hook` (tests)
// is called at "marked" and "renamed".
Status replaceTableFile(os::File& fresh, const std::string& tmp, const std::string& path, const ReplaceLocks& locks,
                        const std::function<Status(bool on)>& markOld = {}, void (*hook)(const char*) = nullptr);

}  // namespace tx
