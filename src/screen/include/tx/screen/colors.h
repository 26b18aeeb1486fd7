// Colour strings and attribute bytes, the terminal's colour settings and the colour dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tx {
class Record;
}

namespace tx::screen {

// Colour string of an attribute: foreground "/" background, each "N" "B" "G" "BG" "R" "BR"
// "GR" "W" with "+" when bright (30 -> "GR+/B", 112 -> "N/W", 79 -> "W+/R").
std::string ACHACOR(int attribute);

// Attribute of a colour string (the first set when several are joined by commas). Names are
// read in any case; "+" after a name makes it bright; "*" (blinking on other screens) makes
// the background bright, as blinking is off here; "RB"/"GB" are read as "BR"/"BG"; "I" is
// inverse (N/W), "U" underline (W/N here), "X" blank (N/N); a missing background is black.
// nullopt for anything else.
std::optional<uint8_t> colorToAttr(std::string_view colorString);
// colorToAttr with a fallback for bad strings (W/N).
uint8_t attrOf(std::string_view colorString);

// The colours of a terminal: the attribute bytes and colour strings of CORES, and the colour
// sets built from them.
struct ColorSettings {
  int COR_TEL1 = 30, COR_TEL2 = 31, COR_TEL3 = 63, COR_MENS = 112, COR_PEGA = 15,
      COR_HELP = 112, COR_FERID = 28, COR_ESCOL = 79, COR_ENCHE = 31;
  std::string COR_AZUL = "B+/W", COR_1_CLI = "GR+/B", COR_2_CLI = "W+/B", COR_INI = "W+/B",
              COR_SAY = "N/W+", COR_GET = "W/N", COR_CLI_HE = "N/W", COR_ESC_CL = "W/R+",
              COR_ENCH_C = "W+/B";
  // Built by rebuildSets().
  std::string CORNORM, CORLIMP, CORSELE, CORMENU;
  std::string INVISIVEL = "W/W,W/W,N/N,N/N,W/W";
  std::string CORATEN = "R/W*";
  std::string current;  // the colour set in use (SETCOLOR)

  ColorSettings() { rebuildSets(); }
  void rebuildSets();  // CORNORM, CORLIMP, CORSELE, CORMENU; makes CORNORM current
};

// The CORES record <-> colour settings (field names as in the table). Reading keeps the
// defaults of fields the record lacks or holds blank.
void colorsFromRecord(const Record& r, ColorSettings& c);
void colorsToRecord(const ColorSettings& c, Record& r);

// Where the colour dialog stores its result: the store wires this to the terminal's CORES
// record (GRAVACOR); until then nothing is stored. Returns false when it could not store.
void setColorStore(std::function<bool(const ColorSettings&)> store);
bool GRAVACOR(const ColorSettings& c);

// The colours in use by the screen now.
ColorSettings& colors();

// The colour dialog for one item (1 text, 2 frames, 3 selected item, 4 data entry,
// 5 messages, 6 help and notices, 7 background).
void MODCOR(int item);

// The redefined palette entries (RGB, 0-255) the terminal backend applies when it can.
struct PaletteEntry {
  int colour;  // 0-15 in attribute numbering
  int r, g, b;
};
const PaletteEntry* palette(int* count);

}  // namespace tx::screen
