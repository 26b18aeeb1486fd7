// Worked examples of every kind of alienation: property before 1988 (Law 7.713), property after
// 2005 (FR2), exemptions, instalments, movables abroad with the origin of funds, shares and
// quotas at moving average cost, foreign currency in cash. Expected values worked by hand (the
// factors with 60-digit arithmetic outside the program).
#include <gtest/gtest.h>

#include "gains_fixture.h"

namespace tx::gains::test {
namespace {

Record& first(ReturnBuilder& b) { return b.data.tables[7].front(); }

TEST(LawReduction, FivePercentPerYearUpTo1988) {
  struct Case { int year; int pct; } cases[] = {{1969, 100}, {1970, 95}, {1980, 45}, {1988, 5}, {1989, 0}};
  for (auto c : cases) EXPECT_EQ(FPER_RED(day(1, 7, c.year), false), c.pct) << c.year;
  EXPECT_EQ(FPER_RED(day(1, 7, 1969), true), 0);  // abroad
}

TEST(Factors, ByTheDateOfSale) {
  // Sold between 14/10/2005 and 30/11/2005: FR1 only; before: FR2 only (six decimals).
  Factors late = CALC_RED(day(10, 1, 2000), day(20, 10, 2005), false);
  EXPECT_EQ(late.fr1, D("0.342128"));
  EXPECT_TRUE(late.fr2.isZero());
  Factors early = CALC_RED(day(10, 1, 2000), day(10, 10, 2005), false);
  EXPECT_TRUE(early.fr1.isZero());
  EXPECT_EQ(early.fr2, D("0.216960"));
  // Bought in 1990, sold in 2021: FR1 from 01/01/1996 to 30/11/2005 (119 months), FR2 from
  // 01/12/2005 to the sale (187 months), eight decimals cut.
  Factors both = CALC_RED(day(5, 5, 1990), day(15, 6, 2021), false);
  EXPECT_EQ(both.fr1, D("0.50927261"));
  EXPECT_EQ(both.fr2, D("0.47970394"));
  Factors none = CALC_RED(day(5, 5, 1990), day(15, 6, 2021), true);
  EXPECT_TRUE(none.fr1.isZero() && none.fr2.isZero());
  Factors after = CALC_RED(day(5, 8, 2021), day(15, 6, 2021), false);
  EXPECT_TRUE(after.afterSale);
  EXPECT_TRUE(after.fr2.isZero());
}

TEST(Property, BoughtBefore1988WithLaw7713AndBothFactors) {
  ReturnBuilder b;
  alienation(b, 1, 1, day(15, 6, 2021), "1000000.00",
             {{"DATA_ADQ", day(10, 5, 1980)}, {"CUS_ATUAL", D("100000.00")}, {"IMPPAGO", D("18957.77")}});
  GainSteps s = recompute(b);
  const Record& a = first(b);
  EXPECT_EQ(s.resultI, D("900000.00"));
  EXPECT_EQ(a.num("REDUCAO"), D("405000.00"));  // 45 % (1980)
  EXPECT_EQ(a.num("FATOR1"), D("252089.93"));
  EXPECT_EQ(a.num("FATOR2"), D("116524.91"));
  EXPECT_EQ(a.num("GAN_TRIV"), D("126385.16"));
  EXPECT_EQ(a.num("VAL_IMPOSV"), D("18957.77"));
  EXPECT_EQ(a.num("PERIMP"), D("15"));
  EXPECT_EQ(a.num("VAL_NAOTRI"), D("773614.84"));  // the three legal reductions
  // Paid at once: the month of sale holds the whole of it.
  EXPECT_EQ(a.num("REC_MES06"), D("1000000.00"));
  EXPECT_EQ(a.num("IMP_DEV06"), D("18957.77"));
  EXPECT_EQ(a.num("VAL_RECOL"), D("1000000.00"));
}

TEST(Property, BoughtAfter2005WithFR2AndReinvestmentCut) {
  ReturnBuilder b;
  alienation(b, 1, 1, day(20, 8, 2021), "500000.00",
             {{"DATA_ADQ", day(10, 3, 2010)}, {"CUS_ATUAL", D("200000.00")}, {"VAL_CORR", D("10000.00")}});
  recompute(b);
  EXPECT_EQ(first(b).num("FR2"), D("0.38254971"));  // 138 months at 0.35 %
  EXPECT_EQ(first(b).num("FATOR2"), D("110939.41"));
  EXPECT_EQ(first(b).num("GAN_TRIV"), D("179060.59"));
  EXPECT_EQ(first(b).num("VAL_IMPOSV"), D("26859.08"));
  EXPECT_EQ(first(b).num("PER_TRI"), D("36.542978"));

  // Half the price applied in another residential property: the reduction is cut, never
  // rounded up (179,060.59 x 50 % = 89,530.295).
  first(b).set("USA_ART31", S("S"));
  first(b).set("PERART31", D("50"));
  GainSteps s = recompute(b);
  EXPECT_EQ(s.reinvestment, D("89530.29"));
  EXPECT_EQ(first(b).num("GAN_TRIV"), D("89530.30"));
  first(b).set("PERART31", D("100"));
  recompute(b);
  EXPECT_TRUE(first(b).num("GAN_TRIV").isZero());
}

TEST(Property, SmallValueAndSinglePropertyLimits) {
  struct Case {
    const char* value;
    const char *small, *unique, *usu;
    bool exempt;
  } cases[] = {
      {"35000.00", "S", "N", "S", true},     // small value up to 35,000.00
      {"35000.01", "S", "N", "S", false},    // forced to "N"
      {"440000.00", "N", "S", "N", true},    // the only property
      {"440000.01", "N", "S", "N", false},   // above: USU_440 becomes "S"
  };
  for (const Case& c : cases) {
    ReturnBuilder b;
    alienation(b, 1, 1, day(15, 6, 2021), c.value,
               {{"DATA_ADQ", day(10, 3, 2019)}, {"CUS_ATUAL", D("20000.00")}, {"PEQ_VALOR", S(c.small)},
                {"UNIC_IMOV", S(c.unique)}, {"USU_440", S(c.usu)}});
    GainSteps s = recompute(b);
    const Record& a = first(b);
    if (c.exempt) {
      EXPECT_TRUE(a.num("GAN_TRIV").isZero()) << c.value;
      EXPECT_EQ(a.num("VAL_NAOTRI"), s.resultI) << c.value;
    } else {
      EXPECT_GT(a.num("GAN_TRIV"), Decimal()) << c.value;
    }
  }
  ReturnBuilder b;
  alienation(b, 1, 1, day(15, 6, 2021), "440000.01",
             {{"CUS_ATUAL", D("20000.00")}, {"UNIC_IMOV", S("S")}, {"USU_440", S("N")}});
  recompute(b);
  EXPECT_EQ(first(b).str("USU_440"), "S");
}

TEST(Property, ExemptionAnswersNeverGrantOnEscape) {
  ReturnBuilder b;
  alienation(b, 1, 1, day(15, 6, 2021), "30000.00", {{"CUS_ATUAL", D("10000.00")}});
  ExemptionAnswers esc;  // every question left with Esc
  settleExemptions(first(b), esc, 1);
  EXPECT_EQ(first(b).str("PEQ_VALOR"), "N");
  EXPECT_EQ(first(b).str("USU_440"), "S");
  ExemptionAnswers no;
  no.sameNatureAbove = false;  // "não é superior": the small value applies
  settleExemptions(first(b), no, 1);
  EXPECT_EQ(first(b).str("PEQ_VALOR"), "S");

  ReturnBuilder c;
  alienation(c, 1, 1, day(15, 6, 2021), "300000.00", {{"CUS_ATUAL", D("100000.00")}});
  ExemptionAnswers only;
  only.onlyProperty = true;  // the other-alienation question left with Esc
  settleExemptions(first(c), only, 1);
  EXPECT_EQ(first(c).str("USU_440"), "S");
  only.otherAlienation5y = false;
  settleExemptions(first(c), only, 1);
  EXPECT_EQ(first(c).str("USU_440"), "N");
  recompute(c);
  EXPECT_TRUE(first(c).num("GAN_TRIV").isZero());
  EXPECT_TRUE(singlePropertyApplies(first(c)));
}

TEST(Property, InstalmentsTaxEachMonthAtTheAverageRate) {
  ReturnBuilder b;
  alienation(b, 1, 1, day(10, 3, 2021), "400000.00",
             {{"DATA_ADQ", day(10, 3, 2019)}, {"CUS_ATUAL", D("300000.00")}, {"VEN_PRAZO", S("Y")}});
  Record& a = first(b);
  a.set("VEN_PRAZO", S("S"));
  a.set("REC_MES03", D("100000.00"));
  a.set("DIA_REC03", D("10"));
  a.set("REC_MES09", D("100000.00"));
  a.set("DIA_REC09", D("12"));
  a.set("IMP_PAG03", D("3615.74"));
  recompute(b);
  // Gain 100,000.00 less FR2 of 25 months (0.08364114): 91,635.89 at 15 %. Each quarter of
  // the price brings a gain of 25,000.00 less its FR2 part 2,091.03.
  EXPECT_EQ(a.num("FR2"), D("0.08364114"));
  EXPECT_EQ(a.num("GAN_TRIV"), D("91635.89"));
  EXPECT_EQ(a.num("VAL_IMPOSV"), D("13745.38"));
  EXPECT_EQ(a.num("VAL_TRI03"), D("22908.97"));
  EXPECT_EQ(a.num("IMP_DEV03"), D("3436.34"));
  EXPECT_EQ(a.num("VAL_RECOL"), D("200000.00"));
  EXPECT_EQ(a.num("VAL_IMPOSP"), D("6872.68"));
  EXPECT_EQ(a.num("IMPPAGO"), D("3615.74"));
  EXPECT_TRUE(a.date("DATA_PAR").empty());  // half still to receive
}

TEST(Movable, AbroadSplitsTheGainByOriginOfFunds) {
  struct Case {
    const char *br, *us, *gcapBr, *gcapUs;
  } cases[] = {
      {"10000.00", "0", "16000.00", "0"},         // national funds only
      {"0", "10000.00", "0", "11000.00"},         // foreign-currency funds only
      {"6000.00", "4000.00", "9600.00", "4400.00"},  // both: 60 % national
  };
  for (const Case& c : cases) {
    ReturnBuilder b;
    alienation(b, 2, 1, day(15, 6, 2021), "0",
               {{"BEMBRASIL", S("N")}, {"AQUI_BR", D(c.br)}, {"AQUI_US", D(c.us)}, {"DOLARAQU", D("5.0000")},
                {"DOLARVEN", D("5.5000")}, {"VALALIUS", D("12000.00")}, {"PEQ_VALOR", S("S")}});
    recompute(b);
    const Record& a = first(b);
    EXPECT_EQ(a.num("GCAP_BR"), D(c.gcapBr)) << c.br << "/" << c.us;
    EXPECT_EQ(a.num("GCAP_US"), D(c.gcapUs)) << c.br << "/" << c.us;
    EXPECT_EQ(a.num("GAN_TRIV"), D(c.gcapBr) + D(c.gcapUs));
    EXPECT_EQ(a.num("CUS_ATUAL"), D("50000.00"));
    EXPECT_EQ(a.str("PEQ_VALOR"), "N");  // 66,000.00 in reais: above the limit
  }
}

TEST(Shares, MovingWeightedAverageCost) {
  ReturnBuilder b;
  alienation(b, 3, 1, Date(), "5000.00", {{"TIPOPART", Decimal(1)}, {"NATUOPER", S("Acoes")}});
  operation(b, 1, 2, "100", "1000.00", day(5, 1, 2021));
  operation(b, 1, 2, "100", "1200.00", day(5, 2, 2021));
  operation(b, 1, 3, "150", "0", day(10, 3, 2021));   // 150 x 11 = 1,650.00
  operation(b, 1, 2, "100", "1400.00", day(5, 4, 2021));  // 50 left at 550.00 + 1,400.00
  operation(b, 1, 3, "100", "0", day(5, 7, 2021));     // 100 x 13 = 1,300.00
  GainSteps s = recompute(b);
  const Record& a = first(b);
  EXPECT_EQ(a.num("CUS_ATUAL"), D("2950.00"));
  EXPECT_EQ(a.date("DATA_ALI"), day(5, 7, 2021));
  EXPECT_EQ(a.num("GAN_TRIV"), D("2050.00"));
  EXPECT_EQ(a.num("VAL_IMPOSV"), D("307.50"));
  EXPECT_TRUE(s.warnings.empty());
  const auto& ops = b.data.tables[8];
  EXPECT_EQ(ops[3].num("CM_PONDER"), D("13"));
  EXPECT_EQ(ops[4].num("SALDO_ACAO"), D("50"));
}

TEST(Shares, OversellWarnsAndSmallValueLimitIsTwentyThousand) {
  ReturnBuilder b;
  alienation(b, 3, 1, Date(), "19000.00", {{"TIPOPART", Decimal(1)}, {"PEQ_VALOR", S("S")}});
  operation(b, 1, 2, "100", "1000.00", day(5, 1, 2021));
  operation(b, 1, 3, "150", "0", day(10, 3, 2021));
  GainSteps s = recompute(b);
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_EQ(s.warnings[0], "Atenção! Venda maior que a quantidade de Ações existentes.");
  EXPECT_EQ(first(b).num("CUS_ATUAL"), D("1500.00"));
  EXPECT_TRUE(first(b).num("GAN_TRIV").isZero());  // within 20,000.00: exempt
  EXPECT_EQ(first(b).num("VAL_NAOTRI"), D("17500.00"));
  first(b).set("VAL_ALI", D("20000.01"));
  recompute(b);
  EXPECT_EQ(first(b).str("PEQ_VALOR"), "N");
  EXPECT_EQ(first(b).num("GAN_TRIV"), D("18500.01"));
}

TEST(Currency, ExemptWhileTheYearsSalesAreWithinFiveThousandDollars) {
  // 1,000 dollars bought for 5,000.00; 800 sold for 4,400.00 at 5.50: exempt.
  ReturnBuilder b;
  alienation(b, 5, 1, Date(), "4400.00", {{"ESPC_BEM", S("Dolar (Estados Unidos)")}, {"DOLARVEN", D("5.5000")}});
  operation(b, 1, 2, "1000", "5000.00", day(5, 1, 2021));
  operation(b, 1, 3, "800", "0", day(10, 5, 2021));
  recompute(b);
  EXPECT_TRUE(first(b).num("GAN_TRIV").isZero());
  EXPECT_EQ(first(b).num("VAL_NAOTRI"), D("400.00"));
  EXPECT_EQ(SOMA_NTRIB(b.data).I3_04EXTRC, D("400.00"));

  // A second sale of the same currency brings the year to US$ 5,800: both are taxed.
  alienation(b, 5, 2, Date(), "5500.00", {{"ESPC_BEM", S("Dolar (Estados Unidos)")}, {"VALALIUS", D("5000.00")}});
  operation(b, 2, 2, "5000", "25000.00", day(5, 6, 2021));
  operation(b, 2, 3, "1000", "0", day(10, 7, 2021));
  recompute(b);
  EXPECT_EQ(first(b).num("GAN_TRIV"), D("400.00"));
  EXPECT_EQ(first(b).num("VAL_IMPOSV"), D("60.00"));
  GainTotals t = SOMA_NTRIB(b.data);
  EXPECT_EQ(t.I4_12, D("900.00"));  // 400.00 + (5,500.00 - 5,000.00)
  EXPECT_TRUE(t.I3_04EXTRC.isZero());
}

}  // namespace
}  // namespace tx::gains::test
