// The notice catalogue of the pendency check: one row per notice code, with its grade, the text
// a note starts with (the check appends the detail) and the screen where the data is entered.
// The texts are this system's own; codes are stable (they are stored in IMP11's CODERR).
#include <algorithm>

#include "tx/entry/pendency_check.h"

namespace tx::entry {
namespace {

using G = Grade;

constexpr NoticeEntry kCatalogue[] = {
    {1, G::Info, "Rendimento de tributacao exclusiva negativo", 3},
    {2, G::Info, "Rendimento isento negativo", 3},
    {6, G::Danger, "Rendimento de ganho de capital sem ganho de capital lancado", 3},
    {8, G::Attention, "Falta o numero do titulo de eleitor", 6},
    {10, G::Attention, "Mes com rendimento de P.Fisica acima de 3 vezes a media", 2},
    {14, G::Error, "Imposto retido maior que o rendimento", 1},
    {15, G::Error, "Dependente sem nome", 4},
    {16, G::Error, "Dependente sem o codigo de dependencia", 4},
    {17, G::Error, "Dependente sem a data de nascimento", 4},
    {18, G::Error, "Pagamento sem o nome do beneficiario", 4},
    {19, G::Error, "Pagamento sem o CPF/CNPJ do beneficiario", 4},
    {20, G::Error, "Ganho de capital de imovel sem endereco, CEP ou municipio", 9},
    {21, G::Error, "Endereco incompleto (logradouro, CEP, municipio ou UF)", 6},
    {22, G::Danger, "Saldo de caixa negativo: variacao patrimonial a descoberto", 10},
    {23, G::Danger, "Participacao societaria sem o custo de aquisicao", 9},
    {24, G::Info, "Ha bens sem despesas de manutencao lancadas", 10},
    {25, G::Info, "Nao ha despesas usuais do contribuinte lancadas", 10},
    {26, G::Danger, "Fonte pagadora sem nenhum valor", 1},
    {27, G::Error, "Pagamento sem valor", 4},
    {28, G::Error, "CPF do inventariante sem o nome", 5},
    {29, G::Error, "CPF do dependente invalido:", 4},
    {30, G::Error, "Percentuais dos herdeiros nao somam 100% no bem", 5},
    {31, G::Error, "Pagamento sem o codigo", 4},
    {32, G::Error, "Dados da partilha ou da escritura incompletos", 5},
    {33, G::Error, "Percentuais padrao dos herdeiros nao somam 100%", 5},
    {34, G::Error, "Falta o codigo do municipio", 6},
    {35, G::Error, "Pensao alimenticia sem o numero do alimentando", 4},
    {36, G::Danger, "Valor do bem difere do copiado na partilha dos herdeiros", 5},
    {40, G::Danger, "Total de bens de 31/12 do ano anterior difere da original", 5},
    {41, G::Danger, "Total de dividas de 31/12 do ano anterior difere da original", 5},
    {45, G::Error, "Rendimento de dependente sem o CPF do dependente", 1},
    {46, G::Error, "Dependente sem CPF: obrigatorio para", 4},
    {47, G::Error, "Pagamento com numero de dependente inexistente", 4},
    {48, G::Error, "Pensao com numero de alimentando inexistente", 4},
    {49, G::Attention, "Despesas medicas acima de R$ 40.000,00: confira os recibos", 4},
    {50, G::Info, "Bens no exterior acima de US$ 100 mil: declaracao ao Bacen", 5},
    {51, G::Info, "Nao ha despesas usuais do espolio lancadas", 10},
    {52, G::Attention, "Plano de saude e despesas medicas acima de R$ 30.000,00", 4},
    {53, G::Error, "Retificadora sem o numero do recibo da declaracao original", 6},
    {54, G::Attention, "Falta o numero do recibo da declaracao de", 6},
    {55, G::Danger, "Filho ou enteado de ate 21 anos: use o codigo 21 ou 24", 4},
    {56, G::Error, "Dependente acima da idade permitida para o codigo", 4},
    {57, G::Danger, "Filho ou enteado de 22 a 24 anos so se cursar escola", 4},
    {58, G::Error, "Espolio sem o CPF ou o nome do inventariante", 5},
    {60, G::Error, "Ganho de capital de imovel sem a especificacao", 9},
    {61, G::Error, "Esse pagamento exige o CNPJ do beneficiario:", 4},
    {62, G::Error, "Esse pagamento exige o CPF do beneficiario:", 4},
    {63, G::Error, "Ganho de capital de bem movel sem a especificacao", 9},
    {64, G::Error, "Ganho de capital de participacao sem a especificacao", 9},
    {65, G::Error, "Atividade rural sem imovel explorado", 12},
    {66, G::Error, "Imovel rural sem o nome", 12},
    {67, G::Error, "Imovel rural sem a area", 12},
    {68, G::Error, "Imovel rural sem o NIRF", 12},
    {69, G::Error, "Imovel rural sem o percentual de participacao", 12},
    {70, G::Error, "Imovel rural sem a condicao de exploracao", 12},
    {71, G::Error, "Imovel rural sem a localizacao", 12},
    {72, G::Error, "Imovel rural sem o codigo", 12},
    {73, G::Attention, "Rendimento do trabalho menor que as despesas do livro caixa", 2},
    {74, G::Error, "Lucros e dividendos com fonte pagadora sem CNPJ", 1},
    {75, G::Error, "Acumulado com tributacao exclusiva sem o numero de meses", 1},
    {77, G::Error, "Esse codigo de pagamento nao admite dependente", 4},
    {78, G::Error, "Ganho de capital com recebido maior que o valor da venda", 9},
    {79, G::Attention, "Doacoes e herancas recebidas: confira o ITCMD", 3},
    {80, G::Attention, "Doacao efetuada: confira o ITCMD do estado", 4},
    {81, G::Error, "Falta o nome da fonte", 1},
    {82, G::Error, "Falta a descricao do rendimento", 1},
    {83, G::Error, "Falta preencher", 0},
    {84, G::Error, "Falta o CNPJ/CPF da fonte pagadora", 1},
    {85, G::Danger, "Pais ou avos com idade incompativel com a do titular", 4},
    {86, G::Attention, "Doacao de R$ 30.000,00 ou mais: confira a DOI do ITCMD", 4},
    {87, G::Attention, "Doacao ou heranca de R$ 30.000,00 ou mais recebida", 3},
    {88, G::Error, "Codigo de pagamento inexistente neste ano: exclua-o", 4},
    {91, G::Error, "Rendimento de carne-leao em mes apos a partilha", 2},
    {92, G::Danger, "CPF do conjuge difere do CPF do dependente conjuge", 4},
    {93, G::Danger, "Bem sem valor em 31/12 na declaracao final", 5},
    {99, G::Danger, "", 0},
};

}  // namespace

const char* gradeName(Grade g) {
  switch (g) {
    case Grade::Error: return "erro";
    case Grade::Danger: return "perigo";
    case Grade::Attention: return "atencao";
    default: return "aviso";
  }
}

std::span<const NoticeEntry> noticeCatalogue() { return kCatalogue; }

const NoticeEntry* noticeEntry(int code) {
  auto it = std::lower_bound(std::begin(kCatalogue), std::end(kCatalogue), code,
                             [](const NoticeEntry& e, int c) { return e.code < c; });
  return it != std::end(kCatalogue) && it->code == code ? it : nullptr;
}

}  // namespace tx::entry
