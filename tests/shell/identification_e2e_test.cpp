// The identification page in a real terminal (tmux): a new taxpayer registered, the page filled,
// the return left saving; the register read back with dbfread; the page shows it all again.
#include "program_home.h"
#include "shell_fixture.h"
#include "tmux_session.h"
#include "tx/entry/document_numbers.h"

namespace tx::shell::testing {
namespace {

const char* kCpf = "52998224725";

class IdentificationRun : public ProgramHome {};

TEST_F(IdentificationRun, NewTaxpayerIdentifiedSavedAndShownAgain) {
  const std::string receipt = "1234567890" + entry::receiptDigits("1234567890");
  TmuxSession t;
  t.start("e", root, env(), {TX2022_BINARY, "7"});
  ASSERT_TRUE(t.waitFor("e", "Cópia de Segurança")) << t.capture("e");
  t.send("e", {"M-i"});
  ASSERT_TRUE(t.waitFor("e", "F1=Nome F2=CPF")) << t.capture("e");
  t.send("e", {kCpf, "Enter"});
  ASSERT_TRUE(t.waitFor("e", "Inclui?")) << t.capture("e");
  t.send("e", {"S"});
  ASSERT_TRUE(t.waitFor("e", "Nome do Contribuinte:")) << t.capture("e");
  t.send("e", {"BEATRIZ TESTE", "Enter"});
  ASSERT_TRUE(t.waitFor("e", "IDENTIFICAÇÃO DO CONTRIBUINTE")) << t.capture("e");
  // rural N, name kept, birth, voter registration, no spouse, not rectifying, no delivery date,
  // this year's receipt without its check digits, last year's empty, PIX without bank, branch
  // and account, not disabled, in Brazil, same address, CEP, street type, address, number,
  // complement, district, state, city, phone, cell not shown, e-mail, nature and occupation
  // empty, NIT empty
  t.send("e", {"N", "Enter", "Enter", "15031980", "Enter", "Enter", "N", "Enter", "N", "Enter", "Enter",
               "1234567890", "Enter", "Enter", "4", "Enter", "Enter", "Enter", "Enter", "N", "Enter", "S", "Enter",
               "N", "Enter", "N", "Enter", "01310100", "Enter", "Enter", "AV PAULISTA", "Enter", "1000", "Enter",
               "Enter", "BELA VISTA", "Enter", "SP", "Enter", "SAO PAULO", "Enter", "11", "Enter", "32345678",
               "Enter", "Enter", "bia@uol.com.br", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter"});
  // past the last field the loop goes on to the next screen; Alt+T leaves saving
  ASSERT_TRUE(t.waitFor("e", "Fonte pagadora")) << t.capture("e");
  t.send("e", {"M-t"});
  ASSERT_TRUE(t.waitFor("e", "F1=Nome F2=CPF")) << t.capture("e");

  nlohmann::json reg;
  for (const auto& r : dbfRecords(prog + "IMP0922.DBF"))
    if (r.value("CPF", "") == kCpf) reg = r;
  ASSERT_FALSE(reg.is_null());
  EXPECT_EQ(reg.value("NOMECONTR", ""), "BEATRIZ TESTE");
  EXPECT_EQ(reg.value("NASCIMENTO", ""), "19800315");
  EXPECT_EQ(reg.value("RECIBOATU", ""), receipt);
  EXPECT_EQ(reg.value("TIPOCONTA", ""), "4");
  EXPECT_EQ(reg.value("EBRASIL", ""), "S");
  EXPECT_EQ(reg.value("EXTERIOR", ""), "N");
  EXPECT_EQ(reg.value("CEP", ""), "01310100");
  EXPECT_EQ(reg.value("ENDERECO", ""), "AV PAULISTA");
  EXPECT_EQ(reg.value("BAIRRO", ""), "BELA VISTA");
  EXPECT_EQ(reg.value("UF", ""), "SP");
  EXPECT_EQ(reg.value("MUNICIPIO", ""), "São Paulo");
  EXPECT_EQ(reg.value("CODMUNI", ""), "7107");
  EXPECT_EQ(reg.value("TELEFO", ""), "32345678");
  EXPECT_EQ(reg.value("EMAIL", ""), "bia@uol.com.br");
  EXPECT_EQ(reg.value("TEMCONJU", ""), "N");

  // opened again, F6 shows the page with what was saved
  t.send("e", {kCpf, "Enter"});
  ASSERT_TRUE(t.waitFor("e", "BEATRIZ TESTE")) << t.capture("e");
  t.send("e", {"F6"});
  ASSERT_TRUE(t.waitFor("e", "IDENTIFICAÇÃO DO CONTRIBUINTE")) << t.capture("e");
  const std::string page = t.capture("e");
  for (const std::string& shown : {std::string("15/03/1980"), "1234567890-" + receipt.substr(10), std::string("AV PAULISTA"),
                                   std::string("bia@uol.com.br"), std::string("São Paulo"), std::string("7107"), std::string("01310-100")})
    EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
  t.send("e", {"Escape"});

  // the site password and access code: masked while typed and shown, stored protected
  t.send("e", {"F11"});
  ASSERT_TRUE(t.waitFor("e", "OUTROS DADOS")) << t.capture("e");
  // status 0 (the shipped status list), then the other fields as they are up to the password
  t.send("e", {"C-y", "0", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "314159", "Enter",
               "271828", "Enter"});
  ASSERT_TRUE(t.waitFor("e", "******")) << t.capture("e");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string typed = t.capture("e");
  EXPECT_EQ(typed.find("314159"), std::string::npos) << typed;
  EXPECT_EQ(typed.find("271828"), std::string::npos) << typed;
  t.send("e", {"Escape"});
  t.send("e", {"M-t"});
  ASSERT_TRUE(t.waitFor("e", "F1=Nome F2=CPF")) << t.capture("e");
  for (const auto& r : dbfRecords(prog + "IMP0922.DBF")) {
    if (r.value("CPF", "") != kCpf) continue;
    for (const char* f : {"SENACESSO", "CODACESSO"}) {
      const std::string stored = r.value(f, "");
      EXPECT_EQ(stored.rfind("~2", 0), 0u) << f << " " << stored;
      EXPECT_EQ(stored.find("314159"), std::string::npos) << stored;
      EXPECT_EQ(stored.find("271828"), std::string::npos) << stored;
    }
  }
}

}  // namespace
}  // namespace tx::shell::testing
