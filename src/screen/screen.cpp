// The screen in charge: presenting the picture, waiting for keys, hot keys, timers and clipboard.
#include "tx/screen/screen.h"

#include "state.h"
#include "tx/screen/menu.h"
#include "tx/store/operator.h"

namespace tx::screen {

Screen::Screen(Driver& d) : driver_(&d), state_(std::make_unique<State>()) {}
Screen::~Screen() = default;

void Screen::present() { driver_->present(surface_, cursor_); }

namespace {
void tickTimers(Screen& s) {
  LDialog* d = s.state().dialogs.empty() ? nullptr : s.state().dialogs.back();
  LDialog* mainw = &s.state().main;
  for (LDialog* w : {d, mainw})
    if (w && w->status && w->status->hasTimer()) w->status->tick();
  for (LDialog* w : {d == mainw ? nullptr : d, mainw}) {
    if (!w || !w->timer || w->timerSeconds <= 0 || ++w->timerTicks < w->timerSeconds) continue;
    w->timerTicks = 0;
    auto timer = w->timer;  // the timer may show boxes that wait for keys (and tick) themselves
    timer();
  }
}
}  // namespace

Event Screen::rawKey() {
  if (!pushed_.empty()) {
    Event e = std::move(pushed_.front());
    pushed_.pop_front();
    state_->vars.ULTTECLA = e.key;
    return e;
  }
  for (;;) {
    present();
    auto e = driver_->read(1000);
    if (!e || e->key == key::Tick) { tickTimers(*this); continue; }
    if (e->key == key::Resize) { driver_->invalidate(); continue; }
    state_->vars.ULTTECLA = e->key;
    return *e;
  }
}

Event Screen::inkey(bool reportActions) {
  for (;;) {
    Event e = rawKey();
    if (state_->hotKeysOff) return e;
    LDialog* d = activeDialog();
    LMenu* m = d && d->menu ? d->menu : state_->main.menu;
    bool served = (d && d->runKey(e.key)) || (d != &state_->main && state_->main.runKey(e.key)) ||
                  (m && m->handle(e));
    if (!served) return e;
    if (reportActions) return Event(key::Action);
  }
}

std::optional<Event> Screen::poll() {
  if (!pushed_.empty()) return rawKey();
  present();
  auto e = driver_->read(0);
  if (e && (e->key == key::Tick || e->key == key::Resize)) return std::nullopt;
  return e;
}

void Screen::sleep(int ms) {
  present();
  while (ms > 0) {
    int slice = ms > 1000 ? 1000 : ms;
    driver_->sleep(slice);
    ms -= slice;
    if (ms > 0) { tickTimers(*this); present(); }
  }
}

void Screen::setClipboard(std::string text) {
  clipboard_ = std::move(text);
  driver_->setSystemClipboard(clipboard_);
}

// ---- headless ------------------------------------------------------------------------

void HeadlessDriver::present(const Surface& s, const Cursor& c) {
  shown = s;
  cursor = c;
}

std::optional<Event> HeadlessDriver::read(int timeoutMs) {
  if (!typeAheadKeys.empty()) {
    Event e = typeAheadKeys.front();
    typeAheadKeys.pop_front();
    return e;
  }
  if (timeoutMs == 0) return std::nullopt;
  shots.push_back(shown);
  shotCursors.push_back(cursor);
  if (!script.empty()) {
    Event e = script.front();
    script.pop_front();
    return e;
  }
  if (source)
    if (auto e = source(shown, cursor)) return e;
  throw ScriptEnded();
}

HeadlessDriver& HeadlessDriver::keys(std::initializer_list<Event> ev) {
  for (const Event& e : ev) script.push_back(e);
  return *this;
}

HeadlessDriver& HeadlessDriver::type(std::string_view utf8) {
  for (char32_t c : toU32(utf8)) script.push_back(Event(int(c)));
  return *this;
}

// ---- ending at once ----------------------------------------------------------------------

namespace {
std::function<void(Abandon)>& abandonHandler() {
  static std::function<void(Abandon)> h;
  return h;
}
}  // namespace

void setAbandonHandler(std::function<void(Abandon)> handler) { abandonHandler() = std::move(handler); }

void abandonProgram(Abandon why) {
  static bool done = false;
  if (done) return;
  done = true;
  if (abandonHandler()) abandonHandler()(why);
}

// ---- the screen in charge ------------------------------------------------------------

namespace {
Screen*& slot() {
  static HeadlessDriver fallbackDriver = [] {
    HeadlessDriver d;
    d.source = [](const Surface&, const Cursor&) -> std::optional<Event> { return Event(key::Esc); };
    return d;
  }();
  static Screen fallback(fallbackDriver);
  static Screen* current = &fallback;
  return current;
}
}  // namespace

Screen& display() { return *slot(); }
void setDisplay(Screen* s) {
  if (s) slot() = s;
}

struct ScreenSession::OperatorBox {
  std::unique_ptr<tx::Operator> op;
  tx::Operator* previous;
};

ScreenSession::ScreenSession(Driver& d) : screen_(std::make_unique<Screen>(d)), previous_(&display()) {
  setDisplay(screen_.get());
  operator_ = std::make_unique<OperatorBox>();
  operator_->previous = &tx::op();
  operator_->op = makeScreenOperator();
  tx::setOperator(operator_->op.get());
}

ScreenSession::~ScreenSession() {
  tx::setOperator(operator_->previous);
  setDisplay(previous_);
}

}  // namespace tx::screen
