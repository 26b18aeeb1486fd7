// The payment and donation code groups of the tax rules.
#include "tx/tax/payment_codes.h"

#include <algorithm>
#include <array>

namespace tx::tax::payment_codes {

namespace {

constexpr std::array kEducationCodes{1, 2};
constexpr std::array kAbroadCodes{2, 15, 16, 17, 18, 19, 20, 22};
constexpr std::array kCpfOnlyCodes{9, 10, 11, 12, 13, 14, 30, 31, 33, 34, 66, 76, 80, 81, 94};
constexpr std::array kCnpjOnlyCodes{1, 21, 26, 36, 37, 38, 40, 43, 98};
constexpr std::array kAlimonyCourtCodes{30, 31};
constexpr std::array kAlimonyDeedCodes{33, 34};
constexpr std::array kPensionCodes{36, 37, 38};
constexpr std::array kDirectChildrenCodes{39};
constexpr std::array kDirectElderlyCodes{49};
constexpr std::array kOnePercentCodes{45, 46};
constexpr std::array kChildrenFundCodes{39, 40};
constexpr std::array kElderlyFundCodes{44, 49};
constexpr std::array kRentCodes{70, 76};
constexpr std::array kGoodsDonationCodes{80, 81};
constexpr std::array kWithdrawnCodes{50};

}  // namespace

bool CodeSet::contains(int code) const {
  if (last >= first && code >= first && code <= last) return true;
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

const CodeSet kEducation{"instrução", kEducationCodes};
const CodeSet kMedical{"despesas médicas", {}, 8, 26};
const CodeSet kAbroad{"no exterior", kAbroadCodes};
const CodeSet kCpfOnly{"só CPF", kCpfOnlyCodes};
const CodeSet kCnpjOnly{"só CNPJ", kCnpjOnlyCodes};
const CodeSet kAlimonyCourt{"pensão judicial", kAlimonyCourtCodes};
const CodeSet kAlimonyDeed{"pensão por escritura", kAlimonyDeedCodes};
const CodeSet kPension{"previdência complementar", kPensionCodes};
const CodeSet kDirectChildrenFund{"doação direta ao fundo da criança", kDirectChildrenCodes};
const CodeSet kDirectElderlyFund{"doação direta ao fundo do idoso", kDirectElderlyCodes};
const CodeSet kIncentiveDonations{"doações incentivadas", {}, 40, 44};
const CodeSet kOnePercentDonations{"contribuições com limite de 1%", kOnePercentCodes};
const CodeSet kChildrenFund{"fundos da criança", kChildrenFundCodes};
const CodeSet kElderlyFund{"fundos do idoso", kElderlyFundCodes};
const CodeSet kProfessionals{"profissionais", {}, 51, 69};
const CodeSet kRent{"aluguéis e arrendamentos", kRentCodes};
const CodeSet kGoodsDonations{"doações em espécie ou bens", kGoodsDonationCodes};
const CodeSet kOutsideCashAnalysis{"fora da análise do caixa", {}, 91, 97};
const CodeSet kWithdrawn{"códigos sem validade no ano", kWithdrawnCodes};

std::span<const CodeSet* const> allSets() {
  static const CodeSet* const sets[] = {&kEducation,
                                        &kMedical,
                                        &kAbroad,
                                        &kCpfOnly,
                                        &kCnpjOnly,
                                        &kAlimonyCourt,
                                        &kAlimonyDeed,
                                        &kPension,
                                        &kDirectChildrenFund,
                                        &kDirectElderlyFund,
                                        &kIncentiveDonations,
                                        &kOnePercentDonations,
                                        &kChildrenFund,
                                        &kElderlyFund,
                                        &kProfessionals,
                                        &kRent,
                                        &kGoodsDonations,
                                        &kOutsideCashAnalysis,
                                        &kWithdrawn};
  return sets;
}

int exportCode(int code) {
  static constexpr int kRecoded[] = {60, 61, 62, 66, 70, 76, 99};  // of 91 ... 97
  if (kOutsideCashAnalysis.contains(code)) return kRecoded[code - kOutsideCashAnalysis.first];
  if (code == 89) return 99;
  return code;
}

std::vector<int> namedCodes() {
  std::vector<int> out;
  for (const CodeSet* s : allSets()) {
    out.insert(out.end(), s->codes.begin(), s->codes.end());
    if (s->last >= s->first && s != &kMedical && s != &kProfessionals) {
      for (int c = s->first; c <= s->last; ++c) out.push_back(c);
    }
  }
  // Single codes the rules name outside the groups: administrators, brokers, adjustments,
  // electoral donations, others, the export's "other donation" and the official codes 91 ... 97
  // are written as.
  for (int c : {71, 72, 89, 90, 98, 99}) out.push_back(c);
  for (int c = kOutsideCashAnalysis.first; c <= kOutsideCashAnalysis.last; ++c)
    out.push_back(exportCode(c));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace tx::tax::payment_codes
