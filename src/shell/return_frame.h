// Internal: the editing frame of an open return (command 11).
#pragma once

#include <string>

namespace tx::shell {

// Opens the return of `cpf` for editing (recovering it from the work copies when LRECUPERA is
// set), runs its menu and screens until the operator leaves it, and saves it (or not). True
// when the register screen ends afterwards (OPCFIM = 1: back to the main menu).
bool editReturn(const std::string& cpf, bool newTaxpayer);

}  // namespace tx::shell
