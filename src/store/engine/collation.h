// Private: collation "PT850" of code page 850 text (upper case and sort order).
#pragma once

#include <string>
#include <string_view>

namespace tx::pt850 {

// Upper case of one code page 850 byte (ç -> Ç, ã -> Ã, é -> É ...; other bytes unchanged).
unsigned char upper(unsigned char c);
std::string upper(std::string_view cp850);
// Lower case of one byte.
unsigned char lower(unsigned char c);

// Sort weight of one byte: accented letters weigh as their base letter of the same case
// (Á, À, Â, Ã, Ä -> A; ç -> c), so comparing weights byte by byte orders names as a reader
// expects; ASCII keeps its own order. Used on every character index key.
unsigned char weight(unsigned char c);
// Applies weight() to every byte in place.
void toWeights(std::string& key);

}  // namespace tx::pt850
