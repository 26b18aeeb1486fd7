// The steps of the full recomputation, sharing one work context (internal to the library).
#pragma once

#include <string>
#include <vector>

#include "tx/tax/calc.h"

namespace tx::tax {

// One person of the dependants' table as the computation sees it.
struct Person {
  int number = 0;  // NRODEPEN (position in record order when it had none)
  int code = 0;    // CODIDEPEN
  std::string cpf;
  Date birth;
};

struct Work {
  ReturnData& data;
  const CalcParams& params;
  const Edition& e;
  CalcResult& r;

  Record* imp01 = nullptr;  // stored totals and return-wide values
  Record* imp09 = nullptr;  // register
  bool complete = false;
  bool final = false;       // final return of an estate
  bool departure = false;   // return of definitive departure
  Date today;
  std::vector<Person> persons;

  // A value of the return-wide records (IMP01 first, then IMP09), blank when absent.
  Decimal num(const char* field) const;
  std::string str(const char* field) const;
  Date date(const char* field) const;
  bool logical(const char* field, bool blank) const;

  Decimal& I13(int n) { return r.I13[n]; }
  Decimal& I3(int n) { return r.I3[n]; }
  Decimal& I4(int n) { return r.I4[n]; }
  void note(Notice what, std::vector<std::string> lines) { r.messages.push_back({what, std::move(lines)}); }

  // The tax of a base for this return (CALC_IMPOS(1, base)): partial year for final and
  // departure returns.
  Decimal tax(Decimal base) const;
};

// Steps, in the order the chain runs them.
void setupTaxMonths(Work& w);        // months of the table; the missing-date notices
void NRODP(Work& w);                 // persons, numbering, N_DEPEN, DESPALIM
void recomputeRraRows(Work& w);      // CALC_RAA on every accumulated-income row
void FI1_T(Work& w);                 // income totals
void FDE_TUDO(Work& w);              // payment pools
void FDE_LEAO(Work& w);              // carnê-leão grids and their totals (CALC_LEAOTOTAL)
void storedLines(Work& w);           // lines other Parts or the tax screen fill
void CALC2(Work& w);                 // rural result
void FI7_T(Work& w);                 // asset totals
void FI8_T(Work& w);                 // debt totals
void FI10_1(Work& w);                // wealth variation
void SOMA_TRIBENAO(Work& w);
void FI13_08(Work& w);
void FI13_11(Work& w);
void FI13_12(Work& w);
void FI13_13(Work& w);
void FI13_19(Work& w);
void FI13_20(Work& w);
void FI13_21(Work& w);
void FI13_22(Work& w);
void FI13_23(Work& w);
void FI13_26(Work& w);
void FI13_32(Work& w);
void FI13_35(Work& w);
void FI13_3526(Work& w);
void quotas(Work& w);                // FQTD_QUOTA, FPARCELA, VEJA_UMA_QUOTA
void VE_SALDO(Work& w);
void effectiveRate(Work& w);

// Incentive deductions of a given tax (FI13_22): the deductible total and, per payment row of
// codes 39 ... 46 and 49, its non-deductible part.
struct IncentiveSplit {
  Decimal deduction;
  std::vector<std::pair<Record*, Decimal>> nonDeductible;
};
IncentiveSplit incentiveSplit(ReturnData& data, const Edition& e, Decimal taxDue);

}  // namespace tx::tax
