// The exercise this program serves (IRPF 2022, base year 2021) and its calendar: the one place
// the year and the deadlines are typed. Every library may include it (it needs nothing); the
// tax tables and limits of the edition are in tx/tax/edition.h.
#pragma once

namespace tx::tax {

inline constexpr int kExercise = 2022;
inline constexpr int kBaseYear = kExercise - 1;

// Day and month of the exercise's deadlines.
struct DayMonth {
  int day;
  int month;
};
inline constexpr DayMonth kFilingDeadline{31, 5};         // DDIAENTRA: filing, first or single quota
inline constexpr DayMonth kLastSingleQuotaDebit{10, 5};  // DDIADEBA: automatic debit of a single quota
// Due days of quotas 1 ... 8 (VCTO1 ... VCTO8 of DEFINE).
inline constexpr DayMonth kQuotaDue[8] = {{31, 5}, {30, 6}, {29, 7}, {31, 8}, {30, 9}, {31, 10}, {30, 11}, {30, 12}};
// The first due day the settings were written with before the deadline moved to 31/05: settings
// that still hold it are brought to kQuotaDue.
inline constexpr DayMonth kFormerFirstQuotaDue{29, 4};

// The year `kExercise + offset` as two digits ("22" for the exercise, "21" for the base year).
template <int offset>
struct YearDigits {
  static constexpr char text[3] = {char('0' + (kExercise + offset) / 10 % 10), char('0' + (kExercise + offset) % 10),
                                   '\0'};
};

}  // namespace tx::tax
