// The frames of the entry screens: their data read whole, drawn into their windows cell by
// cell, the labels the screens rely on, and boxes whose lines meet.
#include <gtest/gtest.h>

#include <map>

#include "fixture.h"
#include "tx/screen/frames.h"
#include "tx/store/catalogue.h"

namespace tx::screen {
namespace {

using testing::ScreenTest;

// An empty subclass, so the frame tests run under their own suite name with the headless session
// and fixed clock that ScreenTest installs and removes around each test.
class FramesTest : public ScreenTest {};

TEST_F(FramesTest, QuotaListDrawnCellByCellInItsColours) {
  // Both colours are set before the frame is drawn, since the attributes are taken when the cells
  // are written; the checks below tell box cells from text cells by these two values.
  colors().COR_TEL1 = 0x1E;  // text
  colors().COR_TEL2 = 0x1F;  // frame
  // The 4 returned here is the value later passed to FECHAJAN to close the window again.
  ASSERT_EQ(showFrame("quotas"), 4);
  // Eleven rows of 22 characters each, expected at screen row 7, column 55 onwards.
  const char* expected[] = {
      "┌────────────────────┐", "│          Valor US$ │", "│1a quota            │", "│2a quota            │",
      "│3a quota            │", "│4a quota            │", "│5a quota            │", "│6a quota            │",
      "│7a quota            │", "│8a quota            │", "└────────────────────┘"};
  // Each expected character is compared with its screen cell: for example r=0, c=0 checks cell (7,
  // 55) against '┌', and r=10, c=21 checks cell (17, 76) against '┘'.
  for (int r = 0; r < 11; ++r) {
    // Converting to UTF-32 makes one index one character, because the box characters take several
    // bytes in UTF-8.
    std::u32string want = toU32(expected[r]);
    for (int c = 0; c < 22; ++c) {
      Cell cell = s().at(7 + r, 55 + c);
      ASSERT_EQ(cell.ch, want[size_t(c)]) << "row " << r << " col " << c;
      // Characters in the box-drawing block U+2500 to U+257F must carry the frame colour 0x1F;
      // every other cell, spaces and letters alike, must carry the text colour 0x1E.
      bool box = want[size_t(c)] >= U'\u2500' && want[size_t(c)] <= U'\u257F';
      ASSERT_EQ(cell.attr, box ? 0x1F : 0x1E) << "row " << r << " col " << c;
    }
  }
  // the cells around the window are untouched
  EXPECT_EQ(s().at(6, 60).ch, U' ');
  // Column 54 is just left of the window, and 77 (55 + 22) is just right of it; row 6 above is
  // just over its top row 7.
  EXPECT_EQ(s().at(7, 54).ch, U' ');
  EXPECT_EQ(s().at(7, 77).ch, U' ');
  // Closing the window must put back what was under it, so its former top-left corner is blank
  // again.
  FECHAJAN(4);
  EXPECT_EQ(s().at(7, 55).ch, U' ');
}

TEST_F(FramesTest, YearsFollowTheExerciseYear) {
  // The exercise year is changed only for the call that draws the frame, so the labels are built
  // from 2023.
  storeContext().CANOATUAL = "23";
  const int shown = MOSTEL(6);
  // The year is put back before any assertion, because a failing ASSERT returns at once and would
  // otherwise leave "23" behind for the later tests.
  storeContext().CANOATUAL = tax::YearDigits<0>::text;
  ASSERT_EQ(shown, 3);
  EXPECT_NE(row(5).find("Recibo Anterior de 2023"), std::string::npos) << row(5);
  EXPECT_NE(row(6).find("Último recibo de 2023"), std::string::npos) << row(6);
  // Row 6 carries both the year itself and the year before it, 2023 and 2022.
  EXPECT_NE(row(6).find("Último recibo de 2022"), std::string::npos) << row(6);
  EXPECT_EQ(FrameYears::of("22").CANOANTES, "20");
  // Two-digit years wrap around the century, so "00" gives "99" instead of a negative or
  // three-digit year.
  EXPECT_EQ(FrameYears::of("00").CANOANTER, "99");
}

// The labels each frame shows, as the screens that edit them expect.
TEST_F(FramesTest, FramesShowTheirLabels) {
  // Each frame name maps to labels that must appear somewhere in its rows, at any row or column.
  // The years in them (2022, 2021, 2020) are those that the default FrameYears produces.
  const std::map<std::string, std::vector<std::string>> labels = {
      {"tela6",
       {"Nome", "Idade   anos   meses", "Nascimento            Tit.Eleitor",
        "Possui conjuge/companheiro   Modo relacionamento    CPF", "Retificadora", "D.Entrega",
        "Recibo Anterior de 2022", "Último recibo de 2022", "Último recibo de 2021",
        "Um dos declarantes é pessoa com doença grave ou deficiente?", "Brasil   Exterior  CPF do procurador no Brasil",
        "Novo End.", "CEP         Tipo             Logradouro", "Número        Complemento                        Bairro",
        "UF      Município", "Código", "País", "Telefone(  )", "Embaixada", "Envia   Celular(  )             Email", "Nat",
        "Cód", "Registro Profissional:", "NIT/PIS/PASEP"}},
      {"pagina56",
       {"INFORMAÇÕES DO CONJUGE (Alt F3)", "CPF                Busca    Manual", "O cônjuge entregou declaração 2022",
        "+Base de cálculo", "-Total de imposto pago", "Rend.Isent e N.Trib.", "Rend.Trib Exclusiva",
        "Rend.PJ (Exig.Suspensa)", "Resultado"}},
      {"pagina58", {"Declaração de Saída", "Declaração de Saída definitiva do país?"}},
      {"tela7s",
       {"01.Rend.Tributável P.Jurídica do Titular", "08.TOTAL DOS RENDIMENTOS ................",
        "15.Carnê Leão recolhido do titular+dependentes", "20.TOTAL DO IMPOSTO PAGO ..............", "quotas (até 8)",
        "no valor de", "Para pagar", "um imposto de", "A renda deve", "ser de", "Mudar para o", "completo"}},
      {"tela7c",
       {"RENDIME.TRIBUTÁVEIS", "DEDUÇÕES", "IMPOSTO DEVIDO", "IMPOSTO PAGO", "22.Deduções  Incentivo",
        "37.Em   Quotas  de", "IR exterior", "19.TOTAL..............."}},
      {"tela10",
       {"R E C E I T A S", "D E S P E S A S", "Imposto de ano anterio.", "Patrimonio maior  AltF7",
        "Para Detalhes da conta use AltF(nro)   Alertar quando o saldo atingir a    %",
        "Tempo gasto           Espaço        Kb Valor a calculado R$",
        "Conferir a declaração (SNA)           Valor a cobrar    R$"}},
      {"pagina21",
       {"(3)Rend. Tribut.Recebido de P.Físicas e apuração do recolhimento mensal",
        "ALT A Troca (1)Fonte INDIVIDUAL (2)Só TOTAIS (3)Livro Caixa (4)Cálculo Inverso",
        "Totais: INSS             Pensão             Dependentes", "Trabalho:            Aluguel:            Outros:",
        "Tipo   T=T.Autonomo  O=Outros ou A=Aluguel"}},
      {"pagina31",
       {"01.Bolsa de Estudo que não representa vantagem ou serviço", "Ganhos de capitais isentos (tecle enter para editar)",
        "26.Outros", "Itens com * lançar na tela F1 ** o programa lança.", "Total..."}},
      {"pagina32",
       {"RENDIMENTOS SUJEITOS A TRIBUTAÇÃO EXCLUSIVA NA FONTE - Titular", "12.Outros",
        "03.Ganhos na alienação bens/aplicações em moeda estrangeira", "Total..."}},
      {"tela11",
       {"Estatus", "Empresa", "DDD      Celular            Escritório            Secretária",
        "última alienação Residencial usando Lei 11.196", "última alienação de imóvel a qualquer título",
        "e-CAC    Senha:", "Código:", "Validade:", "Beneficios do Titular INSS(1):           ou dependente INSS(2):"}},
      // screens 1, 4, 5 (page 51) and 19
      {"pagina11",
       {"RENDIMENTOS", "Titular", "Dependente", "IMPOSTOS", "P. Jurídica", "Rec. Fonte", "13 Salário", "Prev./INSS",
        "PFísi/Exter", "Carnê Leão", "Rec.Acumul.", "Retido RRA", "Isentos", "Devido RRA", "Trib.Fonte", "Exterior"}},
      {"pagina14", {"(RRA) REND.TRIBUTÁVEIS DE P.JURÍDICA RECEBIDO ACUMULADAMENTE P/DEPENDENTES", "Devido RRA"}},
      {"pagina41", {"RELAÇÃO DOS DEPENDENTES"}},
      {"pagina42", {"RELAÇÃO DOS ALIMENTANDOS"}},
      {"pagina43",
       {"RELAÇÃO DOS PAGAMENTOS E DOAÇÕES EFETUADAS", "Total de devolução de médicos/hospital (Lançar em outros isentos)"}},
      {"pagina44", {"UF        Valor Disponivel para doação", "Cidade", "Valor                   CNPJ"}},
      {"pagina46", {"UF        Valor Disponivel para doação", "Cidade", "Valor                   CNPJ"}},
      {"pagina45", {"RELAÇÃO DOS HERDEIROS"}},
      {"pagina51",
       {"DECLARAÇÃO DE BENS", "DÍVIDAS E ONUS REAIS", "Declarado em 2020", "Totais", "C", "D", "E=(C-D) DIFER.(F-E)",
        "Pagos", "E", "F"}},
      {"tela19", {"Anos Anteriores", "Recebido........", "Corretagem......", "Recebido atual", "Corretagem", "IR pago"}},
      {"tela19b", {"Recebido", "Corretagem", "IR pago"}},
      // dialogs
      {"copia", {"Fazer a cópia   Recuperar cópia"}},
      {"lancamento",
       {"Código  Conta", "Fonte Pag.", "Valor             CPF/CNPJ  do mês até o mês  CPF do dependente", "Descricao:"}},
      {"pasta", {"Pasta atual...."}},
      {"boletoconf", {"Banco     Agência      Conta Corrente", "Nome Cedente", "CNPJ", "ou CPF", "Carteira"}},
      {"boleto", {"CPF", "Nome", "Vencimento", "Valor R$", "Nosso Nro.", "Nro. Documento"}},
      {"emailconf", {"Servidor de saída (SMTP):", "Nome  do usuário:", "Email do usuário:", "Memorizar senha   Senha:"}},
      {"email", {"CPF:", "Para:", "Assunto:", "Anexar :", "Pendências   Texto Editado"}},
      {"cadastro", {"CPF", "DIRPF Senha", "Código", "Tem Rural", "Correio Eletrônico (Email)"}},
      {"contaacoes", {"Lançar", "Transferir", "Visualizar", "Modificar"}},
      {"simulador",
       {"Simulador", "Usando desconto de", "o imposto será", "Cálculo inverso", "Para um imposto de", "A receita deve ser",
        "Use Esc para sair"}},
      {"agenda", {"Marca um evento", "Agenda com hora", "Escolhe usuário", "Lista todos", "eXclui eventos"}},
      {"moeda", {"R$", "US$", "Mês"}},
      {"listas",
       {"declaração Bens", "declar. Dívidas", "Pagamentos", "Cadastro", "Bens Rurais", "díVidas Rurais", "Imóveis Rurais"}},
      {"selic", {"Mês", "Selic", "%"}},
      {"imovelrural",
       {"Nro", "Nome do Imovel", "% Part.", "Endereco", "Numero", "UF", "Complemento", "Cidade/Distrito", "CEP", "Código",
        "Area (ha)", "Cafir", "CAEPF", "Incr.Estadual", "% Part. Tipo  Nome", "CPF/CNPJ"}},
      {"contador", {"Nome", "CPF/CNPJ", "Fone", "CRC", "E-Mail"}},
      {"ganhosisentos",
       {"05.Bens de pequeno valor", "06.Único imóvel nos últimos 5 anos", "07.Outros bens imóveis(Val.Redução)",
        "08.Moeda extrangeira em espécie", "Totais....."}},
      {"taxas", {"Por Minuto", "Por KByte", "Mínimo", "Desligar após      min."}},
      {"ecac", {"Senha :", "Codigo:", "Vencimento:"}},
      {"statustransf", {"Informe o código do status para a transferência:", "Descrição:", "Tecle Esc para sair"}},
      {"modificadas", {"Modificadas no dia", "depois das   :h  :min"}},
      {"manutencao",
       {"Anote o valor MENSAL das despesas que existem normalmente nos",
        "bens declarados, mas não são obrigatórias serem relacionadas.",
        "O programa irá anualizar e verificar se a receita declarada é",
        "suficiente para manter esses bens. Use ALT B.O programa busca",
        "as depesas usando 10% do valor do bem. Ajuste-o se errado."}},
      {"pastas",
       {"Escreva a lista das Pastas onde estão as informações do",
        "programa. Marque com S em SEL a pasta de trabalho atual."}},
      {"movimentos",
       {"Valor da alienação", "Custo de aquisição", "Ganho - Resultado", "I.Devido", "Imposto Pago",
        "Use na Coluna Mov 1=saldo 2=compras 3=venda"}},
  };
  for (const auto& [name, want] : labels) {
    // An unknown name yields nullptr; ASSERT stops the test here, because frameRows below
    // dereferences the frame.
    const FrameDef* f = findFrame(name);
    ASSERT_NE(f, nullptr) << name;
    std::vector<std::string> rows = frameRows(*f, FrameYears{});
    for (const std::string& label : want) {
      bool found = false;
      // Once a row holds the label, found stays true; a label split across two rows is never
      // matched.
      for (const std::string& r : rows) found = found || r.find(label) != std::string::npos;
      EXPECT_TRUE(found) << name << ": " << label;
    }
  }
}

// Which sides of a cell a box character reaches: up, right, down, left.
struct Arms {
  // One flag per side of the cell that the character's line reaches.
  bool u, r, d, l;
};
// Only the eleven single-line characters listed here are recognised. Any other character returns
// false, leaves a unchanged and counts as having no line at all.
bool arms(char32_t c, Arms& a) {
  switch (c) {
    // A horizontal line reaches right and left, so the cells on both sides must answer with an arm
    // pointing back.
    case U'─': a = {false, true, false, true}; return true;
    case U'│': a = {true, false, true, false}; return true;
    case U'┌': a = {false, true, true, false}; return true;
    case U'┐': a = {false, false, true, true}; return true;
    case U'└': a = {true, true, false, false}; return true;
    case U'┘': a = {true, false, false, true}; return true;
    case U'├': a = {true, true, true, false}; return true;
    case U'┤': a = {true, false, true, true}; return true;
    case U'┬': a = {false, true, true, true}; return true;
    case U'┴': a = {true, true, false, true}; return true;
    // The cross reaches all four sides, so all four neighbours must be box characters pointing
    // back at it.
    case U'┼': a = {true, true, true, true}; return true;
    default: return false;
  }
}

TEST_F(FramesTest, EveryBoxLineMeetsItsNeighbour) {
  // Without this check an empty frame list would pass the loop without testing anything.
  ASSERT_FALSE(frames().empty());
  for (const FrameDef& f : frames()) {
    std::vector<std::u32string> g;
    // Rows are converted to UTF-32 so that column c is the c-th character.
    for (const std::string& r : frameRows(f, FrameYears{})) g.push_back(toU32(r));
    // The row count must match the declared height; the width check below then keeps g[r][c] in
    // range.
    ASSERT_EQ(int(g.size()), f.height) << f.name;
    // Any position outside the frame reads as a blank, so a line reaching past the edge counts as
    // having no partner. For example, '┌' at (0, 0) has no up or left arm and needs none.
    auto at = [&](int r, int c) -> char32_t {
      if (r < 0 || r >= f.height || c < 0 || c >= f.width) return U' ';
      return g[size_t(r)][size_t(c)];
    };
    for (int r = 0; r < f.height; ++r) {
      ASSERT_EQ(int(g[size_t(r)].size()), f.width) << f.name << " row " << r;
      for (int c = 0; c < f.width; ++c) {
        Arms a{}, n{};
        // Cells that are not box characters are skipped.
        if (!arms(at(r, c), a)) continue;
        // an arm needs the neighbour's arm back (a line may stop at a blank before a title written
        // on it); no arm, no line there
        auto title = [&](int dc) {
          // n serves here only as scratch space for the arms call.
          char32_t next = at(r, c + 2 * dc);
          // This accepts a line that stops one blank before a title written on it, as in "─ Nome
          // ─". The gap must be blank, and the next cell must be non-blank and not a box
          // character.
          return at(r, c + dc) == U' ' && next != U' ' && !arms(next, n);
        };
        auto across = [&](bool arm, int dc) {
          // The neighbour points back if it is to the right (dc > 0) and has a left arm, or if it
          // is to the left and has a right arm.
          bool back = arms(at(r, c + dc), n) && (dc > 0 ? n.l : n.r);
          // If this cell has an arm on that side, the neighbour must point back or a title gap
          // must follow. If it has none, the neighbour must not point back: for example, '┐' may
          // not have '─' to its right.
          return arm ? back || title(dc) : !back;
        };
        EXPECT_TRUE(across(a.r, 1)) << f.name << " row " << r << " col " << c;
        EXPECT_TRUE(across(a.l, -1)) << f.name << " row " << r << " col " << c;
        // Vertical arms have no title exception: there is a down arm exactly when the cell below
        // has an up arm.
        EXPECT_EQ(a.d, arms(at(r + 1, c), n) && n.u) << f.name << " row " << r << " col " << c;
        EXPECT_EQ(a.u, arms(at(r - 1, c), n) && n.d) << f.name << " row " << r << " col " << c;
      }
    }
  }
}

TEST_F(FramesTest, TextCodesRepeatRunsAndSwitchColours) {
  std::string error;
  // The header fields are name x, window 3, row 0, column 0, height 2 and width 6, and each row
  // follows a "|".
  auto v = parseFrames("= x 3 0 0 2 6\n|┌────┐\n|│ab  │\n", &error);
  // The parse error is printed if the frame is rejected, so a failure shows why.
  ASSERT_EQ(v.size(), 1u) << error;
  std::string t = frameText(v[0], FrameYears{});
  // A run of four '─' is written as REP(4) followed by one '─'. Colour codes appear only where the
  // text switches between box characters (COR2) and text (COR1). Rows are joined with no
  // separator, as "┐│" shows.
  EXPECT_EQ(t, std::string(COR2) + "┌" + REP(4) + "─┐│" + COR1 + "ab  " + COR2 + "│");
}

TEST_F(FramesTest, FaultyDataIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"= a 3 0 0 2 4\n|abcd\n", "linha 2: a moldura a tem 1 linhas, e não 2"},
      {"= a 3 0 0 1 4\n|abcde\n", "linha 2: linha mais larga que a moldura a"},
      {"= a 3 0 0 1\n|ab\n", "linha 1: cabeçalho deve ser \"= nome janela linha coluna altura largura\""},
      {"= a 3 20 0 6 4\n", "linha 1: a moldura a não cabe na tela"},
      {"|ab\n", "linha 1: linha antes do primeiro cabeçalho"},
      {"= a 3 0 0 1 4\n|ab\n= a 3 0 0 1 4\n|ab\n", "linha 3: moldura a repetida"},
      {"= a 3 0 0 1 4\nab\n", "linha 2: linha deve começar com \"|\", \"=\" ou \"#\""},
  };
  // Each case must be refused as a whole, with its message naming the 1-based line where the
  // problem was found.
  for (const Case& c : cases) {
    std::string error;
    // The result must be empty even when earlier frames in the text were valid; the duplicate case
    // has a valid first frame and still yields nothing.
    EXPECT_TRUE(parseFrames(c.text, &error).empty()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST_F(FramesTest, ScreensFindTheirFrames) {
  // Screen 5, page 56 has a frame, while page 61 has none and gives an empty name.
  EXPECT_EQ(MTELAName(5, 56), "pagina56");
  EXPECT_EQ(MTELAName(5, 61), "");
  // The second argument picks a variant: 2 gives "tela7c", and without it the name is "tela7s".
  EXPECT_EQ(MOSTELName(7, 2), "tela7c");
  EXPECT_EQ(MOSTELName(7), "tela7s");
  // A screen with no frame draws nothing and returns 0.
  EXPECT_EQ(MOSTEL(99), 0);
  EXPECT_EQ(MOSTELName(19, 2), "tela19b");
  // every page of screens 1-5 that the return's map holds has its frame
  for (int page : {11, 12, 13, 14, 21, 31, 32, 41, 42, 43, 44, 45, 46, 51, 56, 57, 58})
    EXPECT_NE(findFrame(MTELAName(page / 10, page)), nullptr) << page;
  // Whole screens are looked up by screen number alone.
  for (int screen : {6, 7, 10, 11, 19}) EXPECT_NE(findFrame(MOSTELName(screen)), nullptr) << screen;
  EXPECT_NE(findFrame(MOSTELName(7, 2)), nullptr);
  EXPECT_NE(findFrame(MOSTELName(19, 2)), nullptr);
  EXPECT_NE(findFrame("quotas"), nullptr);
}

}  // namespace
}  // namespace tx::screen
