// The frames of the entry screens and dialogs: reading their data, turning them into window
// text codes, and drawing them.
#include "tx/screen/frames.h"

#include <charconv>
#include <sstream>

#include "tx/screen/colors.h"
#include "tx/screen/windows.h"
#include "tx/store/catalogue.h"

// The frame data file, built into the program (generated from data/frames/frames.txt).
extern const char kTxFrameData[];

namespace tx::screen {

namespace {

bool isBox(char32_t c) { return c >= U'\u2500' && c <= U'\u257F'; }

bool toInt(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

std::u32string withYears(const std::u32string& row, const FrameYears& y) {
  std::u32string out;
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i] == U'@' && i + 1 < row.size()) {
      const std::string* year = row[i + 1] == U'A' ? &y.CANOATUAL
                                : row[i + 1] == U'N' ? &y.CANOANTER
                                : row[i + 1] == U'S' ? &y.CANOANTES
                                                     : nullptr;
      if (year) {
        out += toU32(*year);
        ++i;
        continue;
      }
    }
    out += row[i];
  }
  return out;
}

std::string twoDigits(int n) {
  n = ((n % 100) + 100) % 100;
  return std::string{char('0' + n / 10), char('0' + n % 10)};
}

}  // namespace

FrameYears FrameYears::of(std::string_view CANOATUAL) {
  FrameYears y;
  int year = 0;
  if (!toInt(CANOATUAL, year)) return y;
  y.CANOATUAL = twoDigits(year);
  y.CANOANTER = twoDigits(year - 1);
  y.CANOANTES = twoDigits(year - 2);
  return y;
}

std::vector<FrameDef> parseFrames(std::string_view text, std::string* error) {
  std::vector<FrameDef> out;
  auto fail = [&](int line, const std::string& why) {
    if (error) *error = "linha " + std::to_string(line) + ": " + why;
    out.clear();
    return out;
  };
  std::istringstream in{std::string(text)};
  std::string line;
  int n = 0;
  FrameDef* cur = nullptr;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '=') {
      if (cur && int(cur->rows.size()) != cur->height)
        return fail(n, "a moldura " + cur->name + " tem " + std::to_string(cur->rows.size()) + " linhas, e não " +
                           std::to_string(cur->height));
      auto w = words(std::string_view(line).substr(1));
      FrameDef f;
      if (w.size() != 6 || !toInt(w[1], f.window) || !toInt(w[2], f.top) || !toInt(w[3], f.left) ||
          !toInt(w[4], f.height) || !toInt(w[5], f.width) || f.height < 1 || f.width < 1)
        return fail(n, "cabeçalho deve ser \"= nome janela linha coluna altura largura\"");
      f.name = std::string(w[0]);
      if (f.top < 0 || f.left < 0 || f.top + f.height > kRows || f.left + f.width > kCols)
        return fail(n, "a moldura " + f.name + " não cabe na tela");
      for (const FrameDef& o : out)
        if (o.name == f.name) return fail(n, "moldura " + f.name + " repetida");
      out.push_back(std::move(f));
      cur = &out.back();
      continue;
    }
    if (line[0] != '|') return fail(n, "linha deve começar com \"|\", \"=\" ou \"#\"");
    if (!cur) return fail(n, "linha antes do primeiro cabeçalho");
    std::u32string row = toU32(std::string_view(line).substr(1));
    if (int(withYears(row, {}).size()) > cur->width)
      return fail(n, "linha mais larga que a moldura " + cur->name);
    if (int(cur->rows.size()) >= cur->height) return fail(n, "linhas demais na moldura " + cur->name);
    cur->rows.push_back(std::move(row));
  }
  if (cur && int(cur->rows.size()) != cur->height)
    return fail(n, "a moldura " + cur->name + " tem " + std::to_string(cur->rows.size()) + " linhas, e não " +
                       std::to_string(cur->height));
  if (error) error->clear();
  return out;
}

const std::vector<FrameDef>& frames() {
  static const std::vector<FrameDef> all = [] {
    std::string error;
    auto v = parseFrames(kTxFrameData, &error);
    // the data are checked by the tests; a fault here leaves the screens without frames
    return v;
  }();
  return all;
}

const FrameDef* findFrame(std::string_view name) {
  for (const FrameDef& f : frames())
    if (f.name == name) return &f;
  return nullptr;
}

std::vector<std::string> frameRows(const FrameDef& f, const FrameYears& y) {
  std::vector<std::string> out;
  for (const std::u32string& r : f.rows) {
    std::u32string row = withYears(r, y);
    row.resize(size_t(f.width), U' ');
    out.push_back(toUtf8(row));
  }
  return out;
}

std::string frameText(const FrameDef& f, const FrameYears& y) {
  std::u32string all;
  for (const std::string& r : frameRows(f, y)) all += toU32(r);
  std::string out;
  int colour = 0;
  for (size_t i = 0; i < all.size();) {
    const char32_t c = all[i];
    const int want = isBox(c) ? 2 : 1;
    if (want != colour) {
      out += want == 2 ? COR2 : COR1;
      colour = want;
    }
    size_t j = i;
    while (j < all.size() && all[j] == c && j - i < 255) ++j;
    if (j - i >= 4) {
      out += REP(int(j - i));
      out += toUtf8(c);
    } else {
      for (size_t k = i; k < j; ++k) out += toUtf8(c);
    }
    i = j;
  }
  return out;
}

int showFrame(std::string_view name) {
  const FrameDef* f = findFrame(name);
  if (!f) return 0;
  const ColorSettings& c = colors();
  REDEFJAN(f->window, c.COR_TEL1, c.COR_TEL2, c.COR_TEL3, f->top, f->left, f->top + f->height - 1,
           f->left + f->width - 1, 0);
  ABREJAN(f->window);
  ESCRJAN(f->window, frameText(*f, FrameYears::of(storeContext().CANOATUAL)));
  return f->window;
}

std::string MTELAName(int screen, int page) {
  if (screen < 1 || screen > 5 || page / 10 != screen) return "";
  return "pagina" + std::to_string(page);
}

std::string MOSTELName(int screen, int variant) {
  if (screen < 6 || screen > 23) return "";
  if (screen == 7) return variant == 2 ? "tela7c" : "tela7s";
  if (screen == 19) return variant == 2 ? "tela19b" : "tela19";
  return "tela" + std::to_string(screen);
}

int MTELA(int screen, int page) { return showFrame(MTELAName(screen, page)); }
int MOSTEL(int screen, int variant) { return showFrame(MOSTELName(screen, variant)); }

}  // namespace tx::screen
