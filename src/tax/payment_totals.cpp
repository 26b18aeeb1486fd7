// Persons of the return (NRODP), payment pools (FDE_TUDO) and the education caps (FI13_13).
#include <map>

#include "chain.h"
#include "tx/tax/payment_codes.h"
#include "tx/tax/progressive.h"

namespace tx::tax {

namespace pc = payment_codes;

void NRODP(Work& w) {
  Field number("NRODEPEN"), code("CODIDEPEN"), cpf("CPFDEPEN"), birth("DATADEPEN");
  w.persons.clear();
  w.r.N_DEPEN = w.r.DESPALIM = 0;
  int position = 0;
  for (auto& row : w.data.tables[3]) {
    ++position;
    Person p;
    p.number = int(number.num(row).toInt());
    if (p.number == 0) {  // a person without a number takes its position in record order
      p.number = position;
      number.set(row, Decimal(position));
    }
    p.code = int(code.num(row).toInt());
    p.cpf = std::string(cpf.str(row));
    p.birth = birth.date(row);
    if (p.code < 98) ++w.r.N_DEPEN;
    else if (p.code <= 99) ++w.r.DESPALIM;
    w.persons.push_back(std::move(p));
  }
}

void FDE_TUDO(Work& w) {
  CalcResult& r = w.r;
  for (int n : {13, 14, 15, 16}) w.I13(n) = Decimal();
  r.I13_11T = r.I13_13T = r.I13_14D = r.I13_22C = r.I13_22T = r.I13_22P = Decimal();
  r.NFUNPRESP = r.NADVOGADO = r.NALUGUEL = r.NADMINS = r.NCORRETOR = r.NDOABENS = r.NAJUSTE = r.NPARTIDO =
      r.NOUTROS = r.DESPDECLA = r.DESPSIMP = r.domesticEmployee = Decimal();
  Field code("I6_3"), paid("I6_4"), part("I6_5");
  for (const auto& row : w.data.tables[6]) {
    const long long c = code.num(row).toInt();
    const Decimal amount = paid.num(row), other = part.num(row);
    if (pc::kOutsideCashAnalysis.contains(int(c))) continue;
    Decimal declared = amount;
    if (pc::kEducation.contains(int(c))) {
      r.I13_13T += amount;
    } else if (pc::kMedical.contains(int(c))) {
      w.I13(14) += amount - other;
      if (amount > Decimal()) r.I13_14D += other;
      declared = amount - other;
    } else if (pc::kAlimonyCourt.contains(int(c))) {
      w.I13(15) += amount;
    } else if (pc::kAlimonyDeed.contains(int(c))) {
      w.I13(16) += amount;
    } else if (c == 36 || c == 38) {
      r.I13_11T += amount;
    } else if (c == 37) {
      // FUNPRESP: official social security up to the sponsor's share (never more than was
      // paid); the excess is complementary pension.
      r.NFUNPRESP += min(other, amount);
      if (amount > other) r.I13_11T += amount - other;
    } else if (pc::kDirectChildrenFund.contains(int(c))) {
      r.I13_22C += amount;
    } else if (pc::kIncentiveDonations.contains(int(c))) {
      r.I13_22T += amount;
    } else if (pc::kOnePercentDonations.contains(int(c))) {
      r.I13_22P += amount;
    } else if (pc::kProfessionals.contains(int(c))) {
      r.NADVOGADO += amount;
    } else if (pc::kRent.contains(int(c))) {
      r.NALUGUEL += amount;
    } else if (c == 71) {
      r.NADMINS += amount;
    } else if (c == 72) {
      r.NCORRETOR -= amount;  // a credit
      declared = -amount;
    } else if (pc::kGoodsDonations.contains(int(c))) {
      r.NDOABENS += amount;
    } else if (c == 90) {
      r.NAJUSTE += amount;
    } else if (c == 98) {
      r.NPARTIDO += amount;
    } else if (c == 99) {
      r.NOUTROS += amount;
    } else if (pc::kWithdrawn.contains(int(c))) {
      r.domesticEmployee += amount;
    }
    r.DESPDECLA += declared;
    if ((c >= 51 && c <= 72) || c == 76 || c == 80 || c == 81 || c == 90 || c == 98 || c == 99)
      r.DESPSIMP += c == 72 ? -amount : amount;
  }
}

void FI13_13(Work& w) {
  // One bucket per person: the titular (number 0) and each dependant or alimony recipient.
  std::map<int, Decimal> buckets{{0, Decimal()}};
  for (const auto& p : w.persons)
    if (p.code <= 99) buckets.emplace(p.number, Decimal());
  Field code("I6_3"), paid("I6_4"), number("I6_6");
  for (const auto& row : w.data.tables[6]) {
    long long c = code.num(row).toInt();
    if (!pc::kEducation.contains(int(c))) continue;
    auto it = buckets.find(int(number.num(row).toInt()));
    if (it != buckets.end()) it->second += paid.num(row);  // a number without a bucket is ignored
  }
  Decimal total;
  for (auto& [n, v] : buckets) total += min(v, w.e.educationCap);
  w.I13(13) = total;
}

}  // namespace tx::tax
