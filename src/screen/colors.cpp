// Colour strings <-> attribute bytes, the colour sets and the CORES record conversion.
#include "tx/screen/colors.h"

#include <cctype>

#include "state.h"
#include "tx/store/record.h"
#include "tx/store/text.h"

namespace tx::screen {

namespace {
const char* kNames[8] = {"N", "B", "G", "BG", "R", "BR", "GR", "W"};

std::optional<int> colourOf(std::string s, bool& bright, bool& star) {
  std::string n;
  for (char c : s) {
    if (c == '+') bright = true;
    else if (c == '*') star = true;
    else if (c != ' ') n += c;
  }
  upperAsciiInPlace(n);
  if (n == "RB") n = "BR";
  if (n == "GB") n = "BG";
  if (n == "RG") n = "GR";
  if (n == "Y") { n = "GR"; bright = true; }
  if (n.empty()) return 0;
  for (int i = 0; i < 8; ++i)
    if (n == kNames[i]) return i;
  return std::nullopt;
}
}  // namespace

std::string ACHACOR(int attribute) {
  int a = attribute & 0xFF;
  int fg = a & 15, bg = a >> 4;
  return std::string(kNames[fg & 7]) + (fg >= 8 ? "+" : "") + "/" + kNames[bg & 7] + (bg >= 8 ? "+" : "");
}

std::optional<uint8_t> colorToAttr(std::string_view colorString) {
  std::string s(colorString.substr(0, colorString.find(',')));
  // Trim blanks and quotes.
  while (!s.empty() && (s.back() == ' ' || s.back() == '"')) s.pop_back();
  while (!s.empty() && (s.front() == ' ' || s.front() == '"')) s.erase(0, 1);
  std::string up = upperAscii(s);
  if (up.empty()) return uint8_t(7);
  if (up == "I") return uint8_t(0x70);
  if (up == "U") return uint8_t(0x07);
  if (up == "X") return uint8_t(0x00);
  auto slash = s.find('/');
  std::string f = s.substr(0, slash), b = slash == std::string::npos ? "" : s.substr(slash + 1);
  bool fb = false, fs = false, bb = false, bs = false;
  auto fg = colourOf(f, fb, fs);
  auto bg = colourOf(b, bb, bs);
  if (!fg || !bg) return std::nullopt;
  int fgv = *fg + (fb ? 8 : 0);
  int bgv = *bg + ((bb || bs || fs) ? 8 : 0);
  return uint8_t(bgv << 4 | fgv);
}

uint8_t attrOf(std::string_view colorString) {
  auto a = colorToAttr(colorString);
  return a ? *a : uint8_t(7);
}

void ColorSettings::rebuildSets() {
  CORNORM = COR_SAY + "," + COR_GET + ",N/N,N/N," + COR_SAY;
  CORLIMP = COR_1_CLI + "," + COR_GET + ",N/N,N/N," + COR_SAY;
  CORSELE = COR_CLI_HE + "," + COR_GET + ",N/N,N/N," + COR_SAY;
  CORMENU = COR_1_CLI + "," + COR_ESC_CL + "," + COR_ENCH_C + "," + COR_ENCH_C + "," + COR_2_CLI + "," + COR_2_CLI;
  current = CORNORM;
}

namespace {
struct NumField { const char* name; int ColorSettings::*p; };
struct StrField { const char* name; std::string ColorSettings::*p; };
const NumField kNums[] = {{"COR_TEL1", &ColorSettings::COR_TEL1},  {"COR_TEL2", &ColorSettings::COR_TEL2},
                          {"COR_TEL3", &ColorSettings::COR_TEL3},  {"COR_MENS", &ColorSettings::COR_MENS},
                          {"COR_PEGA", &ColorSettings::COR_PEGA},  {"COR_HELP", &ColorSettings::COR_HELP},
                          {"COR_FERID", &ColorSettings::COR_FERID}, {"COR_ESCOL", &ColorSettings::COR_ESCOL},
                          {"COR_ENCHE", &ColorSettings::COR_ENCHE}};
const StrField kStrs[] = {{"COR_1_CLI", &ColorSettings::COR_1_CLI}, {"COR_2_CLI", &ColorSettings::COR_2_CLI},
                          {"COR_INI", &ColorSettings::COR_INI},     {"COR_SAY", &ColorSettings::COR_SAY},
                          {"COR_GET", &ColorSettings::COR_GET},     {"COR_CLI_HE", &ColorSettings::COR_CLI_HE},
                          {"COR_ESC_CL", &ColorSettings::COR_ESC_CL}, {"COR_ENCH_C", &ColorSettings::COR_ENCH_C}};
}  // namespace

void colorsFromRecord(const Record& r, ColorSettings& c) {
  if (!r.layout()) return;
  for (const auto& f : kNums) {
    if (r.layout()->find(f.name) < 0) continue;
    long long v = r.num(f.name).toInt();
    if (v > 0 && v < 256) c.*(f.p) = int(v);
  }
  for (const auto& f : kStrs) {
    if (r.layout()->find(f.name) < 0) continue;
    std::string v = r.str(f.name);
    if (!v.empty() && colorToAttr(v)) c.*(f.p) = v;
  }
  c.rebuildSets();
}

void colorsToRecord(const ColorSettings& c, Record& r) {
  for (const auto& f : kNums) r.set(f.name, Decimal(c.*(f.p)));
  for (const auto& f : kStrs) r.set(f.name, c.*(f.p));
}

namespace {
std::function<bool(const ColorSettings&)>& storeSlot() {
  static std::function<bool(const ColorSettings&)> f;
  return f;
}
}  // namespace

void setColorStore(std::function<bool(const ColorSettings&)> store) { storeSlot() = std::move(store); }
bool GRAVACOR(const ColorSettings& c) { return storeSlot() ? storeSlot()(c) : true; }

ColorSettings& colors() { return display().state().colors; }

const PaletteEntry* palette(int* count) {
  static const PaletteEntry p[] = {{4, 255, 0, 0}, {12, 255, 0, 0}, {7, 239, 235, 222}, {1, 57, 109, 165}, {9, 57, 109, 165}};
  *count = 5;
  return p;
}

}  // namespace tx::screen
