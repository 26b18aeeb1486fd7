// Document-number checks: the messages and rewrites of each check on its edge cases.
#include <gtest/gtest.h>

#include "tx/entry/document_numbers.h"

namespace tx::entry {
namespace {

using Lines = std::vector<std::string>;

TEST(DocumentNumbers, CpfAcceptsTheRightDigitsAndNamesThemWhenWrong) {
  struct Case {
    const char* text;
    bool required;
    CpfMode mode;
    bool ok;
    Lines message;
  } cases[] = {
      {"11144477735", true, CpfMode::Cpf, true, {}},
      {"11144477736", true, CpfMode::Cpf, false,
       {"ATENÇÃO! CPF 111.444.777-36 está incorreto. ", "O dígito para esse número é:35"}},
      // First sum = 10 (mod 11): first digit 0, and 9 added to the second sum.
      {"10000000108", true, CpfMode::Cpf, true, {}},
      {"10000000100", true, CpfMode::Cpf, false,
       {"ATENÇÃO! CPF 100.000.001-00 está incorreto. ", "O dígito para esse número é:08"}},
      {"11144477", true, CpfMode::Cpf, false, {"ATENÇÃO! CPF está incompleto."}},
      {"11144477", true, CpfMode::ClearsName, false, {}},
      {"           ", false, CpfMode::Cpf, true, {}},
      {"           ", true, CpfMode::Cpf, false, {}},
      {"41142260000101", true, CpfMode::Caepf, true, {}},
      {"41142260000102", true, CpfMode::Caepf, false,
       {"ATENÇÃO! CAEPF 411.422.600.001-02 está incorreto. ", "O dígito para esse número é:01"}},
      {"41142260000", true, CpfMode::Caepf, false, {"ATENÇÃO! CAEPF está incompleto."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DocCheck r = VAL_CPF(c.text, c.required, c.mode);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.message, c.message);
    EXPECT_FALSE(r.clearName);
  }
  DocCheck cleared = VAL_CPF("", true, CpfMode::ClearsName);
  EXPECT_TRUE(cleared.ok);
  EXPECT_TRUE(cleared.clearName);
  EXPECT_EQ(cpfDigits("111444777"), "35");
}

TEST(DocumentNumbers, CnpjNitNirfRenavamAndReceipt) {
  struct Case {
    DocCheck r;
    bool ok;
    Lines message;
    std::string value;
  } cases[] = {
      {VAL_CGC("11222333000181", true), true, {}, "11222333000181"},
      {VAL_CGC("11222333000182", true), false,
       {"ATENÇÃO! CNPJ 11.222.333/0001-82 está incorreto. ", "O dígito para esse número é:81"}, ""},
      {VAL_CGC("1122233300", false), false, {"ATENÇÃO! CNPJ está incompleto."}, ""},
      {VAL_CGC("", true), false, {}, ""},
      {VAL_NIT("12056412547", 2), false, {"ATENÇÃO! NIT está incorreto. "}, ""},
      {VAL_NIT("120.56412.54-5", 2), true, {}, "120.56412.54-5"},
      {VAL_NIT("1205641254", 2), false, {"ATENÇÃO! O NIT está incompleto... "}, ""},
      {VAL_NIT("1205641254", 1), false, {"ATENÇÃO! O NIT do empregado está errado."}, ""},
      {VAL_NIT("12056412547", 1), false,
       {"ATENÇÃO! NIT está incorreto. ", "Se estiver digitado CPF use seta direita", "até a última coluna e digite lá. "},
       ""},
      {VENIRF("12345679"), true, {}, "12345679"},
      {VENIRF("12345670"), false, {"NIRF inválido"}, ""},
      {VENIRF("1234567"), false, {"NIRF inválido"}, ""},
      {VERENAVAM("639884962"), true, {}, "00639884962"},
      {VERENAVAM("639884961"), false, {"Renavam inválido"}, "00639884961"},
      {receiptCheck("1234567890"), true, {}, "123456789091"},
      {receiptCheck("123456789091"), true, {}, "123456789091"},
      {receiptCheck("123456789000"), false, {"Número do recibo inválido"}, ""},
      {receiptCheck(""), true, {}, ""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].r.ok, cases[i].ok);
    EXPECT_EQ(cases[i].r.message, cases[i].message);
    if (!cases[i].value.empty()) {
      EXPECT_EQ(cases[i].r.value, cases[i].value);
    }
  }
}

TEST(DocumentNumbers, ModulusElevenAndFundDigits) {
  EXPECT_EQ(MODULO_11("", '0'), "");
  EXPECT_EQ(MODULO_11("1234567890", '0'), "9");  // weights 11 ... 2: 255 mod 11 = 2
  EXPECT_EQ(MODULO_11("6", '0'), "0");           // raw 10
  EXPECT_EQ(MODULO_11("6", '1'), "1");
  EXPECT_EQ(MODULO_11("0", '1'), "1");           // raw 11
  EXPECT_EQ(DVFUNDO("11.222.333/0001-81"), "89");
  EXPECT_EQ(receiptDigits("1234567890"), "91");
}

TEST(DocumentNumbers, SeparatorsByLengthAndByPaymentCode) {
  struct Case {
    Separated s;
    std::string value;
    Lines message;
  } cases[] = {
      {CONTAPONTO("12345678901"), "123.456.789-01    ", {}},
      {CONTAPONTO("11222333000181"), "11.222.333/0001-81", {}},
      {CONTAPONTO("123.456.789-01"), "123.456.789-01", {}},
      {CONTAPONTO("1234567"), "1234567", {}},
      {CONTAPONTO("A1234567890"), "A1234567890", {"Nesse campo só deve ser digitado números!"}},
      {POEPONTO("12345678901", 1, 1), "           ", {"Só é permitido CNPJ"}},
      {POEPONTO("11222333000181", 1, 1), "11.222.333/0001-81", {}},
      {POEPONTO("11222333000181", 1, 10), "              ", {"Só é permitido CPF"}},
      {POEPONTO("123.456.789-01", 1, 10), "123.456.789-01    ", {}},
      {POEPONTO("12345678901", 1, 50), "123.456.789-01    ", {}},
      {POEPONTO("11.222.333/0001-81", 0), "11.222.333/0001-81", {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].s.value, cases[i].value);
    EXPECT_EQ(cases[i].s.message, cases[i].message);
  }
  EXPECT_EQ(TIRA_PONTO("123.456.789-01 "), "12345678901");
}

TEST(DocumentNumbers, CpfOrCnpjFieldFormatsThenChecks) {
  DocCheck cpf = CPFCGC("12345678909", false);
  EXPECT_TRUE(cpf.ok);
  EXPECT_EQ(cpf.value, "123.456.789-09    ");
  DocCheck wrong = CPFCGC("12345678901", false);
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.message, (Lines{"ATENÇÃO! CPF 123.456.789-01 está incorreto. ", "O dígito para esse número é:09"}));
  DocCheck cnpj = CPFCGC("11222333000181", true);
  EXPECT_TRUE(cnpj.ok);
  EXPECT_EQ(cnpj.value, "11.222.333/0001-81");
  DocCheck odd = CPFCGC("1234567", false);
  EXPECT_FALSE(odd.ok);
  EXPECT_EQ(odd.message.front(), " Digite o CPF/CNPJ com número correto ");
  EXPECT_TRUE(CPFCGC("120.56412.54-5", true).ok);  // a NIT with its separators goes as it is
  EXPECT_FALSE(CPFCGC("", true).ok);
  EXPECT_TRUE(CPFCGC("", false).ok);
}

TEST(DocumentNumbers, BatchKindsGiveTheStoredForm) {
  struct Case {
    const char* kind;
    const char* value;
    bool ok;
    const char* stored;
  } cases[] = {
      {"cpf", "111.444.777-35", true, "11144477735"},   {"cpf", "111.444.777-36", false, ""},
      {"cpf", "1114447773500", false, ""},              {"cpf", "111a44477735", false, ""},
      {"cnpj", "11.222.333/0001-81", true, "11222333000181"}, {"caepf", "411.422.600/001-01", true, "41142260000101"},
      {"nit", "120.56412.54-5", true, "12056412545"},  {"nirf", "1234567-9", true, "12345679"},
      {"renavam", "639884962", true, "00639884962"},   {"recibo", "1234567890", true, "123456789091"},
      {"cpfcnpj", "11222333000181", true, "11.222.333/0001-81"},
      {"cpfcnpj", "12345678909", true, "123.456.789-09    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.value);
    KindCheck k = checkDocument(c.kind, c.value);
    EXPECT_TRUE(k.known);
    EXPECT_EQ(k.check.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(k.stored, c.stored);
    } else {
      EXPECT_FALSE(k.check.message.empty());
    }
  }
  EXPECT_FALSE(checkDocument("rg", "123").known);
}

}  // namespace
}  // namespace tx::entry
