// The status bar on the row below the grid: parts with fixed or computed texts.
#include "state.h"

namespace tx::screen {

namespace {
std::string partText(const LSBPart& p) { return p.action ? p.action() : p.text; }
int partWidth(const LSBPart& p) { return p.width > 0 ? p.width : int(toU32(partText(p)).size()); }
}  // namespace

bool LStatusBar::hasTimer() const {
  for (const auto& p : parts)
    if (p.action) return true;
  return false;
}

void LStatusBar::draw() {
  Surface& s = display().surface();
  Surface::Bars bars(s);
  uint8_t attr = attrOf(colors().COR_CLI_HE);
  s.fill(kStatusRow, 0, kStatusRow, kCols - 1, U' ', attr);
  shown_.assign(parts.size(), "");
  int col = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string t = partText(parts[i]);
    std::u32string u = toU32(t);
    int w = partWidth(parts[i]);
    for (int k = 0; k < w && col + k < kCols; ++k) s.put(kStatusRow, col + k, k < int(u.size()) ? u[size_t(k)] : U' ', attr);
    shown_[i] = t;
    col += w;
    if (i + 1 < parts.size() && col < kCols) s.put(kStatusRow, col++, U'│', attr);
  }
}

void LStatusBar::setText(int part, std::string_view text) {
  if (part < 1 || size_t(part) > parts.size()) return;
  parts[size_t(part - 1)].text = std::string(text);
  draw();
}

void LStatusBar::tick() {
  bool changed = shown_.size() != parts.size();
  for (size_t i = 0; !changed && i < parts.size(); ++i) changed = partText(parts[i]) != shown_[i];
  if (changed) draw();
}

LStatusBar& LSBDRAW(const std::vector<LSBPart>& parts) {
  LDialog* d = activeDialog();
  d->status = std::make_unique<LStatusBar>();
  d->status->parts = parts;
  d->status->draw();
  return *d->status;
}

LStatusBar* statusBar() {
  LDialog* d = activeDialog();
  if (d->status) return d->status.get();
  return display().state().main.status.get();
}

}  // namespace tx::screen
