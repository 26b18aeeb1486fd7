// Folding text to plain ASCII for files read by other programs (accents and symbols stripped).
#pragma once

#include <string>
#include <string_view>

namespace tx {

// Folds the bytes of a table field (code page 850, or UTF-8 text that was stored there by an
// earlier import) to plain ASCII, by the ordered pair list of the character-folding table.
std::string MATCAR(std::string_view raw);

// Folds text held in memory (UTF-8): the table's bytes are recovered first, then MATCAR.
std::string foldToAscii(std::string_view utf8);

}  // namespace tx
