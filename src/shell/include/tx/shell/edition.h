// The edition's fixed values: year texts and numbers, deadlines, version.
#pragma once

#include "tx/store/date.h"
#include "tx/tax/exercise.h"

namespace tx::shell {

// The years around the exercise, as two-digit texts and as numbers.
inline constexpr const char* CANOFUTUR = tax::YearDigits<1>::text;
inline constexpr const char* CANOATUAL = tax::YearDigits<0>::text;
inline constexpr const char* CANOANTER = tax::YearDigits<-1>::text;
inline constexpr const char* CANOANTES = tax::YearDigits<-2>::text;
inline constexpr int NANOFUTUR = tax::kExercise + 1;
inline constexpr int NANOATUAL = tax::kExercise;
inline constexpr int NANOANTER = tax::kExercise - 1;
inline constexpr int NANOANTES = tax::kExercise - 2;
inline constexpr const char* VERSAO = "Zev3 ";
inline constexpr const char* CULTIMAVER = "26/09/22";

// Filing deadline and last day to choose the automatic debit of a single quota.
Date DDIAENTRA();
Date DDIADEBA();

// "TX2022": how the program names itself in messages.
inline constexpr const char* PROGRAM_NAME = "TX2022";

}  // namespace tx::shell
