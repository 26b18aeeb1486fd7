// The full recomputation of a return takes its capital gains and variable income from the
// capital-gain table: exempt parts, exclusive taxation, taxes paid and the cash analysis.
#include <gtest/gtest.h>

#include "gains_fixture.h"

namespace tx::gains::test {
namespace {

TEST(CalcWithGains, SummaryLinesComeFromTheRecords) {
  ReturnBuilder b;
  b.company("60000.00");
  // Stored totals a return without recomputed gains would carry: replaced.
  b.withTotals({{"I4_02", D("999.00")}, {"I3_20", D("999.00")}});
  // A property sold at once: 100,000.00 gain after FR2, tax paid.
  alienation(b, 1, 1, day(20, 8, 2021), "500000.00",
             {{"DATA_ADQ", day(10, 3, 2010)}, {"CUS_ATUAL", D("200000.00")}, {"VAL_CORR", D("10000.00")},
              {"IMPPAGO", D("26859.08")}});
  // A small-value movable.
  alienation(b, 2, 2, day(5, 2, 2021), "30000.00", {{"CUS_ATUAL", D("20000.00")}, {"PEQ_VALOR", S("S")}});
  // Shares of type 1 with Law 11.033 withholding.
  alienation(b, 3, 3, Date(), "50000.00", {{"TIPOPART", Decimal(1)}, {"LEI_11083", D("2.50")}});
  operation(b, 3, 2, "1000", "40000.00", day(5, 1, 2021));
  operation(b, 3, 3, "1000", "0", day(5, 9, 2021));
  // Variable income: a recovered loss and a gain.
  line(b, '1', 15, {{1, "-1000.00"}});
  line(b, '1', 1, {{3, "3000.00"}});
  line(b, '1', 28, {{4, "300.00"}});
  tax::CalcResult r = b.calc();
  EXPECT_TRUE(r.gains.computed);
  // Shares: gain 10,000.00 taxed 1,500.00, less the 2.50 withheld.
  EXPECT_EQ(r.i4(2), D("179060.59") - D("26859.08") + D("10000.00") - D("2.50"));
  EXPECT_EQ(r.i3(4), D("10000.00") + D("110939.41"));  // small value; FR2 reduction
  EXPECT_EQ(r.gains.I3_04GCPVC, D("10000.00"));
  EXPECT_EQ(r.gains.I3_04REDUC, D("110939.41"));
  EXPECT_EQ(r.i3(20), D("1000.00"));
  EXPECT_EQ(r.i4(3), D("2000.00") - D("300.00"));
  EXPECT_EQ(r.i13(47), D("300.00"));
  EXPECT_EQ(r.i13(46), D("26859.08") + D("2.50"));
  EXPECT_EQ(r.gains.ENTRADGP, D("580000.00"));
  EXPECT_EQ(r.gains.LUCRRVA, D("3000.00"));

  Record totals = b.totals();
  tax::writeTotals(r, totals);
  EXPECT_EQ(totals.num("I3_04GCPVC"), D("10000.00"));
  EXPECT_EQ(totals.num("I4_02"), r.i4(2));
}

TEST(CalcWithGains, ReturnWithoutRecordsKeepsItsStoredLines) {
  ReturnBuilder b;
  b.withTotals({{"I4_02", D("300.00")}, {"I3_04GCPVC", D("50.00")}, {"LUCRRVA", D("10.00")}});
  tax::CalcResult r = b.calc();
  EXPECT_FALSE(r.gains.computed);
  EXPECT_EQ(r.i4(2), D("300.00"));
  EXPECT_EQ(r.i3(4), D("50.00"));
  EXPECT_EQ(r.gains.LUCRRVA, D("10.00"));
}

TEST(CalcWithGains, DeferredTaxIsKeptPerGroup) {
  ReturnBuilder b;
  // Brazil: a movable sold in instalments, half received: half the tax deferred.
  alienation(b, 2, 1, day(10, 3, 2021), "100000.00",
             {{"CUS_ATUAL", D("60000.00")}, {"VEN_PRAZO", S("S")}, {"REC_MES03", D("50000.00")},
              {"DIA_REC03", D("10")}});
  // Abroad: sold at once, nothing deferred.
  alienation(b, 2, 2, day(15, 6, 2021), "0",
             {{"BEMBRASIL", S("N")}, {"AQUI_BR", D("10000.00")}, {"DOLARAQU", D("5.0000")},
              {"DOLARVEN", D("5.5000")}, {"VALALIUS", D("12000.00")}});
  recomputeAlienations(b.data);
  GainTotals t = SOMA_NTRIB(b.data);
  EXPECT_EQ(t.brazil.totalTax, D("6000.00"));
  EXPECT_EQ(t.brazil.taxOfYear, D("3000.00"));
  EXPECT_EQ(t.brazil.deferred, D("3000.00"));
  EXPECT_EQ(t.abroad.totalTax, D("2400.00"));
  EXPECT_TRUE(t.abroad.deferred.isZero());
  EXPECT_EQ(t.VALFUTUR, D("50000.00"));
}

}  // namespace
}  // namespace tx::gains::test
