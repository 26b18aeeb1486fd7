// Command 17: the official program's declaration files of a folder, listed for marking and the
// marked ones imported into the current data folder.
#pragma once

namespace tx::shell {

void importCommand();

}  // namespace tx::shell
