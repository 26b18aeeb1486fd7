// Internal: the register of returns (IMP09 of the current data folder, work area 9): the CPF
// prompt, the search through the terminal's folders, the register lists and their keys, and
// the status codes of returns.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tx/store/table.h"

namespace tx::shell {

// The register screen of commands 9-13, 51 and 61-63: asks for a taxpayer until Esc and hands
// each one to the command's work.
void DECLARA(int command);
// The CPF prompt and the decisions after it (found here, found in another folder, new,
// in use, to recover). The chosen CPF, or nullopt when the operator left with Esc.
std::optional<std::string> GET_CODIGO(int command);
// Searches the terminal's other folders for `value` (order 1: a CPF, 2: a name, nearest match).
// On a match the value (and with mode 1 the name into `name`) is taken and that folder becomes
// the current one; otherwise the current folder is opened again.
bool BUSCA_OUTRO(std::string& value, int order, int mode, std::string* name = nullptr);
// Makes `folder` the current data folder: selected in the terminal's folder list, stored as
// CONFIG.ROTADOANO, its register open.
bool TROCASIM(const std::string& folder);
// Opens the register of `folder` in area 9 (asking to create a missing folder) positioned on
// the current CPF.
bool MUDADIR(const std::string& folder);

// The register list in `order` (1 CPF, 2 name, 3 status); `shortList` shows name, CPF and
// status only; `ruralOnly` only returns with rural activity. The register is left on the chosen
// row; false on Esc.
bool registerList(int order, bool shortList = false, bool ruralOnly = false);
// Nearest-match search of a name (the short list when it is not there exactly); the CPF and
// name of the chosen row are taken.
void BNOME2(std::string& name, std::string& cpf);
// The register's function keys on the current register record.
void MOS_DETAL();
void MOS_PEND();
void IMPCORRIG();
void MOS_DIR();
// F4: the CPF of the terminal's work copy to recover, or nullopt (told to the operator).
std::optional<std::string> DIRETO();

// The status description of `code` (STATUS table): mode 3 gives 13 characters for the lists
// (blanks when unknown); modes 1 and 2 show it at row 2, column 14 (mode 1 opens the status
// list when unknown); modes 5 and 7 check a typed code (false opens the list).
std::string VE_STAT(int code, int mode);
bool statusCodeValid(int& code);
// Main-menu command 27: 1 the status of each return, 2 the status codes, 3 the protected status.
void statusCommand(int a);

// The folders of this terminal's list (DIRETtt, area 50) in record order, and the selected one.
std::vector<std::string> terminalFolders(std::string* selected = nullptr);

// The open register (area 9), or nullptr.
Table* registerTable();

}  // namespace tx::shell
