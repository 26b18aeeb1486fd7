// Questions, notices, alerts and messages: answers of every box type, titles, captions, geometry.
#include "fixture.h"
#include "tx/store/operator.h"

namespace tx::screen {
namespace {
using testing::ScreenTest;

TEST_F(ScreenTest, EveryBoxTypeAnswersAsDocumented) {
  struct Case {
    int box;
    std::vector<Event> keys;
    std::string answer;
  } cases[] = {
      {0, {key::Enter}, ""},
      {1, {key::Enter}, "N"},
      {8, {key::Esc}, ""},
      {2, {key::Enter}, "S"},
      {2, {key::Right, key::Enter}, "N"},
      {2, {'n'}, "N"},
      {2, {'S'}, "S"},
      {2, {key::Esc}, "N"},
      {3, {key::Right, key::Right, key::Enter}, "I"},
      {3, {'c'}, "I"},
      {3, {key::Esc}, "I"},
      {3, {key::Right, key::Enter}, "N"},
      {4, {key::Enter}, "S"},
      {4, {'f'}, "F"},
      {4, {key::Esc}, "N"},
      {5, {'2'}, "2"},
      {5, {key::Left, key::Enter}, "3"},
      {5, {key::Esc}, "0"},
      {7, {'6'}, "6"},
      {7, {key::Esc}, "0"},
  };
  for (auto& c : cases) {
    for (const Event& e : c.keys) drv.script.push_back(e);
    EXPECT_EQ(AVISOSN("Pergunta", c.box), c.answer) << "box " << c.box << " first key " << key::name(c.keys[0].key);
    EXPECT_TRUE(drv.script.empty());
  }
  drv.keys({key::Right, key::Enter});
  EXPECT_EQ(AVISOSN("Escolha", 6, {"Um", "Dois", "Tres"}), "2");
  drv.keys({key::Esc});
  EXPECT_EQ(AVISOSN("Escolha", 6, {"Um", "Dois", "Tres"}), "0");
}

TEST_F(ScreenTest, BoxShowsTitleTextAndButtonsThenRestoresTheScreen) {
  s().write(12, 0, std::string(80, '.'), 7);
  Surface before = s();
  drv.keys({key::Enter});
  AVISOSN(std::vector<std::string>{"Linha um", "Linha dois"}, 8);
  const Surface& shot = drv.shots.at(0);
  EXPECT_TRUE(shows(shot, " ERRO "));
  EXPECT_TRUE(shows(shot, "Linha um"));
  EXPECT_TRUE(shows(shot, "Linha dois"));
  EXPECT_TRUE(shows(shot, "[    OK    ]"));
  EXPECT_EQ(rowOf(shot, "Linha dois"), rowOf(shot, "Linha um") + 1);
  EXPECT_EQ(s(), before);
  drv.keys({key::Enter});
  AVISOSN("Texto", 2);
  EXPECT_TRUE(shows(drv.shots.at(1), " Aviso "));
  EXPECT_TRUE(shows(drv.shots.at(1), "[   Sim    ] [   Não    ]"));
  drv.keys({key::Enter});
  AVISOSN("Texto", 0, {}, "Meu titulo");
  EXPECT_TRUE(shows(drv.shots.at(2), " Meu titulo "));
}

TEST_F(ScreenTest, ClickOnAButtonAnswers) {
  drv.source = [](const Surface& sf, const Cursor&) -> std::optional<Event> {
    int r = rowOf(sf, "[   Não    ]");
    if (r < 0) return std::nullopt;
    return Event::click(r, colOf(sf, r, "[   Não    ]") + 3);
  };
  EXPECT_EQ(AVISOSN("Clique", 2), "N");
}

TEST_F(ScreenTest, ButtonCaptions) {
  EXPECT_EQ(buttonCaption("Sim"), "   Sim    ");
  EXPECT_EQ(buttonCaption("Não"), "   Não    ");
  EXPECT_EQ(toU32(buttonCaption("Não")).size(), 10u);
  EXPECT_EQ(buttonCaption("Doze letras!"), "Doze letras!");
  EXPECT_EQ(buttonCaption(" Ok "), " Ok ");
  EXPECT_EQ(buttonCaption("123456789"), "123456789 ");
}

TEST_F(ScreenTest, AlertGeometry) {
  std::vector<std::string> twenty, sixteen;
  for (int i = 1; i <= 20; ++i) twenty.push_back("linha " + std::to_string(i));
  for (int i = 1; i <= 16; ++i) sixteen.push_back("linha " + std::to_string(i));
  AlertLayout a = alertLayout(twenty, {"Sim", "Não"}, "T");
  AlertLayout b = alertLayout(sixteen, {"Sim", "Não"}, "T");
  EXPECT_EQ(a.bottom - a.top, b.bottom - b.top);
  EXPECT_EQ(a.bottom - a.top, 16 + 3);
  EXPECT_EQ(a.lines.size(), 20u);
  // Width: button row 2 x (10 + 2) = 24 is the widest; + 3, + the two edge columns.
  EXPECT_EQ(a.right - a.left, 24 + 3 + 1);
  EXPECT_EQ(a.left, (80 - (a.right - a.left + 1)) / 2);
  EXPECT_EQ(a.buttons[0].row, a.bottom - 1);
  EXPECT_EQ(a.buttons[1].col, a.buttons[0].col + 12 + 1);
  // A very long line is capped at the screen width less four.
  AlertLayout w = alertLayout({std::string(200, 'x')}, {"OK"}, "");
  EXPECT_EQ(w.right - w.left, 77);  // left + min(203, 76) + 1
  // The buttons of a narrow box stand in its middle: as many blanks on each side.
  struct Narrow {
    std::vector<std::string> lines, buttons;
    std::string title;
  } narrow[] = {{{"Pronto!"}, {"OK"}, "Aviso"},
                {{"x"}, {"OK"}, ""},
                {{"Continua?"}, {"Sim", "Não", "Cancelar"}, "Aviso"},
                {{"Continua?"}, {"Sim", "Não"}, "ERRO"}};
  for (const Narrow& n : narrow) {
    AlertLayout b = alertLayout(n.lines, n.buttons, n.title);
    int last = b.buttons.back().col + int(toU32(b.captions.back()).size()) + 1;  // the closing "]"
    EXPECT_EQ(b.buttons.front().col - (b.left + 1), (b.right - 1) - last) << n.buttons.size();
  }
  // Many buttons continue two rows lower.
  AlertLayout m = alertLayout({"x"}, {"um", "dois", "tres", "quatro", "cinco", "seis", "sete"}, "");
  EXPECT_EQ(m.buttons.back().row, m.buttons.front().row + 2);
}

TEST_F(ScreenTest, AlertTextBoxHoldsAllLines) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 20; ++i) lines.push_back("linha numero " + std::to_string(i));
  drv.keys({key::End, key::Enter});
  EXPECT_EQ(MSGALERT(lines, {"OK"}, "N/W", "Alerta"), 1);
  EXPECT_TRUE(shows(drv.shots.at(0), "linha numero 16"));
  EXPECT_FALSE(shows(drv.shots.at(0), "linha numero 17"));
  EXPECT_TRUE(shows(drv.shots.at(1), "linha numero 20"));
  // A text (not a list) is split at ";"; Esc gives 0, unless forbidden.
  drv.keys({key::Esc});
  EXPECT_EQ(MSGALERT("um;dois", {"A", "B"}, "N/W", "x"), 0);
  EXPECT_EQ(rowOf(drv.shots.at(2), "dois"), rowOf(drv.shots.at(2), "um") + 1);
  drv.keys({key::Esc, key::Right, key::Enter});
  EXPECT_EQ(MSGALERT("um", {"A", "B"}, "N/W", "x", false), 2);
}

