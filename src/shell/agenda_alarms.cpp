// Today's agenda alarms: collected at start, shown by the main window's one-second timer and after
// each key of the main loop. Each alarm fires once.
#include <algorithm>
#include <cstdio>

#include "config_record.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"

namespace tx::shell {
namespace {

std::string digitsOf(std::string_view s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

std::string nowHhmm() {
  long sec = clock().secondsOfDay();
  char b[8];
  std::snprintf(b, sizeof b, "%02ld%02ld", (sec / 3600) % 24, (sec / 60) % 60);
  return b;
}

}  // namespace

void collectAlarms() {
  ProgramState& s = programState();
  s.AAGEN.clear();
  int previous = workAreas().selected();
  Table* t = workAreas().table(72);
  if (!t) {
    if (!ABERTURA(72)) return;
    t = workAreas().table(72);
  }
  const Date today = clock().today();
  const std::string now = nowHhmm();
  const std::string me = trimBlanks(s.NOMEAG);
  t->setOrder(0);
  for (t->goTop(); !t->eof(); t->skip()) {
    if (!t->logical("AVISAG") || trimBlanks(t->str("NOMEAG")) != me || t->date("DATAG") != today) continue;
    std::string time = digitsOf(t->str("HORAG"));
    if (time.size() != 4 || time <= now) continue;
    s.AAGEN.push_back({time, trimBlanks(t->str("ANOTAG"))});
  }
  std::stable_sort(s.AAGEN.begin(), s.AAGEN.end(), [](const Alarm& a, const Alarm& b) { return a.time < b.time; });
  workAreas().select(previous);
}

void checkAlarms() {
  ProgramState& s = programState();
  if (s.AAGEN.empty()) return;
  const std::string now = nowHhmm();
  std::vector<Alarm> due;
  auto it = std::stable_partition(s.AAGEN.begin(), s.AAGEN.end(), [&](const Alarm& a) { return a.time > now; });
  due.assign(it, s.AAGEN.end());
  s.AAGEN.erase(it, s.AAGEN.end());
  const std::string shown = now.substr(0, 2) + ":" + now.substr(2, 2);
  for (const Alarm& a : due) screen::AVISOSN("ATENÇÃO - " + shown + " " + a.text, 8);
}

}  // namespace tx::shell
