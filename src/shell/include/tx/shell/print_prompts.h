// The questions a print job asks before it runs: the letter of report type 8 and the months of
// the cash books (report types 4 and 10).
#pragma once

#include <optional>
#include <string>

#include "tx/payments/cash_book.h"

namespace tx::shell {

// PEGA_CARTA: "Nome da Carta:" (F1 lists the letters of the program folder); the letter file's
// path, or nullopt for Esc, an empty name or a letter not found ("Carta não encontrada!").
std::optional<std::string> PEGA_CARTA();

// ESCOLHE_COMO: the months of a cash book ("Selecione": every month, one month, a range of
// months, the last one at most 12), a page per month, the balance carried in and, for the rural
// book (kind 2), its monthly summary. False on Esc.
bool ESCOLHE_COMO(int kind, payments::BookOptions& o);

}  // namespace tx::shell