TEST_F(ScreenTest, OkeiAsksForConfirmation) {
  drv.keys({key::Enter});
  EXPECT_EQ(OKEI(2), "S");
  EXPECT_TRUE(shows(drv.shots.at(0), "Confirma os dados ?"));
}

TEST_F(ScreenTest, MensKeyedChoice) {
  struct Case { Event k; std::string r; } cases[] = {{'s', "S"}, {'S', "S"}, {'n', "N"}, {'N', "N"}, {key::Esc, " "}};
  for (auto& c : cases) {
    drv.keys({'x', '1', key::F(2), c.k});  // the first three are ignored
    MensArgs a;
    a.choices = "SN";
    EXPECT_EQ(MENS(2, "Continua (S/N)?", a), c.r);
    EXPECT_TRUE(drv.script.empty());
  }
}

TEST_F(ScreenTest, MensDropsTypeAheadButNotTheScript) {
  drv.typeAheadKeys.push_back(Event('N'));  // typed before the question was shown
  drv.keys({'S'});
  MensArgs a;
  a.choices = "SN";
  EXPECT_EQ(MENS(2, "Grava?", a), "S");
  EXPECT_TRUE(drv.typeAheadKeys.empty());
}

TEST_F(ScreenTest, MensMessageBeepsAndShowsCaption) {
  drv.keys({key::Enter});
  MENS(1, "O arquivo de contribuintes está em uso");
  EXPECT_EQ(drv.bells, 1);
  EXPECT_TRUE(shows(drv.shots.at(0), "O arquivo de contribuintes está em uso"));
  EXPECT_TRUE(shows(drv.shots.at(0), "TX2022 - Kova Informatica"));
  drv.keys({key::Enter});
  MENS(5, "Sem beep");
  EXPECT_EQ(drv.bells, 1);
  EXPECT_EQ(vars().TAM_OLD, 9);
}

