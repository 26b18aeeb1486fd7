// The LCDPR file (Livro Caixa Digital do Produtor Rural) of a return: written from the return's
// rural records, and read back into them. Pure functions: no table and no file is touched here.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/return_data.h"

namespace tx::rural {

// An amount as the file holds it: cents, without sign, 19 digits with leading zeros
// (12,34 gives "0000000000000001234").
std::string lcdprCents(Decimal value);
// A text field: transliterated to plain ASCII, trimmed, the field separator "|" made a blank.
std::string lcdprText(std::string_view text);

// What the writer needs besides the return.
struct LcdprSettings {
  int baseYear = 2021;
  int exercise = 2022;
  // The municipality code of a city and state ("" when unknown).
  std::function<std::string(const std::string& city, const std::string& uf)> municipality;
};

// A cash-book entry the file cannot take: dated outside the base year (or not dated).
struct RefusedEntry {
  int record = 0;  // position of the entry among the return's cash-book entries, from 1
  Date date;
  std::string kind;  // "Receita" or "Despesa"
  Decimal value;
  std::string description;
};

struct LcdprFile {
  std::string name;                    // "LCDPR22-12345678909.txt"
  std::string text;                    // the lines, each ending with CR LF
  int lines = 0;
  std::vector<std::string> problems;   // missing data, in the system's words
  std::vector<RefusedEntry> refused;   // entries outside the base year
  bool ok() const { return problems.empty() && refused.empty(); }
};

// GERA_LCDPR: the whole file of the return, built in memory. When anything is missing, or an
// entry is dated outside the base year, `problems`/`refused` say so and the text must not be
// written. The return is never changed (entry dates included).
[[nodiscard]] LcdprFile GERA_LCDPR(const ReturnData& data, const LcdprSettings& settings);

// The contents of an LCDPR file, parsed and checked whole, as records of the return tables.
struct LcdprContent {
  std::string cpf;   // 11 digits, check digits verified
  std::string name;  // as in the file
  int year = 0;      // year of the period's end date
  bool option20 = false;
  // 0030: the taxpayer's address.
  std::string streetType, street, number, complement, district, uf, municipalityCode, cep;
  std::vector<Record> properties;  // IMP16, one per property and third party
  std::vector<Record> accounts;    // IMP21, without the cash account
  std::vector<Record> entries;     // IMP19
  std::array<Decimal, 12> receipts{}, expenses{};
  // 9999: the accountant.
  std::string accountant, accountantDocument, crc, email, phone;
};

struct LcdprParse {
  bool ok = false;
  std::string error;  // "Linha 4: ..." when not ok
  LcdprContent content;
};

// Reads a whole file (CR LF or LF line ends) and checks it before anything is taken from it:
// the order of the records (0000, 0010, 0030, then 0040 ...), each record's field count, dates,
// numbers, the taxpayer's CPF check digits and the line count of 9999. `municipalityName`, when
// given, names a property's municipality by its code.
[[nodiscard]] LcdprParse parseLcdpr(std::string_view text,
                                    const std::function<std::string(const std::string&)>& municipalityName = {});

// Replaces the rural properties, cash-book entries and bank accounts of the return by those of
// the file (the cash account first), fills the address of a register without one, the monthly
// totals and the accountant of the activity record of Brazil (created when missing), the 20 %
// option, TIPO_LANCA 2, TEMRURAL and ATV_BRASIL "S". A return without a register record gets one
// with the new return's values, the CPF and the name. Returns the tables changed.
std::vector<int> applyLcdpr(const LcdprContent& content, ReturnData& data, const Clock& clock);

}  // namespace tx::rural
