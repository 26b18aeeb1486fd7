// The guidance notices of the return menu, with the alternative keys of this terminal.
#include "state.h"

namespace tx::screen {

std::vector<std::string> guidanceLines(int section) {
  std::vector<std::string> l;
  if (section == 121) {
    l = {"Alt   No menu inicial (fora da declaração) marca ou desmarca a letra sublinhada no menu.",
         "Quando marcada basta digitar a letra marcada (em maiúscula) para ir no item selecionado.",
         "Teclas de movimentação rápida nas telas tipo 'browse'",
         "Home - Vai para a primeira coluna que aparece na tela.",
         "End  - Vai para a última coluna que aparece na tela.",
         "Ctrl - Home Vai para a primeira coluna do browse",
         "Ctrl End  - Vai para a última coluna do browse",
         "Page Down - Vai última linha que aparece na tela.",
         "Page Up   - Vai para a primeira linha que aparece na tela.",
         "Ctrl Page Down - Vai última linha do Browse",
         "Ctrl Page Up   - Vai para a primeira linha do Browse",
         "Dentro de uma linha de edição",
         "Ctrl Y Apaga a linha a partir do cursor.",
         "End  Fim da linha",
         "Home  Começo da linha",
         "Ctrl setas direita ou esquerda - pula palavras conforme a direção da seta."};
  } else if (section == 122) {
    l = {"Alt + Marca com S todas pessoas em uma tela de seleção aberta.",
         "Alt + Na tela F1 mostra todos os campos da linha selecionada.",
         "Alt - Marca com N todas pessoas em uma tela de seleção aberta.",
         "Alt A (Altera) Muda a o preenchimento usada na Física ou no ZEB ",
         "Alt B (Busca) valores dos sinais de riqueza no balanço.",
         "      Na tela F1- busca os bancos se na fonte pag. ou no CNPJ",
         "Alt C (Copia) Transfere o texto copiado pelo o ALT M para o campo",
         "Alt E (Elimina) Elimina n linhas na declaração de bens e ônus",
         "Alt H (Hora) Liga/Desliga Relógio (Desliga após tempo sem uso)",
         "Alt J (Junta) Nos BENS cols dado salvo pelo Alt M no fim de uma linha",
         "Alt L (Linha) Inclui N linhas na declaração de bens e ônus",
         "Alt K Abre a calculadora do Windows",
         "Alt M (Move) Transfere linha ou um campo para a memória",
         "Alt N Alterna a opção de transferir o C.Leão pago ou devido ",
         "Alt O No L.Caixa da PF ou ZEB organiza pela coluna que estiver.",
         "      No Cod de Bens,Dividas (PF ou ZEB) ordena os códigos",
         "Alt P No local do programa da receita traz o endereço padrão",
         "Alt R (Reorganizar) A numeração dos itens nos bens/dívida (IR/ZEB).",
         "Alt Q Mostra detalhes do imóvel na declaração de bens.",
         "Alt S Calculadora - Ctrl Enter-Transfere o resultado para o campo.",
         "Alt T (Termina) Termina uma declaração ou sai do programa.",
         "Alt I (Iniciar) Abre a tela de seleção do contribuinte na declaração.",
         "Alt U (US$) Transforma R$ <-> US$. Serve também como uma somadora.",
         "    Nos pagamentos de pensão(30 a 34) manda p/ F2 os valores mensais.",
         "Alt V Traz da área de transferência do Windows para o campo.",
         "Alt X ou Alt Z(Zoom) Amplia declaração de bens ou ônus ",
         "Alt W Grava a declaração e permanece na declaração",
         "Alt F1 Tela auxiliar da F1 Guarda a lista das fontes pagadoras e CNPJ",
         "Alt F1 estando no CNPJ aparecerá a lista dos Bancos com seu CNPJ",
         "Alt F3 vai para a tela do rendimento do Conjuge.",
         "Alt F4 Tela auxiliar da tela 4 (Pagamentos) p/ guardar dados repetitivos",
         "Alt F5 Tela auxiliar da tela 5 (Bens) p/ guardar dados repetitivos",
         "Alt F6 Abre na tela 5 a tela para preencher prejuízos sem G.Cap.",
         "Alt F7 Vai para a tela de pagamentos e doações.",
         "Alt 2 e 3 No LCaixa do IR e ZEB. Alt 2=inicio e Alt 3=final para uma soma",
         "Nos Bens, nas dívidas e na tela de observações (F11)",
         "Alt Up (Seta p/cima) Copia uma linha p/ a memória, somando a(s) já existente(s)",
         "Alt End. Fim da cópia feita pelo Alt Up e envia para a área do Windows",
         "Alt (Seta p/baixo) Traz para a tela a(s) linha(s) copiada(s) da área do Windows.",
         "Alt End. Fim da cópia feita pelo Alt Up e envia para a área do Windows",
         "Ctrl C Copia o campo para a área de transferência do Windows.",
         "Ctrl Enter na senha do Ecac acessa site receita. No Beneficio acessa o INSS"};
  } else {
    return l;
  }
  // Keys that some terminals cannot deliver, and what to press instead.
  l.push_back("Teclas alternativas neste terminal:");
  l.push_back("Ctrl J faz o mesmo que Ctrl Enter.");
  l.push_back("Ctrl F1 ... Ctrl F12 fazem o mesmo que Alt F1 ... Alt F12.");
  return l;
}

void showGuidance(int section) { AVISOSN(guidanceLines(section), 1); }

}  // namespace tx::screen
