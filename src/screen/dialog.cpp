// Dialog windows: creation over a rectangle of cells, hot keys, the wait and closing.
#include "state.h"
#include "tx/screen/menu.h"

namespace tx::screen {

namespace {
State& st() { return display().state(); }
}  // namespace

LDialog::~LDialog() = default;

void LDialog::setKey(int k, std::function<void()> action) {
  keys_.emplace_back(k, std::move(action));
}

bool LDialog::runKey(int k) {
  for (auto it = keys_.rbegin(); it != keys_.rend(); ++it)
    if (it->first == k) {
      if (!it->second) return false;  // unbound again
      auto action = it->second;        // the action may rebind keys
      action();
      return true;
    }
  return false;
}

LDialog* activeDialog() { return st().dialogs.back(); }
LWindowMain& mainWindow() { return st().main; }

LDialog* LDLGSHOW(int top, int left, int bottom, int right, std::string_view title) {
  if (top > bottom || left > right || bottom < 0 || right < 0 || top >= kRows || left >= kCols) {
    AVISOSN("Erro ao criar a janela " + std::to_string(top) + "," + std::to_string(left) + "," +
                std::to_string(bottom) + "," + std::to_string(right),
            8);
    return nullptr;
  }
  Screen& scr = display();
  auto d = std::make_unique<LDialog>();
  d->top = top; d->left = left; d->bottom = bottom; d->right = right;
  d->title = std::string(title);
  d->savedColour_ = st().colors.current;
  d->savedCursor_ = scr.cursor();
  d->sTop = top - 1; d->sLeft = left - 1; d->sBottom = bottom + 1; d->sRight = right + 1;
  d->saved_ = scr.surface().save(d->sTop, d->sLeft, d->sBottom, d->sRight);
  uint8_t attr = attrOf(d->colour);
  scr.surface().fill(top, left, bottom, right, U' ', attr);
  drawFrame(scr.surface(), top - 1, left - 1, bottom + 1, right + 1, attr, d->caption ? title : "");
  d->open_ = true;
  LDialog* p = d.get();
  st().owned.push_back(std::move(d));
  st().dialogs.push_back(p);
  return p;
}

bool LDialog::close() {
  State& s = st();
  if (this == &s.main) return false;  // the last desktop window stays
  if (!open_) { diagnostic("Janela já fechada"); return false; }
  if (s.dialogs.empty() || s.dialogs.back() != this) { diagnostic("Janela não está ativa"); return false; }
  if (activeFields > 0) { diagnostic("Janela com campos de entrada ativos"); return false; }
  Screen& scr = display();
  scr.surface().restore(sTop, sLeft, sBottom, sRight, saved_);
  scr.cursor() = savedCursor_;
  s.colors.current = savedColour_;
  keys_.clear();
  scr.flushTypeAhead();
  open_ = false;
  s.dialogs.pop_back();
  if (s.dialogs.back()->status) s.dialogs.back()->status->draw();
  if (LMenu* m = s.dialogs.back()->menu ? s.dialogs.back()->menu : s.main.menu) m->draw();
  return true;
}

void LDialog::end(std::string value) {
  exitCode = 1;
  endValue = std::move(value);
}

void LDialog::cancel() { exitCode = 2; }

bool LDLGCLOSE() { return activeDialog()->close(); }
void LDLGEND(std::string value) { activeDialog()->end(std::move(value)); }

int LACTIVATE(bool escEnds) {
  LDialog* d = activeDialog();
  State& s = st();
  d->exitCode = 0;
  d->escEnds = escEnds;
  while (d->exitCode == 0) {
    Event e = display().rawKey();
    if (d->runKey(e.key)) continue;
    if (d != &s.main && s.main.runKey(e.key)) continue;
    LMenu* m = d->menu ? d->menu : s.main.menu;
    if (m && m->handle(e)) continue;
    if (e.key == key::Esc && d->escEnds) d->exitCode = 2;
  }
  return d->exitCode;
}

void LMAXSCREEN() {
  State& s = st();
  for (LDialog* d : {static_cast<LDialog*>(&s.main), s.dialogs.back()})
    if (d->status) d->status->draw();
  if (LMenu* m = s.dialogs.back()->menu ? s.dialogs.back()->menu : s.main.menu) m->draw();
  display().driver().invalidate();
  display().present();
}

}  // namespace tx::screen
