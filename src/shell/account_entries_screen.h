// Command 12 of the main menu: the account entries of the contributor chosen at the register prompt.
#pragma once

#include <string>

namespace tx::shell {

// LANCAMEN: the menu "Lancar", "Transferir", "Visualizar", "Modificar", "Sair" over the
// contributor's entries. Every change is saved when it is made.
void LANCAMEN(const std::string& cpf);

}  // namespace tx::shell
