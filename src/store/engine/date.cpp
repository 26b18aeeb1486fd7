// Calendar arithmetic on dates, their stored and shown forms, and the program's clock.
#include "tx/store/date.h"

#include <ctime>

namespace tx {
namespace {

// Days from civil (Howard Hinnant's algorithm), shifted so that serial 0 stays "empty".
long daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe + 1;  // >= 1 for years >= 0
}

void civilFromDays(long z, int& y, int& m, int& d) {
  z -= 1;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2));
}

bool allDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

int toInt(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::shared_ptr<const Clock>& clockSlot() {
  static std::shared_ptr<const Clock> c = std::make_shared<SystemClock>();
  return c;
}

}  // namespace

bool Date::leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int Date::daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

std::optional<Date> Date::ymd(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return std::nullopt;
  Date r;
  r.serial_ = daysFromCivil(y, m, d);
  return r;
}

std::optional<Date> Date::fromStored(std::string_view t) {
  if (t.find_first_not_of(' ') == std::string_view::npos) return Date();
  if (t.size() != 8 || !allDigits(t)) return std::nullopt;
  return ymd(toInt(t.substr(0, 4)), toInt(t.substr(4, 2)), toInt(t.substr(6, 2)));
}

std::optional<Date> Date::fromShown(std::string_view t) {
  if (t.find_first_not_of(" /") == std::string_view::npos) return Date();
  if (t.size() != 10 && t.size() != 8) return std::nullopt;
  if (t[2] != '/' || t[5] != '/') return std::nullopt;
  auto dd = t.substr(0, 2), mm = t.substr(3, 2), yy = t.substr(6);
  if (!allDigits(dd) || !allDigits(mm) || !allDigits(yy)) return std::nullopt;
  int y = toInt(yy);
  if (yy.size() == 2) y += 1900;
  return ymd(y, toInt(mm), toInt(dd));
}

int Date::year() const {
  int y, m, d;
  civilFromDays(serial_, y, m, d);
  return empty() ? 0 : y;
}
int Date::month() const {
  int y, m, d;
  civilFromDays(serial_, y, m, d);
  return empty() ? 0 : m;
}
int Date::day() const {
  int y, m, d;
  civilFromDays(serial_, y, m, d);
  return empty() ? 0 : d;
}

int Date::weekday() const {
  // serial 1 is 0000-03-01, a Wednesday (3).
  long w = (serial_ - 1 + 3) % 7;
  return int(w < 0 ? w + 7 : w);
}

std::string Date::stored() const {
  if (empty()) return std::string(8, ' ');
  int y, m, d;
  civilFromDays(serial_, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

std::string Date::shown() const {
  if (empty()) return "  /  /    ";
  int y, m, d;
  civilFromDays(serial_, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
  return buf;
}

Date Date::addDays(long days) const {
  if (empty()) return *this;
  Date r;
  r.serial_ = serial_ + days;
  return r;
}

Date Date::addMonths(int months) const {
  if (empty()) return *this;
  int y, m, d;
  civilFromDays(serial_, y, m, d);
  int total = y * 12 + (m - 1) + months;
  int ny = total / 12, nm = total % 12 + 1;
  int nd = std::min(d, daysInMonth(ny, nm));
  return *ymd(ny, nm, nd);
}

int Date::ageOn(const Date& on) const {
  if (empty() || on.empty()) return 0;
  int age = on.year() - year();
  if (on.month() < month() || (on.month() == month() && on.day() < day())) --age;
  return age;
}

Date SystemClock::today() const {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return *Date::ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

long SystemClock::secondsOfDay() const {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec;
}

const Clock& clock() { return *clockSlot(); }
void setClock(std::shared_ptr<const Clock> c) { clockSlot() = std::move(c); }

}  // namespace tx
