// The detail lists of the balance screen (Alt+F1 ... Alt+F9) as rows of data.
#pragma once

#include <string>
#include <vector>

#include "tx/tax/calc.h"
#include "tx/tax/exercise.h"

namespace tx::tax {

struct DetailRow {
  std::string DESCRICAO;
  Decimal VALORDOC;
  Decimal PERCRECE;      // VALORDOC as a percentage of the sources (RECEITA)
  Decimal PERCDESP;      // ... of the uses (DESPESA), only for rows that are uses
  bool use = false;
  bool total = false;
};

struct DetailList {
  std::string title;
  std::vector<DetailRow> rows;        // items not zero, then the total row
  bool nothingDeclared = false;       // shown as "Nada declarado" instead
};

// Lists computed from the return's own totals: 1 taxable income, 2 exempt income,
// 3 exclusive taxation, 4 variable income (the year's gain and loss), 6 capital gains (the
// year's totals), 7 wealth variation, 8 taxes paid, 9 expenses. `baseYear` names the years of
// the asset values. List 5 is spouseDetail.
DetailList B_DETAL(int list, const CalcResult& r, bool simplifiedBalance, int baseYear = tax::kBaseYear);

// List 5: the spouse's values kept in the register (IMP09): base, exempt and exclusive income,
// suspended income, tax paid, the spouse's total I9_2 and balance I9_3.
DetailList spouseDetail(const CalcResult& r, const Record& imp09);

// The deductions the cash check (VE_SALDO) counts among the uses: complete model DESPDECLA +
// I13_09 + I13_12 + I13_18; simplified model with SO_SIMPLES other than "N" the discount
// DESPADRAO + DESPSIMP, else DESPDECLA + I13_09 + I13_18.
Decimal cashDeductions(const CalcResult& r, bool complete, const std::string& SO_SIMPLES);
// The contributor's minimum reserve percentage (INDALERTA of the totals record; the edition's
// default when the record has no such field).
Decimal cashAlert(const Record* imp01, const Edition& e);

// The fee the balance screen suggests for the return: size in thousands of bytes x price per
// thousand + minutes spent x price per minute, at least the minimum.
Decimal suggestedFee(long long sizeBytes, long long minutes, Decimal perThousand, Decimal perMinute, Decimal minimum);

}  // namespace tx::tax
