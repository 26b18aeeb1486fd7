// Folding table text to plain ASCII: code page 850 bytes, repaired UTF-8 and text in memory.
#include <gtest/gtest.h>

#include "tx/store/char_folding.h"

namespace tx {
namespace {

bool plainAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

TEST(CharFolding, FoldsCodePage850Bytes) {
  // "Ação Ç éÉ" in code page 850: A 87 C6 6F, 80, 82 90
  EXPECT_EQ(MATCAR("A\x87\xC6o \x80 \x82\x90"), "Acao C eE");
  // a byte listed twice takes its first target (0x93 -> o, not u)
  EXPECT_EQ(MATCAR("\x93"), "o");
  EXPECT_EQ(MATCAR("D'Avila & \"Cia\" <x>_#"), "D Avila e  Cia  -x-- ");
}

TEST(CharFolding, FoldsSequencesBeforeSingleBytes) {
  // U+2021 (E2 80 A1) is a c read back through Windows-1252. Folding its bytes one by one
  // first would give "aCi".
  EXPECT_EQ(MATCAR("Conce\xE2\x80\xA1\xC3\x86o"), "Concecao");
  EXPECT_EQ(MATCAR("\xE2\x80\xB9\xC2\x8D"), "i");
}

TEST(CharFolding, ResultIsAlwaysPlainAscii) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_TRUE(plainAscii(MATCAR(all)));
  EXPECT_TRUE(plainAscii(MATCAR("\xF0\x9F\x98\x80 \xE2\x82")));  // emoji and a cut sequence
}

TEST(CharFolding, TextInMemoryFoldsThroughItsTableBytes) {
  EXPECT_EQ(foldToAscii("JOÃO DA CONCEIÇÃO"), "JOAO DA CONCEICAO");
  EXPECT_EQ(foldToAscii("José Antônio Müller"), "Jose Antonio Muller");
}

}  // namespace
}  // namespace tx
