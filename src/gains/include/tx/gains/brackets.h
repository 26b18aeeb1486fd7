// The tax of a capital gain by the progressive bands (VALIMP) and its split over the bands.
#pragma once

#include <array>

#include "tx/store/date.h"
#include "tx/store/decimal.h"

namespace tx::gains {

struct BandTax {
  Decimal tax;                    // cut to cents
  Decimal rate;                   // average rate, percent (PERIMP)
  bool progressive = false;       // the bands applied (alienations from 2017 on)
  std::array<Decimal, 4> earlier;  // the earlier partial gains falling into each band
  std::array<Decimal, 4> current;  // the current gain falling into each band
};

// VALIMP: the tax of a taxable gain G when earlier partial alienations of the same good already
// took A of the bands: tax(A + G) - tax(A), whatever bands A + G crosses. Alienations before
// 2017 pay the flat rate (20 % for real-estate fund quotas).
BandTax VALIMP(Decimal G, Decimal A, Date sale, bool realEstateFund = false);

// The tax of a total gain x by the bands, each band's part exact, the total cut to cents.
Decimal bandTax(Decimal x);

// faixasCalculoImposto: per band "total;earlier;current " and then the three grand totals,
// amounts in the document's amount format.
std::string bandText(const BandTax& t);

}  // namespace tx::gains
