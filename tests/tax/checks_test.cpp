// The model switch and the type letters of income from individuals.
#include <gtest/gtest.h>

#include "tx/tax/checks.h"

namespace tx::tax::test {
namespace {

TEST(ModelSwitch, FinalAndDepartureReturnsStayComplete) {
  EXPECT_EQ(MUDA("S", false, false).USAPADRAO, "N");
  EXPECT_EQ(MUDA("N", false, false).USAPADRAO, "S");
  ModelSwitch f = MUDA("N", true, false);
  EXPECT_TRUE(f.refused);
  EXPECT_EQ(f.USAPADRAO, "N");
  EXPECT_EQ(f.message[0], "A declaração final de espólio só pode ser uma completa");
  EXPECT_EQ(MUDA("N", false, true).message[0], "A declaração de saída definitiva só pode ser uma completa");
}

TEST(TypeLetters, PageTypeAndRowType) {
  LetterContext ctx;
  EXPECT_TRUE(CHECK_LETRA("A", 1, ctx).accepted);
  LetterCheck bad = CHECK_LETRA("X", 1, ctx);
  EXPECT_FALSE(bad.accepted);
  EXPECT_EQ(bad.message[0], "O caracter X digitado está errado");
  ctx.mode = 2;
  ctx.nature = "11";
  ctx.occupation = "225";
  LetterCheck liberal = CHECK_LETRA("T", 1, ctx);
  EXPECT_TRUE(liberal.accepted);
  EXPECT_EQ(liberal.message[1], "Com ocupação código 225 como é esse contribuinte.");

  struct Case { const char* letter; const char* payer; const char* beneficiary; bool error; const char* first; size_t lines; } cases[] = {
      {"A", "", "11144477735", true, "Para aluguel não é conveniente ter o CPF do Beneficiário", 1},
      {"O", "98765432100", "", false, "Para outros não é conveniente ter o CPF do pagador", 1},
      {"O", "98765432100", "11144477735", false, "Para outros não é conveniente ter o CPF do pagador", 2},
      {"T", "", "", false, "Para Trabalho Autônomo é necessário ter o CPF do pagador", 1},
      {"T", "98765432100", "", false, "", 0},
      {"", "", "", false, "", 0},
  };
  for (auto& c : cases) {
    LetterContext row;
    row.payerCpf = c.payer;
    row.beneficiaryCpf = c.beneficiary;
    LetterCheck k = CHECK_LETRA(c.letter, 0, row);
    EXPECT_TRUE(k.accepted) << c.letter;
    EXPECT_EQ(k.error, c.error) << c.letter;
    ASSERT_EQ(k.message.size(), c.lines) << c.letter << c.payer;
    if (c.lines > 0) { EXPECT_EQ(k.message[0], c.first); }
  }
  EXPECT_FALSE(CHECK_LETRA("Z", 0, LetterContext{}).accepted);
}

}  // namespace
}  // namespace tx::tax::test
