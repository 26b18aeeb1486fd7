// Limits applied while values are typed: education, reimbursements, FUNPRESP, the exempt
// retirement of a person over 65, accumulated income over 65, direct donations in the return.
#pragma once

#include <string>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/tax/edition.h"
#include "tx/tax/return_data.h"

namespace tx::tax {

// FDOAPAG: the amount paid of a payment row. The payment totals always need a recount.
struct PaymentAmountCheck {
  bool setNonDeductible = false;  // education: I6_5 := the part above the cap
  Decimal nonDeductible;
  std::vector<std::string> warning;  // pension without official social security; FUNPRESP hint
  bool recomputeIncentives = false;  // codes 39 ... 46
};
PaymentAmountCheck FDOAPAG(const Edition& e, int code, Decimal amount, Decimal officialSocialSecurity);

// FCONFNDEDU: the non-deductible part typed in a payment row.
struct NonDeductibleCheck {
  Decimal value;                     // what the field keeps
  bool refused = false;              // error notice: the cursor stays
  std::vector<std::string> message;
};
NonDeductibleCheck FCONFNDEDU(int code, Decimal value, Decimal paid);

// The exempt retirement portion of a person over 65 (LIMIT3). Age is counted by calendar dates
// on 31/12 of the base year.
struct Over65Limit {
  bool eligible = false;
  std::vector<std::string> refusal;  // missing birth date, or under 65
  Decimal limit;                     // yearly limit
  Decimal thirteenthLimit;           // limit of the 13th-salary portion
  std::string note;                  // "Obs. O limite é menor pois o ..." (turned 65 in the year)
};
Over65Limit over65Limit(const Edition& e, Date birth, bool dependant);

struct Over65Input {
  Decimal value;              // typed portion of this row
  Decimal others;             // the person's exempt portions in his other rows
  Date birth;
  bool dependant = false;
  int dependantCode = 0;      // CODIDEPEN of a dependant
  std::string cpf;            // the dependant's CPF
  std::string nature;         // the titular's nature of occupation (CODAT)
  std::string answerNature;   // answer to the question for a titular who is not "61"
  std::string answerExcess;   // answer to the question about the excess
};

struct Over65Check {
  Decimal keep;                         // the exempt value the row keeps
  bool setThirteenth = false;           // the row's 13th exempt portion becomes `thirteenth`
  Decimal thirteenth;
  Decimal newRowTaxable;                // "S" to the excess: a new row with this taxable income
  Decimal newRowThirteenth;             // ... or with this 13th exempt portion
  std::vector<std::string> refusal;     // shown, the value becomes 0
  std::vector<std::string> natureQuestion;
  std::vector<std::string> excessQuestion;
  Over65Limit limit;
};
Over65Check LIMIT3(const Edition& e, const Over65Input& in);

// LIM_13ROISEN: the 13th-salary exempt portion may not exceed 1,903.98.
std::vector<std::string> LIM_13ROISEN(const Edition& e, Decimal value);

// VER_APOSRAA: the over-65 portion of an accumulated-income row taxed in the annual adjustment.
struct RraOver65Check {
  std::string option = "S";          // "N" when the row must change to exclusive taxation
  Decimal exempt;                    // the row's exempt portion afterwards
  Decimal addTaxable;                // added to the row's taxable income ("S" to the question)
  std::vector<std::string> message;
  std::vector<std::string> question;
};
RraOver65Check VER_APOSRAA(const Edition& e, Decimal value, Decimal titularCompanyOver65, const std::string& answer);

// LIMDOA: the amount available for a direct donation in the return to the children's fund
// (fund 1) or the elderly fund (fund 2), given the tax on the base I13_21 and the payments.
Decimal LIMDOA(const Edition& e, int fund, Decimal taxOnBase, const ReturnData& data);
// VELIMD: a direct donation above the available amount is refused.
std::vector<std::string> VELIMD(Decimal value, Decimal available);

}  // namespace tx::tax
