// The payment code list shipped with the program (DESPESA) against the code groups of the tax
// rules.
#include "tx/tax/payment_codes.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "tx/store/code_lists.h"

namespace tx::tax {
namespace {

namespace pc = payment_codes;

std::map<int, std::string> shippedPaymentCodes() {
  CodeListResult r = loadCodeList("DESPESA");
  EXPECT_TRUE(r.ok) << r.message;
  std::map<int, std::string> m;
  for (const auto& row : r.rows) m[int(row.num("CODDES").toInt())] = row.str("DESCDOA");
  return m;
}

TEST(PaymentCodeList, HoldsEveryCodeTheRulesName) {
  const auto list = shippedPaymentCodes();
  for (int code : pc::namedCodes()) {
    if (pc::kWithdrawn.contains(code)) {
      EXPECT_EQ(list.count(code), 0u) << code << " is not valid this year and must not be offered";
    } else {
      EXPECT_EQ(list.count(code), 1u) << "code " << code << " is named by the rules but missing";
    }
  }
}

// Each group of the rules against words its codes' texts must carry (and, for the groups marked
// exclusive, that no code outside the group carries them).
TEST(PaymentCodeList, TextsAgreeWithHowTheRulesTreatEachCode) {
  const std::string medical =
      "Fonoaudiólogos|Médicos|Dentistas|Psicólogos|Fisioterapeutas|Terapeutas|Hospitais|Planos de "
      "saúde";
  struct Case {
    const pc::CodeSet& set;
    std::string words;
    bool exclusive;
  } cases[] = {
      {pc::kEducation, "[Ii]nstrução", true},
      {pc::kAbroad, "exterior", true},
      {pc::kMedical, medical, true},
      {pc::kCpfOnly, "Brasil$|Pensão|Engenheiros|Arrendamento|Doações em (espécie|bens)", false},
      {pc::kCnpjOnly,
       "[Ii]nstrução|Hospitais|Planos de saúde|[Pp]revidência|Fapi|Criança|[Dd]esporto|partidos", false},
      {pc::kAlimonyCourt, "^Pensão alimentícia judicial", true},
      {pc::kAlimonyDeed, "^Pensão alimentícia.* por escritura pública", true},
      {pc::kPension, "[Pp]revidência|Aposentadoria", false},
      {pc::kChildrenFund, "Criança e do Adolescente", true},
      {pc::kElderlyFund, "Idoso", true},
      {pc::kDirectChildrenFund, "feita na declaração", false},
      {pc::kDirectElderlyFund, "feita na declaração", false},
      {pc::kIncentiveDonations, "Criança|[Cc]ultura|[Aa]udiovisual|[Dd]esporto|Idoso", false},
      {pc::kOnePercentDonations, "Pronon|Pronas", true},
      {pc::kRent, "Aluguéis|Arrendamento", false},
      {pc::kGoodsDonations, "^Doações em (espécie|bens)", true},
      {pc::kOutsideCashAnalysis, "fora da análise do caixa", true},
  };
  const auto list = shippedPaymentCodes();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.set.name));
    const std::regex words(c.words);
    for (const auto& [code, text] : list) {
      const bool carries = std::regex_search(text, words);
      if (c.set.contains(code)) {
        EXPECT_TRUE(carries) << code << " \"" << text << "\" lacks " << c.words;
      } else if (c.exclusive) {
        EXPECT_FALSE(carries) << code << " \"" << text
                              << "\" is outside the group but reads like it";
      }
    }
  }
  // The professionals abroad take no document: never in the CPF-only group.
  for (int code : {15, 16, 17, 18, 19, 20}) EXPECT_FALSE(pc::kCpfOnly.contains(code)) << code;
}

// The cash-book accounts that post to the payments page (section 6, line = payment code) name a
// code of the list and ask for the document the rules accept for it.
TEST(PaymentCodeList, CashBookAccountsOfPaymentsAskTheDocumentTheCodeTakes) {
  const auto list = shippedPaymentCodes();
  CodeListResult accounts = loadCodeList("CONTAS");
  ASSERT_TRUE(accounts.ok) << accounts.message;
  int seen = 0;
  for (const auto& a : accounts.rows) {
    if (a.str("CDSTATUS") != "S" || a.num("PAGINA").toInt() != 6) continue;
    ++seen;
    const int code = int(a.num("LINHA").toInt());
    SCOPED_TRACE(a.str("CDCONTA") + " " + a.str("NMDESCRICA"));
    EXPECT_EQ(list.count(code), 1u);
    const std::string cpf = a.str("TEMCPF"), cnpj = a.str("TEMCGC");
    if (pc::kAbroad.contains(code)) {
      EXPECT_EQ(cpf + cnpj, "NN");
    } else if (pc::kCpfOnly.contains(code)) {
      EXPECT_EQ(cpf + cnpj, "SN");
    } else if (pc::kCnpjOnly.contains(code)) {
      EXPECT_EQ(cpf + cnpj, "NS");
    } else {
      EXPECT_EQ(cpf + cnpj, "SS");
    }
  }
  EXPECT_GT(seen, 30);
}

TEST(PaymentCodeList, ExportWritesTheSystemsOwnCodesAsOfficialOnes) {
  const auto list = shippedPaymentCodes();
  auto firstWord = [](const std::string& text) { return text.substr(0, text.find_first_of(" (")); };
  for (int code = pc::kOutsideCashAnalysis.first; code <= pc::kOutsideCashAnalysis.last; ++code) {
    const int official = pc::exportCode(code);
    ASSERT_EQ(list.count(official), 1u) << official;
    EXPECT_FALSE(pc::kOutsideCashAnalysis.contains(official)) << code << " -> " << official;
    // "Advogados - ações trabalhistas (fora da análise do caixa)" is written as 61, "Advogados (...)".
    EXPECT_EQ(firstWord(list.at(code)), firstWord(list.at(official))) << code << " -> " << official;
  }
  EXPECT_EQ(pc::exportCode(89), 99);
  EXPECT_EQ(pc::exportCode(10), 10);
}

}  // namespace
}  // namespace tx::tax