TEST_F(ScreenTest, MensGeometry) {
  MensArgs a;
  a.column = "C";
  a.row = 10;
  MENS(3, "abcdefghi", a);  // width 10, centred
  EXPECT_EQ(window(10)->left, 35);
  EXPECT_EQ(colOf(s(), 10, "abcdefghi"), 35);
  FECHAJAN(10);
  EXPECT_EQ(row(10), std::string(80, ' '));
  a.column = "";
  MENS(3, "abcdefghi", a);
  EXPECT_EQ(window(10)->left, 60);
  a.column = "E";
  a.lines = 2;
  MENS(3, "abcdefghij", a);  // two lines of five
  EXPECT_EQ(window(10)->left, 2);
  EXPECT_EQ(row(10).substr(2, 5), "abcde");
  EXPECT_EQ(row(11).substr(2, 5), "fghij");
  EXPECT_EQ(vars().NL_OLD, 2);
}

TEST_F(ScreenTest, MensStatusBar) {
  MENS(0, "Gravando a declaração");
  EXPECT_EQ(row(kStatusRow).rfind("Gravando a declaração ", 0), 0u);
  MENS(0, "");
  EXPECT_EQ(row(kStatusRow), std::string(80, ' '));
}

TEST_F(ScreenTest, MensPromptReadsAValueAndEscBlanksIt) {
  Value name = std::string("abc");
  MensArgs a;
  a.var = &name;
  bool escaped = true;
  a.escaped = &escaped;
  drv.type("Maria").keys({key::Enter});
  EXPECT_EQ(MENS(4, "Nome:", a), "Mar");  // the field is as wide as the variable
  EXPECT_EQ(std::get<std::string>(name), "Mar");
  EXPECT_FALSE(escaped);
  // One blank between the text and its field.
  int at = rowOf(drv.shots.at(0), "Nome:");
  EXPECT_EQ(colOf(drv.shots.at(0), at, "Nome: abc"), drv.shotCursors.at(0).col - 6);
  Value when = *Date::ymd(2020, 1, 1);
  a.var = &when;
  drv.keys({'1', key::Esc});
  MENS(4, "Data:", a);
  EXPECT_EQ(std::get<Date>(when), *Date::ymd(2022, 4, 29));  // today
  EXPECT_TRUE(escaped);  // the caller knows the operator gave up
  Value n = Decimal(5);
  a.var = &n;
  a.width = 8;
  drv.keys({key::Esc});
  MENS(4, "Valor:", a);
  EXPECT_EQ(std::get<Decimal>(n), Decimal());
  Value flag = true;
  a.var = &flag;
  drv.keys({key::Esc});
  MENS(4, "Marca:", a);
  EXPECT_EQ(std::get<bool>(flag), false);
}

