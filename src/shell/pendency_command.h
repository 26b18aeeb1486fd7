// Internal: main-menu command 13, the pendency check of a taxpayer chosen at the register prompt.
#pragma once

#include <string>

namespace tx::shell {

// Reads the return of `cpf` from the current data folder, runs the check, saves its notes with the
// return (personal notes kept), shows the counts and the verdict and, when there are notes, the
// list of the taxpayer's pendencies.
void pendencyCommand(const std::string& cpf);

}  // namespace tx::shell
