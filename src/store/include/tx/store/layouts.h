// The one registry of table layouts: creation, upgrade, copy, import and export all read it.
#pragma once

#include <string_view>
#include <vector>

#include "tx/store/record.h"

namespace tx {

// A layout with the catalogue number that creates it (CRIA numbers: 1-21 return tables, 42 and
// up the program-folder tables).
struct NumberedLayout {
  int number;
  Layout layout;
};

// The layout catalogued for `number`; 22-41 give the layout of number - 20. nullptr when the
// number has no layout (nothing is created for it).
const Layout* layoutFor(int number);
// The layout of a table by its name ("IMP02", "CONFIG", "DIRET" for DIRETtt, ...), or nullptr.
const Layout* layoutNamed(std::string_view name);
// Every registered layout.
const std::vector<NumberedLayout>& allLayouts();

// The groups the registry is made of, one source file each.
std::vector<NumberedLayout> settingsLayouts();   // CONFIG, DEFINE, DIRETtt, CORES
std::vector<NumberedLayout> returnLayouts();     // IMP01 ... IMP21
std::vector<NumberedLayout> referenceLayouts();  // the other program-folder tables

// Shorthand used by the layout sources: F("NAME", 'C', 11), F("VAL", 'N', 15, 2).
FieldDef F(const char* name, char type, int width = 0, int decimals = 0);

}  // namespace tx
