// Formats money the Brazilian way for the texts the computation returns.
#include "money_text.h"

namespace tx::tax {

std::string moneyBr(Decimal v, int width) {
  std::string plain = v.round(2).abs().toString(2);  // "1234.56"
  auto dot = plain.find('.');
  std::string whole = plain.substr(0, dot), cents = plain.substr(dot + 1);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  std::string out = (v.round(2).isNegative() ? "-" : "") + grouped + "," + cents;
  if (width > 0 && static_cast<int>(out.size()) < width) out = std::string(width - out.size(), ' ') + out;
  return out;
}

}  // namespace tx::tax
