// The payment and donation codes (IMP06 I6_3, table DESPESA) as the tax rules group them: one place
// for the computation, the document checks and the export.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace tx::tax::payment_codes {

// A group of codes the rules treat alike: listed codes plus, when last >= first, the range
// first ... last (both ends included).
struct CodeSet {
  std::string_view name;
  std::span<const int> codes;
  int first = 0;
  int last = -1;
  bool contains(int code) const;
};

// Education (instrução): capped per person.
extern const CodeSet kEducation;  // 1, 2
// Medical pool of the payment totals (net of the reimbursed part).
extern const CodeSet kMedical;  // 8 ... 26
// Paid abroad: no CPF or CNPJ is typed.
extern const CodeSet kAbroad;  // 2, 15 ... 20, 22
// Only a CPF is accepted as the beneficiary's document.
extern const CodeSet kCpfOnly;  // 9 ... 14, 30, 31, 33, 34, 66, 76, 80, 81, 94
// Only a CNPJ is accepted as the beneficiary's document.
extern const CodeSet kCnpjOnly;  // 1, 21, 26, 36, 37, 38, 40, 43, 98
// Alimony by court order (30, 31) and by public deed (33, 34).
extern const CodeSet kAlimonyCourt;
extern const CodeSet kAlimonyDeed;
// Complementary pension (36 and 38 before the cap; 37 the public servants' fund).
extern const CodeSet kPension;  // 36, 37, 38
// Direct donations made in the return: children's fund (39) and elderly fund (49).
extern const CodeSet kDirectChildrenFund;  // 39
extern const CodeSet kDirectElderlyFund;   // 49
// Donations under the overall incentive limit (children's fund 40 ... elderly fund 44).
extern const CodeSet kIncentiveDonations;  // 40 ... 44
// Contributions with their own limit of 1 % of the tax.
extern const CodeSet kOnePercentDonations;  // 45, 46
// Children's and elderly funds among the donations (text of the children's or the elderly fund).
extern const CodeSet kChildrenFund;  // 39, 40
extern const CodeSet kElderlyFund;   // 44, 49
// Professionals' fees outside the deductions (lawyers, engineers...).
extern const CodeSet kProfessionals;  // 51 ... 69
// Rent (70) and rural lease (76).
extern const CodeSet kRent;  // 70, 76
// Donations in cash or goods.
extern const CodeSet kGoodsDonations;  // 80, 81
// Codes of this system left out of the cash analysis, exported as official codes (see exportCode).
extern const CodeSet kOutsideCashAnalysis;  // 91 ... 97
// Codes no longer valid in this edition: a payment with one is dropped by the pendency check.
extern const CodeSet kWithdrawn;  // 50

// Every named group above, for listings and checks of the code list.
std::span<const CodeSet* const> allSets();

// The code a payment is written with in the export (91 ... 97 become 60, 61, 62, 66, 70, 76,
// 99; a donation of code 89 becomes 99); other codes are written as they are.
int exportCode(int code);

// Every code the rules name one by one (ranges count by their named ends only), withdrawn ones
// included: the computation's pools, the document checks, the export's recodings.
std::vector<int> namedCodes();

}  // namespace tx::tax::payment_codes
