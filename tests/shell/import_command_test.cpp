// Command 17 in the headless screen: the folder asked, the files found listed for marking, the
// marked one imported (the operator agreeing to create the taxpayer), the totals shown; the
// register read back with dbfread.
#include <fstream>

#include "shell_fixture.h"
#include "tx/store/code_lists.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

// A declaration file of the exercise with only its header, identification and end record.
std::string smallDeclaration(const std::string& cpf, const std::string& name) {
  auto at = [](std::string& line, size_t from, const std::string& text) { line.replace(from - 1, text.size(), text); };
  std::string header(780, ' '), id(520, ' ');
  at(header, 1, "IRPF");
  at(header, 9, "2022");
  at(header, 17, "3604");
  at(header, 21, "0");
  at(header, 22, cpf);
  at(header, 40, name);
  at(id, 1, "16" + cpf + name);
  return header + "\r\n" + id + "\r\nT9" + cpf + "\r\n";
}

class ImportCommandScreen : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string why;
    ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
    openConfig();
    ASSERT_TRUE(SAI_ABRE(50));
    registerDataFolder();
    origin = root + "/IRPF";
    fs::create_directories(origin);
    std::ofstream(origin + "/52998224725-IRPF-A-2022-2021-ORIGI.DEC", std::ios::binary)
        << smallDeclaration("52998224725", "CARLA DIAS");
  }
  std::string origin;
};

TEST_F(ImportCommandScreen, TheMarkedFileIsImportedAndTheTotalsShown) {
  // the folder, Enter; the list: "S", Enter, Esc; "Cria assim mesmo...?": S; the totals: Enter
  drv.type(origin).keys({Event(key::Enter)});
  drv.type("S").keys({Event(key::Enter), Event(key::Esc)});
  drv.type("S").keys({Event(key::Enter)});
  MENUSELECT(17);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Importação buscando dados dos programas da Receita"));
  EXPECT_TRUE(everShown("CARLA DIAS"));
  EXPECT_TRUE(everShown("Cria assim mesmo com um cadastro incompleto?"));
  EXPECT_TRUE(everShown("Importadas   : 1"));
  const nlohmann::json reg = dbfRecords(data + "IMP0922.DBF");
  ASSERT_EQ(reg.size(), 1u) << reg.dump();
  EXPECT_EQ(reg[0]["CPF"], "52998224725");
  EXPECT_EQ(reg[0]["NOMECONTR"], "CARLA DIAS");
}

TEST_F(ImportCommandScreen, NothingMarkedOrNoFilesIsToldAndNothingImported) {
  drv.type(origin).keys({Event(key::Enter), Event(key::Esc), Event(key::Enter)});
  MENUSELECT(17);
  EXPECT_TRUE(everShown("Nenhum contribuinte foi marcado para a conversão."));
  fs::create_directories(root + "/vazia");
  drv.type(root + "/vazia").keys({Event(key::Enter), Event(key::Enter)});
  MENUSELECT(17);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("O local escolhido não contém a informação pedida da Receita"));
  EXPECT_EQ(dbfRecords(data + "IMP0922.DBF").size(), 0u);
}

}  // namespace
}  // namespace tx::shell::testing
