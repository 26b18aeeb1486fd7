// The edition's fixed values: year texts and numbers, deadlines, version.
#pragma once

#include "tx/store/date.h"

namespace tx::shell {

inline constexpr const char* CANOFUTUR = "23";
inline constexpr const char* CANOATUAL = "22";
inline constexpr const char* CANOANTER = "21";
inline constexpr const char* CANOANTES = "20";
inline constexpr int NANOFUTUR = 2023;
inline constexpr int NANOATUAL = 2022;
inline constexpr int NANOANTER = 2021;
inline constexpr int NANOANTES = 2020;
inline constexpr const char* VERSAO = "Zev3 ";
inline constexpr const char* CULTIMAVER = "26/09/22";

// Filing deadline and last day to choose the automatic debit of a single quota.
Date DDIAENTRA();
Date DDIADEBA();

// "TX2022": how the program names itself in messages.
inline constexpr const char* PROGRAM_NAME = "TX2022";

}  // namespace tx::shell