TEST_F(ScreenTest, OperatorChannelGoesThroughTheScreen) {
  tx::op().messageLine("Aguarde");
  EXPECT_EQ(row(kStatusRow).substr(0, 7), "Aguarde");
  drv.keys({key::Esc});
  EXPECT_EQ(tx::op().notice("T", {"Grava?"}, tx::Box::YesNoCancel), "");
  drv.keys({key::Enter});
  EXPECT_EQ(tx::op().notice("T", {"Grava?"}, tx::Box::YesNo), "S");
  tx::op().progress("Verificando o Arquivo IMP01");
  EXPECT_TRUE(shows(s(), "Verificando o Arquivo IMP01"));
  tx::op().progress("");
  EXPECT_FALSE(shows(s(), "Verificando"));
  EXPECT_FALSE(tx::op().escPending());
  drv.typeAheadKeys.push_back(Event(key::Esc));
  EXPECT_TRUE(tx::op().escPending());
  tx::op().pause(1500);
  EXPECT_EQ(drv.sleptMs, 1500);
}

TEST_F(ScreenTest, GuidanceNoticeScrollsAndListsAlternatives) {
  auto lines = guidanceLines(122);
  EXPECT_EQ(lines.front(), "Alt + Marca com S todas pessoas em uma tela de seleção aberta.");
  bool alt = false;
  for (auto& l : lines) alt = alt || l.find("Ctrl J faz o mesmo que Ctrl Enter") != std::string::npos;
  EXPECT_TRUE(alt);
  drv.keys({key::End, key::Enter});
  showGuidance(122);
  EXPECT_TRUE(shows(drv.shots.at(0), "Alt + Marca com S"));
  EXPECT_TRUE(shows(drv.shots.at(1), "Ctrl F1 ... Ctrl F12"));
}

}  // namespace
}  // namespace tx::screen

namespace tx::screen {
namespace {
using testing::ScreenTest;

TEST_F(ScreenTest, MensAssetItemWindowTitles) {
  struct Case { int type; const char* title; } cases[] = {
      {19, "Item 7 dos Bens e Direitos"}, {29, "Item 7 das Dividas e Onus"},
      {39, "Item 7 dos Bens da Atividade Rural"}, {49, "Item 7 das Dividas da Atividade Rural"}};
  size_t shot = 0;
  for (auto& c : cases) {
    MensArgs a;
    a.item = 7;
    a.column = "C";
    drv.keys({key::Enter});
    MENS(c.type, "Casa na praia com escritura registrada e tudo o mais", a);
    EXPECT_TRUE(shows(drv.shots.at(shot++), c.title)) << c.type;
  }
}

}  // namespace
}  // namespace tx::screen

namespace tx::screen {
namespace {
using testing::ScreenTest;

TEST_F(ScreenTest, DegenerateBoxesStillAnswer) {
  drv.keys({key::Enter});
  EXPECT_EQ(MSGALERT(std::vector<std::string>{}, {}, "", ""), 0);
  drv.keys({key::Enter});
  EXPECT_EQ(AVISOSN(std::vector<std::string>{}, 2), "S");
  EXPECT_EQ(key::name(key::Ctrl | key::Enter), "Ctrl+Enter");
  EXPECT_EQ(key::name(key::Alt | key::F(1)), "Alt+F1");
  EXPECT_EQ(key::name(key::altLetter(U'T')), "Alt+t");
  EXPECT_EQ(key::letterOfAlt(key::altLetter(U't')), U'T');
  EXPECT_EQ(key::letterOfAlt('t'), 0u);
}

}  // namespace
}  // namespace tx::screen
