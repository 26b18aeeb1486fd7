// The main menu bar: every item of the main window's menu tree and the command it runs.
#include <cstdio>

#include "tx/screen/colors.h"
#include "tx/screen/menu.h"
#include "tx/shell/edition.h"
#include "tx/shell/program.h"

namespace tx::shell {
namespace {

std::function<void()> cmd(int command, int a = 0, int b = 0) {
  return [=] { MENUSELECT(command, a, b); };
}

std::string yearText(int year) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", ((year % 100) + 100) % 100);
  return b;
}

void declaracao(screen::LMenu& m) {
  const int anter = std::stoi(CANOANTER);
  m.subMenu("&Declaração")
      .menuItem("&Declaração (Alt I)", cmd(11))
      .menuItem("&Lancamentos", cmd(12))
      .menuItem("&Conferência", cmd(13))
      .subMenu("&Internet")
      .menuItem("Acesso ao &E-cac  ", cmd(9))
      .menuItem("Acesso a Pevidência social", cmd(10))
      .endMenu()
      .menuItem("&Agenda", cmd(14))
      .menuItem("&Pastas", cmd(15))
      .subMenu("e&Xclusão")
      .subMenu("Exclui &Declaração")
      .menuItem("Varios    ", cmd(16, 1, 1))
      .menuItem("Individual", cmd(16, 1, 2))
      .endMenu()
      .menuItem("Exclui somente o &ZEB", cmd(16, 2, 1))
      .menuItem("&Recupera declaração Excluida recentemente", cmd(16, 3))
      .endMenu()
      .menuItem("&Importação", cmd(17))
      .subMenu("&Históricos Anteriores");
  for (int a = 0; a <= 4; ++a) m.menuItem("Buscar ano 20" + yearText(anter - a), cmd(20, a));
  m.menuItem("Buscar os últimos 5 anos", cmd(20, 5))
      .menuItem("Observar resultados", cmd(20, 6))
      .separator()
      .menuItem("Local do programa da Receita", cmd(67))
      .endMenu()
      .separator()
      .menuItem("Atuali&za base dados", cmd(19))
      .separator()
      .menuItem("&Terminar (Alt T)", cmd(18))
      .endMenu();
}

void opcoes(screen::LMenu& m) {
  const ProgramState& s = programState();
  char minutes[8];
  std::snprintf(minutes, sizeof minutes, "%2d", s.TEMP_SAL % 100);
  m.subMenu("&Opções")
      .menuItem("&Local de trabalho", cmd(21))
      .subMenu("&Transfere declaração")
      .menuItem("Seleção &Manual ", cmd(22, 1))
      .menuItem("Seleção por &Status", cmd(22, 2))
      .menuItem("Seleção por &Data/Hora", cmd(22, 3))
      .endMenu()
      .subMenu("&Mudar as cores");
  static const char* const colours[] = {" &Texto              ", " &Contorno das telas ", " &Item Escolhido     ",
                                        " &Entr. de dados     ", " &Mensagens          ", " &Help e Avisos      ",
                                        " &Fundo Geral        "};
  for (int k = 1; k <= 7; ++k) m.menuItem(colours[k - 1], [k] { changeColours(k); });
  m.endMenu()
      .menuItem("&Valores a Cobrar", cmd(25))
      .subMenu("&Gravar os dados")
      .menuItem(std::string("&Automático a cada ") + minutes + " minutos", cmd(26, 1))
      .menuItem("&Manual usando Alt W", cmd(26, 2))
      .menuItem("&Somente no final ", cmd(26, 3))
      .endMenu()
      .subMenu("status da &Declaração")
      .menuItem(" Alterar situação ", cmd(27, 1))
      .menuItem(" Cadastrar status ", cmd(27, 2))
      .menuItem(" Trava alteração  ", cmd(27, 3))
      .endMenu()
      .subMenu("&SELIC")
      .menuItem("cadastro &SELIC", cmd(28, 1))
      .menuItem("&Ultimos 12 meses", cmd(28, 2))
      .endMenu()
      .menuItem("&Reindexar Dados", cmd(29))
      .menuItem("Mudar C&PF", cmd(30))
      .subMenu("copia &Parte declaração")
      .menuItem(" Toda a declaração  ", cmd(31, 1))
      .menuItem(" Declaração dos Bens ", cmd(31, 2))
      .menuItem(" Declaração das Dívidas", cmd(31, 3))
      .menuItem(" Livro Caixa P. Física ", cmd(31, 4))
      .menuItem(" Rendime. P.Jurídica", cmd(31, 5))
      .menuItem(" Pagamentos         ", cmd(31, 6))
      .menuItem(" Ganho de capital   ", cmd(31, 7))
      .menuItem(" Renda Variavel     ", cmd(31, 8))
      .separator()
      .menuItem(" Bens do Espólio    ", cmd(31, 9))
      .separator()
      .menuItem(" Toda Atividade Rural", cmd(31, 10))
      .menuItem(" Bens da A. Rural    ", cmd(31, 11))
      .menuItem(" Dívidas da A. Rural ", cmd(31, 12))
      .menuItem(" Livro Caixa Rural   ", cmd(31, 13))
      .menuItem(" Imóveis Rurais      ", cmd(31, 14))
      .endMenu()
      .subMenu("e&Xporta Arquivo")
      .subMenu(" declaração de Bens  ")
      .menuItem(" declaração Total (TXT)", cmd(32, 1, 1))
      .menuItem(" Separada por CPF (TXT)", cmd(32, 1, 2))
      .menuItem(" Separada por CPF (XML)", cmd(32, 1, 3))
      .endMenu()
      .menuItem(" declaração de Dívidas ", cmd(32, 2, 1))
      .menuItem(" Pagamentos       ", cmd(32, 3, 1))
      .menuItem(" Cadastro         ", cmd(32, 4, 1))
      .separator()
      .menuItem(" Bens Rurais      ", cmd(32, 5, 1))
      .menuItem(" díVidas Rurais   ", cmd(32, 6, 1))
      .menuItem(" Imóveis Rurais   ", cmd(32, 7, 1))
      .endMenu()
      .subMenu("&Boletos")
      .menuItem("Configura emitente", cmd(33, 1))
      .subMenu("Prepara os Boletos ")
      .menuItem("Cria boleto individual", cmd(33, 2))
      .menuItem("Cria vários boletos   ", cmd(33, 3))
      .menuItem("Edita os Boletos   ", cmd(33, 4))
      .endMenu()
      .menuItem("Gera o Arquivo    ", cmd(33, 5))
      .endMenu()
      .subMenu("&E-mail")
      .menuItem("Configura Email ", cmd(34, 1))
      .menuItem("Prepara o Email", cmd(34, 2))
      .menuItem("Envia o Email", cmd(34, 3))
      .endMenu()
      .subMenu("&Ajustes da Tela")
      .menuItem("&Menus na declaração", cmd(36, 1))
      .menuItem("&Fechando uma declaração", cmd(36, 2))
      .endMenu()
      .subMenu("&Edita arquivos auxiliares")
      .subMenu("&Mostre ou Edita ")
      .menuItem(" Aux&Banco ", cmd(39, 1))
      .menuItem(" Aux&Fon   ", cmd(39, 5))
      .menuItem(" Aux&Pag   ", cmd(39, 7))
      .menuItem(" Corrige banco", cmd(39, 8))
      .endMenu()
      .subMenu("&Retira CNPJ repetido")
      .menuItem("do Aux&Banco ", cmd(39, 2))
      .menuItem("do Aux&Fon   ", cmd(39, 6))
      .endMenu()
      .menuItem("&Trasnfere CNPJ  AuxFon->Auxbanco", cmd(39, 3))
      .menuItem("&Transfere CNPJ  AuxBanco->AuxFon ", cmd(39, 4))
      .endMenu()
      .menuItem("&Ver Atualização", cmd(35))
      .menuItem("Retira R$0,01 tela F1", cmd(37))
      .subMenu("Enviar Celular e Email para IRPF")
      .menuItem("Enviar Todos", cmd(38, 1))
      .menuItem("Não Enviar ", cmd(38, 2))
      .endMenu()
      .menuItem("Buscar CEP", cmd(40, 1))
      .menuItem("Preencher Cidades", cmd(40, 2))
      .menuItem("Preenche Códigos Bens", cmd(40, 3))
      .endMenu();
}

void selecao(screen::LMenu& m) {
  const ProgramState& s = programState();
  static const char* const what[] = {"IRenda modo Receita", "IRenda modo  KOVA  ", "Atividade Rural    ",
                                     "Livro caixa Rural  ", "Darfes             ", "Ganho de capital   ",
                                     "Renda variável     ", "carta Personalizada", "Avisos e N.Pessoais",
                                     "Livro caixa Normal ", "Valores a cobrar   ", "Cadastro           ",
                                     "Comprovante rendime", "Etiquetas para CD  ", "relatório Usuário  ",
                                     "Histórico anterior "};
  static const char* const pages[] = {"   Tudo na declaração ", "   Tudo menos Balanço ", "   Só IR s/Bal e Malha ",
                                      "   Só IR Sem a Malha  ", "   Rendimentos        ", "   Rendimentos PFisica",
                                      "   Pagamentos/Isentos ", "   Bens e Dívidas     ", "   Resumo c/Balanço   ",
                                      "   Resumo s/Balanço   ", "   Só a Malha fina    "};
  m.subMenu("&Selecão").subMenu("&1- O que imprimir");
  for (int k = 1; k <= 16; ++k) m.menuItem(what[k - 1], cmd(41, k));
  m.endMenu()
      .subMenu("&2 - Tipo de Folha")
      .menuItem("Impressão do Imposto /Outros", nullptr, false)
      .menuItem("    na Folha avulsa  ", cmd(42, 1))
      .separator()
      .menuItem("Impressão do Darf ", nullptr, false)
      .menuItem("    na Folha Avulsa       ", cmd(42, 1))
      .menuItem("    no Sicalc Web Receita ", cmd(42, 2))
      .menuItem("    no Papel pre-impresso ", cmd(42, 3))
      .separator()
      .menuItem("Impressão do cadastro ", nullptr, false)
      .menuItem("    Em Etiquetas     ", cmd(42, 1))
      .menuItem("    Na Folha avulsa  ", cmd(42, 2))
      .separator()
      .menuItem("Impressão das Etiquetas do CD", nullptr, false)
      .menuItem("    8 Eti. 116x37 ", cmd(42, 1))
      .menuItem("    12 Eti. 90x24 ", cmd(42, 2))
      .menuItem("    2*5 Eti.70x50 ", cmd(42, 3))
      .menuItem("    Pimaco 8296   ", cmd(42, 4))
      .endMenu()
      .subMenu("&3 - Qual pagina")
      .menuItem("Escolha para o IR  ", nullptr, false);
  for (int k = 1; k <= 11; ++k) m.menuItem(pages[k - 1], cmd(43, k));
  m.separator()
      .menuItem("Escolha para o ZEB  ", nullptr, false)
      .menuItem("   Todas páginas ", cmd(43, 1))
      .menuItem("   só a página 1 ", cmd(43, 2))
      .menuItem("   só a página 2 ", cmd(43, 3))
      .separator()
      .menuItem("Outros Itens  ", nullptr, false)
      .menuItem("   Folha única", cmd(43, 1))
      .endMenu()
      .subMenu("&4 - Quem imprimir")
      .menuItem("Individual       ", cmd(44, 1))
      .menuItem("Vários           ", cmd(44, 2))
      .menuItem("Todos            ", cmd(44, 3))
      .menuItem("todas Pastas     ", cmd(44, 4))
      .menuItem("Grupo selecionado", cmd(44, 5))
      .endMenu()
      .subMenu("&5 - Qual Impressora")
      .menuItem(s.NOMEIMP.empty() ? std::string(" ") : s.NOMEIMP, cmd(45, 1))
      .endMenu()
      .menuItem(s.ITEM6A, cmd(46, 1))
      .menuItem(s.ITEM6B, cmd(46, 2))
      .menuItem(s.ITEM6C, cmd(46, 3))
      .menuItem(s.ITEM7, cmd(47, 1))
      .menuItem("Mostra a Selecao", cmd(48, 1))
      .endMenu();
}

void impressao(screen::LMenu& m) {
  m.subMenu("&Impressão")
      .menuItem("Imprime os itens selecionados", cmd(51))
      .menuItem("Mostra a Selecao", cmd(48, 1))
      .separator()
      .menuItem("Imprime a última impressão NAO-DOS", cmd(52))
      .menuItem("Edita Cartas", cmd(53))
      .menuItem("Número de Linhas na folha ", cmd(54))
      .endMenu();
}

void enviaIrpf(screen::LMenu& m) {
  m.subMenu("&Envia p/ IRPF")
      .menuItem("Somente um contribuinte selecionado", cmd(61))
      .menuItem("Todos Cpfs selecionados ", cmd(62))
      .menuItem("Todos os CPFs da pasta atual", cmd(63))
      .separator()
      .subMenu("Envia ao terminar só a declaracão com status escolhido")
      .menuItem("SIM - Envia para a receita só com o status indicado", cmd(64, 1))
      .menuItem("NÃO - Não envia ao terminar com o status indicado", cmd(64, 2))
      .endMenu()
      .subMenu("Automático no fim da declaracao ")
      .menuItem("SIM - Envia para a receita ao terminar a declaracão", cmd(65, 1))
      .menuItem("NÃO - Não envia ao terminar uma declaração", cmd(65, 2))
      .endMenu()
      .menuItem("Muda ou não Status ao enviar", cmd(66))
      .separator()
      .menuItem("Local do programa da Receita", cmd(67))
      .menuItem("Recupera Declaração do IRPF ", cmd(68))
      .endMenu();
}

void copiaSeguranca(screen::LMenu& m) {
  const ProgramState& s = programState();
  const std::string yy = CANOATUAL;
  const std::string x = s.XDRIVE.empty() ? std::string(" ") : s.XDRIVE.substr(0, 1);
  m.subMenu("&Cópia de Segurança")
      .subMenu("Fazer a cópia   ")
      .subMenu("Do Kova 20" + yy + "    ")
      .menuItem("Só uma pasta  ", cmd(71, 1, 1))
      .menuItem("Todas Pastas  ", cmd(71, 1, 2))
      .endMenu()
      .menuItem("Da Receita 20" + yy, cmd(71, 2, 1))
      .endMenu()
      .menuItem("Compacta todos no " + x + ":", cmd(72, 1))
      .subMenu("Compacta uma Pasta")
      .menuItem("Do Kova 20" + yy, cmd(73, 1))
      .menuItem("Da Receita 20" + yy, cmd(73, 2))
      .endMenu()
      .separator()
      .subMenu("Recuperar a cópia")
      .menuItem("Do Kova 20" + yy, cmd(74, 1))
      .menuItem("Da Receita 20" + yy, cmd(74, 2))
      .endMenu()
      .menuItem("Descompacta todos do " + x + ":", cmd(75, 1))
      .subMenu("Descompacta uma Pasta")
      .menuItem("Do Kova 20" + yy, cmd(76, 1))
      .menuItem("Da Receita 20" + yy, cmd(76, 2))
      .endMenu()
      .separator()
      .menuItem("Informa o processador", cmd(77))
      .endMenu();
}

}  // namespace

void buildMainMenu(screen::LMenu& menu) {
  declaracao(menu);
  opcoes(menu);
  selecao(menu);
  impressao(menu);
  enviaIrpf(menu);
  copiaSeguranca(menu);
  menu.menuItem("&Fim", cmd(91));
}

}  // namespace tx::shell
