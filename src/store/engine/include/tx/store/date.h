// Calendar dates as tables hold them (8 characters, yyyymmdd) and as screens show them.
#pragma once

#include <chrono>
#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tx {

// A calendar date, or the empty date (all blanks in a table). Ordered; the empty date sorts
// first, as a blank DTOS() key does.
class Date {
 public:
  constexpr Date() = default;  // empty
  static std::optional<Date> ymd(int year, int month, int day);  // nullopt when invalid

  // "yyyymmdd" as stored (8 blanks or an empty text give the empty date).
  static std::optional<Date> fromStored(std::string_view text);
  // "dd/mm/yyyy", or "dd/mm/yy" with two-digit years in 1900-1999 (epoch 1900).
  static std::optional<Date> fromShown(std::string_view text);

  bool empty() const { return serial_ == 0; }
  int year() const;
  int month() const;
  int day() const;
  // 0 Sunday ... 6 Saturday.
  int weekday() const;
  static bool leapYear(int year);
  static int daysInMonth(int year, int month);

  std::string stored() const;  // "yyyymmdd" or 8 blanks (DTOS)
  std::string shown() const;   // "dd/mm/yyyy" or "  /  /    " (DTOC)

  Date addDays(long days) const;
  // Adds months keeping the day, clipped to the month's last day.
  Date addMonths(int months) const;
  // Whole days from `other` to this date.
  long operator-(const Date& other) const { return serial_ - other.serial_; }

  // Age in whole years on `on`, by calendar dates (the birthday itself counts).
  int ageOn(const Date& on) const;

  auto operator<=>(const Date&) const = default;
  bool operator==(const Date&) const = default;

 private:
  long serial_ = 0;  // days since 0000-03-01 + 1; 0 = empty
};

// Source of "today" and "now", injectable so tests can fix the date.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date today() const = 0;
  // Seconds since midnight, local time.
  virtual long secondsOfDay() const = 0;
};

class SystemClock : public Clock {
 public:
  Date today() const override;
  long secondsOfDay() const override;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(Date today, long seconds = 12 * 3600) : today_(today), seconds_(seconds) {}
  Date today() const override { return today_; }
  long secondsOfDay() const override { return seconds_; }
  void set(Date today, long seconds = 12 * 3600) { today_ = today; seconds_ = seconds; }

 private:
  Date today_;
  long seconds_;
};

// The clock the program uses; tests replace it.
const Clock& clock();
void setClock(std::shared_ptr<const Clock> clock);

}  // namespace tx
