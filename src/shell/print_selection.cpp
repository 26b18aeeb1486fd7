// The print selection of the main menu (commands 41-48) and the lines per page (54).
#include <algorithm>

#include "config_record.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/decimal.h"

namespace tx::shell {
namespace {

const char* const ALISTIMP[] = {"IRenda modo Receita ", "IRenda modo  KOVA  ", "Atividade Rural     ",
                                "Livro caixa Rural  ",  "Darfes              ", "Ganho de capital   ",
                                "Renda variável      ", "carta Personalizada", "Avisos e N.Pessoais ",
                                "Livro caixa Normal ",  "Valores a cobrar    ", "Cadastro           ",
                                "Comprovante rendime ", "Etiquetas para CD  ", "Relatório do Usuário",
                                "Historicos"};
const char* const MODO1OP[] = {"folha Avulsa       ", "Sicalc Web da Receita", "Darf pré-impresso  "};
const char* const MODOETI[] = {"Etiquetas          ", "Folha avulsa  "};
const char* const MODETID[] = {"8 Eti. 116x37 ", "12 Eti. 90x24 ", "2*5 Eti.70x50 ", "Pimaco 8296   "};
const char* const NOMCONT = "Folha avulsa  ";
const char* const MODOUNI = "Folha única";
const char* const NOMEPAGR[] = {"Tudo na declaração  ", "Tudo menos Balanço ", "Só IR s/Bal e Malha ",
                                "Só IR Sem a Malha  ",  "Rendimentos         ", "Rendimentos PFisica",
                                "Pagamentos/Isentos ",  "Bens e Dívidas      ", "Resumo c/Balanço   ",
                                "Resumo s/Balanço    ", "Só a Malha fina    "};
const char* const NOMEPRUR[] = {"Todas pag. ", "página 1   ", "página 2   "};
const char* const NOMECON[] = {"Individual  ", "Vários      ", "Todos       ", "todas Pastas", "Grupo selec."};
const int AQUEIT2[] = {1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 2, 1, 4, 1, 1};
const int AQUEIT3[] = {11, 11, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

int clampTo(int v, int hi) { return std::clamp(v, 1, std::max(hi, 1)); }

// Kind of sheet and page set within the limits of what is printed.
void clampSelection(ProgramState& s) {
  s.QUEIMP = clampTo(s.QUEIMP, 16);
  s.QUEMOD = clampTo(s.QUEMOD, AQUEIT2[s.QUEIMP - 1]);
  s.QUEPAG = clampTo(s.QUEPAG, AQUEIT3[s.QUEIMP - 1]);
  s.QUECON = clampTo(s.QUECON, 5);
}

std::string yesNo(const std::string& answer) { return answer == "S" ? "S" : "N"; }

}  // namespace

void storeSelection() {
  const ProgramState& s = programState();
  writeTerminalConfig([&](Table& t) {
    t.put("queimp", Decimal(s.QUEIMP));
    t.put("quemod", Decimal(s.QUEMOD));
    t.put("quepag", Decimal(s.QUEPAG));
    t.put("quecon", Decimal(s.QUECON));
    t.put("mosimp", s.MOSIMP);
    t.put("mostel", s.MOSTEL);
    t.put("mosCPF", s.MOSCPF);
  });
}

void MONTA_ITENS(bool store) {
  ProgramState& s = programState();
  clampSelection(s);
  std::string item2 = NOMCONT, item3 = MODOUNI;
  switch (s.QUEIMP) {
    case 1: case 2: item3 = NOMEPAGR[s.QUEPAG - 1]; break;
    case 3: item3 = NOMEPRUR[s.QUEPAG - 1]; break;
    case 5: item2 = MODO1OP[s.QUEMOD - 1]; break;
    case 12: item2 = MODOETI[s.QUEMOD - 1]; break;
    case 14: item2 = MODETID[s.QUEMOD - 1]; break;
    default: break;
  }
  s.ITEM1 = std::string("1 ") + ALISTIMP[s.QUEIMP - 1];
  s.ITEM2 = "2 " + item2;
  s.ITEM3 = "3 " + item3;
  s.ITEM4 = std::string("4 ") + NOMECON[s.QUECON - 1];
  s.ITEM5 = "5  - Seleção da Impressora";
  s.ITEM6A = "6a - Mostra as Impressoras ";
  s.ITEM6B = "6b - Mostra o texto antes  ";
  s.ITEM6C = "6c - Copia o texto impresso";
  if (s.ITEM7.empty()) s.ITEM7 = "7  - Número de Vias ";
  if (store) storeSelection();
}

std::string SELITEMIMP(int command, int choice) {
  ProgramState& s = programState();
  int q = clampTo(s.QUEIMP, 16);
  switch (command) {
    case 41: return ALISTIMP[clampTo(choice, 16) - 1];
    case 42:
      if (q == 5) return MODO1OP[clampTo(choice, 3) - 1];
      if (q == 12) return MODOETI[clampTo(choice, 2) - 1];
      if (q == 14) return MODETID[clampTo(choice, 4) - 1];
      return NOMCONT;
    case 43:
      if (q <= 2) return NOMEPAGR[clampTo(choice, 11) - 1];
      if (q == 3) return NOMEPRUR[clampTo(choice, 3) - 1];
      return MODOUNI;
    case 44: return NOMECON[clampTo(choice, 5) - 1];
    default: return "";
  }
}

void MOS_CONFIMP() {
  const ProgramState& s = programState();
  screen::AVISOSN(std::vector<std::string>{s.ITEM1, s.ITEM2, s.ITEM3, s.ITEM4, "Impressora " + s.NOMEIMP, s.ITEM6A + "= " + s.MOSIMP,
                   s.ITEM6B + "= " + s.MOSTEL, s.ITEM6C + "= " + s.MOSCPF, "7  - Número de Vias " + std::to_string(s.NRO_VIAS)},
                  0, {}, "Seleçao para impressão");
}

void printSelection(int command, int k) {
  ProgramState& s = programState();
  switch (command) {
    case 41: s.QUEIMP = clampTo(k, 16); break;
    case 42:
      s.QUEMOD = std::clamp(k, 1, AQUEIT2[clampTo(s.QUEIMP, 16) - 1]);
      s.QUECON = 1;
      break;
    case 43: s.QUEPAG = std::clamp(k, 1, AQUEIT3[clampTo(s.QUEIMP, 16) - 1]); break;
    case 44: s.QUECON = clampTo(k, 5); break;
    case 46: {
      static const char* const ask[] = {"Mostre as Impressoras Existentes antes de imprimir ?",
                                        "Mostre no video o texto a ser impresso antes de imprimir ?",
                                        "Cria uma cópia (TXT) do texto a ser impresso?"};
      if (k < 1 || k > 3) return;
      std::string r = yesNo(screen::AVISOSN(ask[k - 1], 2));
      (k == 1 ? s.MOSIMP : k == 2 ? s.MOSTEL : s.MOSCPF) = r;
      storeSelection();
      return;
    }
    case 47: {
      Value v = Decimal(s.NRO_VIAS);
      bool escaped = false;
      screen::MensArgs a;
      a.var = &v;
      a.picture = "@ 9";
      a.width = 1;
      a.column = "C";
      a.escaped = &escaped;
      screen::MENS(4, "Informe o nro vias (vezes) a imprimir", a);
      if (escaped) return;
      long n = std::get<Decimal>(v).toInt();
      s.NRO_VIAS = n < 1 || n > 9 ? 1 : int(n);
      s.ITEM7 = "&7-Vias " + std::to_string(s.NRO_VIAS);
      return;
    }
    case 48: MOS_CONFIMP(); return;
    default: return;
  }
  MONTA_ITENS();
  s.menuStale = true;
}

void linesPerPage() {
  ProgramState& s = programState();
  Value v = Decimal(s.NROLINHAS);
  bool escaped = false;
  screen::MENS(0, "Número entre 50 a 66");
  screen::MensArgs a;
  a.var = &v;
  a.picture = "@z 99";
  a.width = 2;
  a.column = "C";
  a.escaped = &escaped;
  screen::MENS(4, "Informe nro. de linhas da folha a ser impressa:", a);
  screen::MENS(0, "");
  if (escaped) return;  // the lines per page stay as they were
  long n = std::get<Decimal>(v).toInt();
  if (n < 50 || n > 66) {
    screen::AVISOSN("Número esta fora dos limites. Assumido 60", 0);
    n = 60;
  }
  s.NROLINHAS = int(n);
}

}  // namespace tx::shell
