// The progressive tax of capital gains: bands, earlier partial gains, flat rates before 2017.
#include <gtest/gtest.h>

#include "gains_fixture.h"
#include "tx/gains/brackets.h"

namespace tx::gains::test {
namespace {

TEST(Bands, TaxOfTheGainAfterEarlierPartialGains) {
  const Date sale = day(15, 6, 2021);
  struct Case {
    const char *gain, *earlier, *tax, *rate;
  } cases[] = {
      {"5000000.00", "0", "750000.00", "15"},            // the whole first band
      {"5000100.00", "0", "750017.50", "15.000050"},     // 100 above it at 17.5 %
      {"3000000.00", "4000000.00", "500000.00", "16.666667"},  // A + G crosses 5 million
      // A + G crosses 5 and 10 million: 1M at 15 %, 5M at 17.5 %, 1M at 20 %.
      {"7000000.00", "4000000.00", "1225000.00", "17.5"},
      {"1000000.00", "31000000.00", "225000.00", "22.5"},  // all in the last band
      {"0", "0", "0", "0"},
  };
  for (const Case& c : cases) {
    BandTax t = VALIMP(D(c.gain), D(c.earlier), sale);
    EXPECT_EQ(t.tax, D(c.tax)) << c.gain << " after " << c.earlier;
    EXPECT_EQ(t.rate, D(c.rate)) << c.gain << " after " << c.earlier;
  }
}

TEST(Bands, SplitOfEarlierAndCurrentGainOverTheBands) {
  BandTax t = VALIMP(D("7000000.00"), D("4000000.00"), day(15, 6, 2021));
  EXPECT_EQ(bandText(t),
            "5.000.000,00;4.000.000,00;1.000.000,00 5.000.000,00;0,00;5.000.000,00 "
            "1.000.000,00;0,00;1.000.000,00 0,00;0,00;0,00 11.000.000,00;4.000.000,00;7.000.000,00");
}

TEST(Bands, BeforeTwoThousandSeventeenOneRateForAnySize) {
  BandTax common = VALIMP(D("40000000.00"), D("0"), day(20, 12, 2016));
  EXPECT_EQ(common.tax, D("6000000.00"));
  EXPECT_EQ(common.rate, D("15"));
  EXPECT_FALSE(common.progressive);
  BandTax fund = VALIMP(D("1000.00"), D("0"), day(20, 12, 2016), true);
  EXPECT_EQ(fund.tax, D("200.00"));
  EXPECT_EQ(fund.rate, D("20"));
}

}  // namespace
}  // namespace tx::gains::test
