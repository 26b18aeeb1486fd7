// The return's menu: its groups and sections (both styles offer the same), and the section keys.
#include "tx/screen/menu.h"
#include "tx/screen/screen.h"
#include "tx/shell/program.h"

namespace tx::shell {

int MUDATEL(int k) {
  namespace key = screen::key;
  switch (k) {
    case key::F(1): return 11;
    case key::F(2): return 21;
    case key::F(3): return 31;
    case key::F(4): return 41;
    case key::F(5): return 51;
    case key::F(6): return 61;
    case key::F(7): return 71;
    case key::F(8): return 81;
    case key::F(9): return 91;
    case key::F(10): return 72;
    case key::F(11): case key::Alt | key::F(1): return 62;
    case key::F(12): case key::Alt | key::F(2): return 101;
    case key::Alt | key::F(3): return 56;
    case key::Alt | key::F(7): return 43;
    default: break;
  }
  if (k == key::altLetter(U'X')) return 52;
  if (k == key::altLetter(U'Z')) return 54;
  return 0;
}

std::vector<ReturnMenuGroup> returnMenu(const ReturnMenuCase& c) {
  std::vector<ReturnMenuGroup> g;
  auto add = [](ReturnMenuGroup& grp, bool shown, std::string text, int section, std::string arg = "") {
    if (shown) grp.items.push_back({std::move(text), section, std::move(arg)});
  };
  ReturnMenuGroup pj{"&Rendimentos PJ (F1)", {}};
  add(pj, true, "Titular", 11);
  add(pj, true, "Titular - Rend. Acumulados (RRA)", 12);
  add(pj, c.dependants, "Dependente", 13);
  add(pj, c.dependants, "Dependente - Rend. Acumulados (RRA)", 14);
  add(pj, true, "Termina a declaração", 17);
  g.push_back(pj);
  ReturnMenuGroup pf{"Rendimentos P&F (F2)", {}};
  add(pf, true, "Titular", 21);
  add(pf, c.dependants, "Dependente", 22);
  g.push_back(pf);
  ReturnMenuGroup isentos{"&Isentos (F3)", {}};
  add(isentos, true, "Rendimentos isentos e não tributáveis", 31);
  add(isentos, true, "Tributação exclusiva", 32);
  g.push_back(isentos);
  ReturnMenuGroup dep{"&Dependentes (F4)", {}};
  add(dep, true, "Dependentes", 41);
  add(dep, true, "Alimentandos", 42);
  add(dep, true, "Pagamentos e doações (Alt F7)", 43);
  add(dep, true, "Doações diretas - Criança e Adolescente", 44);
  add(dep, true, "Doações diretas - Idoso", 46);
  add(dep, true, "Herdeiros / Meeiro", 45);
  g.push_back(dep);
  ReturnMenuGroup bens{"&Bens (F5)", {}};
  add(bens, true, "Bens e dívidas", 51);
  add(bens, true, "Somente os bens (Alt X)", 52);
  add(bens, true, "Somente as dívidas", 53);
  add(bens, true, "Zoom dos bens (Alt Z)", 54);
  add(bens, true, "Zoom das dívidas", 55);
  add(bens, true, "Informações do cônjuge (Alt F3)", 56);
  add(bens, true, "Espólio - partilha", 57);
  add(bens, true, "Saída definitiva", 58);
  g.push_back(bens);
  ReturnMenuGroup id{"I&dentificação (F6)", {}};
  add(id, true, "Identificação", 61);
  g.push_back(id);
  ReturnMenuGroup calc{"&Cálculo (F7)", {}};
  add(calc, true, "Cálculo", 71);
  add(calc, true, "Balanço (F10)", 72);
  add(calc, true, "Avisos (F11)", 62);
  add(calc, true, "Notas pessoais", 63);
  g.push_back(calc);
  ReturnMenuGroup ganho{"&Ganho de capital (F8)", {}};
  add(ganho, true, "Imóveis", 81);
  add(ganho, true, "Móveis no Brasil", 82, "S");
  add(ganho, true, "Móveis no exterior", 82, "N");
  add(ganho, true, "Participações societárias", 83);
  add(ganho, true, "Moeda estrangeira", 84);
  add(ganho, c.dependants, "Dependente - Imóveis", 85);
  add(ganho, c.dependants, "Dependente - Móveis no Brasil", 86, "S");
  add(ganho, c.dependants, "Dependente - Móveis no exterior", 86, "N");
  add(ganho, c.dependants, "Dependente - Participações societárias", 87);
  add(ganho, c.dependants, "Dependente - Moeda estrangeira", 88);
  add(ganho, true, "Renda variável - Operações comuns (F9)", 91);
  add(ganho, true, "Renda variável - Day trade", 92);
  add(ganho, true, "Renda variável - Fundos de investimento", 93);
  add(ganho, c.dependants, "Dependente - Operações comuns", 94);
  add(ganho, c.dependants, "Dependente - Day trade", 95);
  add(ganho, c.dependants, "Dependente - Fundos de investimento", 96);
  g.push_back(ganho);
  if (c.rural) {
    ReturnMenuGroup rural{"Atividade r&Ural (F12)", {}};
    add(rural, true, "Brasil - Identificação", 101);
    add(rural, true, "Brasil - Receitas e despesas", 102);
    add(rural, true, "Brasil - Resultado", 103);
    add(rural, true, "Brasil - Rebanho", 104);
    add(rural, true, "Brasil - Bens", 105);
    add(rural, true, "Brasil - Dívidas", 106);
    add(rural, c.lcdpr, "Bancos (LCDPR)", 107);
    add(rural, c.lcdpr, "Contabilista (LCDPR)", 108);
    add(rural, c.lcdpr, "Cria o arquivo do LCDPR", 109);
    add(rural, c.abroad, "Exterior - Identificação", 201);
    add(rural, c.abroad, "Exterior - Resultado", 203);
    add(rural, c.abroad, "Exterior - Rebanho", 204);
    add(rural, c.abroad, "Exterior - Bens", 205);
    add(rural, c.abroad, "Exterior - Dívidas", 206);
    g.push_back(rural);
  }
  ReturnMenuGroup tools{"&Ferramentas", {}};
  add(tools, true, "Calculadora (Alt K)", 120);
  add(tools, true, "Orientação geral", 121);
  add(tools, true, "Guia das teclas", 122);
  add(tools, true, "Sobre", 123);
  g.push_back(tools);
  ReturnMenuGroup sair{"&Sair (Alt T)", {}};
  add(sair, true, "Sai gravando", 111);
  add(sair, true, "Sai sem gravar", 112);
  g.push_back(sair);
  return g;
}

std::string sectionNumberInOldStyle(const ReturnMenuItem& item) {
  // The text-mode bar carries 821/822 and 861/862 for the movables in Brazil and abroad.
  if ((item.section == 82 || item.section == 86) && !item.arg.empty())
    return std::to_string(item.section * 10 + (item.arg == "S" ? 1 : 2));
  return std::to_string(item.section);
}

std::pair<int, std::string> sectionOfOldStyleNumber(int number) {
  if (number == 821 || number == 822 || number == 861 || number == 862)
    return {number / 10, number % 10 == 1 ? "S" : "N"};
  return {number, ""};
}

void buildReturnMenu(screen::LMenu& menu, const ReturnMenuCase& c,
                     const std::function<void(int section, const std::string& arg)>& run) {
  // "N": the text-mode style, whose items carry their number and a line of explanation in the
  // status bar; "J": the window menu bar.
  const bool textMode = programState().OPCIRPF == "N";
  for (const auto& grp : returnMenu(c)) {
    menu.subMenu(grp.title);
    for (const auto& it : grp.items) {
      if (textMode) {
        const std::string number = sectionNumberInOldStyle(it);
        menu.menuItem(it.text, [run, number] {
          auto [section, arg] = sectionOfOldStyleNumber(std::stoi(number));
          run(section, arg);
        });
        menu.explain("[" + number + "] " + screen::LMenu::plain(grp.title) + " - " + it.text);
        continue;
      }
      int section = it.section;
      std::string arg = it.arg;
      menu.menuItem(it.text, [run, section, arg] { run(section, arg); });
    }
    menu.endMenu();
  }
}

}  // namespace tx::shell
