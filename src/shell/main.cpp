// tx2022: the program's entry point: the interactive program, or one batch subcommand.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <utility>

#include "tx/shell/batch.h"
#include "tx/shell/batch_cashbook.h"
#include "tx/shell/batch_darf.h"
#include "tx/shell/batch_rural.h"
#include "tx/shell/batch_leao.h"
#include "tx/shell/edition.h"
#include "tx/shell/program.h"
#include "tx/shell/startup.h"

int main(int argc, char** argv) {
  CLI::App app{std::string(tx::shell::PROGRAM_NAME) + " - declarações do IRPF 2022"};
  tx::shell::BatchOptions batch;
  std::string terminalArg;
  app.add_option("terminal", terminalArg, "Número do terminal (a variável TERMINAL prevalece)");

  auto common = [&](CLI::App* sub) {
    sub->add_option("--program-dir", batch.programDir, "Pasta do programa");
    sub->add_option("--data-dir", batch.dataDir, "Pasta de dados (senão a pasta atual do terminal)");
    sub->add_option("--terminal", batch.terminal, "Número do terminal (padrão 00)");
  };
  std::string loadFile, dumpCpf;
  auto* load = app.add_subcommand("load", "Grava declarações de um arquivo JSON nas tabelas da pasta");
  load->add_option("FILE", loadFile, "Arquivo JSON (objeto, lista ou JSON Lines)")->required();
  common(load);
  auto* dump = app.add_subcommand("dump", "Mostra uma declaração em JSON");
  dump->add_option("CPF", dumpCpf, "CPF, 11 dígitos")->required();
  common(dump);
  std::string calcCpf;
  bool calcAll = false, calcSave = false;
  auto* calc = app.add_subcommand("calc", "Calcula declarações e mostra os totais em JSON");
  calc->add_option("CPF", calcCpf, "CPF, 11 dígitos");
  calc->add_flag("--all", calcAll, "Todas as declarações da pasta, na ordem do cadastro");
  calc->add_flag("--save", calcSave, "Grava os totais como na gravação final");
  common(calc);
  std::string codesTable, codesFile;
  auto* codes = app.add_subcommand("codes", "Substitui o conteúdo de uma tabela de códigos por um arquivo");
  codes->add_option("TABLE", codesTable, "Tabela (TABMUNI, TAB_MUNI, BANCOS, ...)")->required();
  codes->add_option("FILE", codesFile, "Arquivo de códigos (texto separado por tabulações)")->required();
  common(codes);
  tx::shell::ExportRequest exportRequest;
  auto* exportCmd = app.add_subcommand("export", "Transfere declarações para a pasta do programa da Receita");
  exportCmd->add_option("CPF", exportRequest.cpf, "CPF, 11 dígitos");
  exportCmd->add_flag("--all", exportRequest.all, "Todas as declarações da pasta, na ordem do cadastro");
  exportCmd->add_flag("--index", exportRequest.index, "Recupera a lista de declarações (iddeclaracoes.xml)");
  exportCmd->add_option("--out", exportRequest.out, "Pasta de dados do programa da Receita (senão a do CONFIG)");
  exportCmd->add_option("--hash-tool", exportRequest.hashTool, "Programa de controle (caminho ou lista JSON)");
  exportCmd->add_flag("--yes", exportRequest.yes, "Transfere também declarações com problema de caixa ou já entregues");
  exportCmd->add_option("--status", exportRequest.sentStatus, "Estatus das declarações transferidas (1 a 99)")
      ->check(CLI::Range(1, 99));
  common(exportCmd);
  tx::shell::PrintRequest printReq;
  auto* print = app.add_subcommand("print", "Imprime declarações no arquivo de impressão, em PDF ou numa impressora");
  print->add_option("CPF", printReq.cpf, "CPF, 11 dígitos");
  print->add_flag("--all", printReq.all, "Todas as declarações da pasta, na ordem do cadastro");
  print->add_option("--what", printReq.what, "O que imprimir (1 IRenda modo Receita, 2 modo próprio, 9 avisos e notas...)")
      ->required();
  print->add_option("--set", printReq.set, "Conjunto de páginas (1 Tudo na declaração ... 11)");
  print->add_option("--pages", printReq.pages, "Páginas, por exemplo 1-4,9");
  print->add_option("--copies", printReq.copies, "Número de vias (1 a 9)");
  print->add_option("--lines", printReq.lines, "Linhas por folha (50 a 66)");
  print->add_option("--txt", printReq.txt, "Grava o arquivo de impressão (texto 850, CR LF, FF)");
  print->add_option("--pdf", printReq.pdf, "Grava o PDF (A4)");
  print->add_option("--printer", printReq.printer, "Fila CUPS para onde enviar");
  common(print);
  std::string gainsCpf;
  auto* gainsCmd = app.add_subcommand("gains", "Ganhos de capital e renda variável de uma declaração, em JSON");
  gainsCmd->add_option("CPF", gainsCpf, "CPF, 11 dígitos")->required();
  common(gainsCmd);
  auto* updateCodes =
      app.add_subcommand("update-codes", "Atualiza as tabelas de códigos instaladas com as listas desta versão");
  common(updateCodes);
  std::string docKind, docValue;
  auto* checkDoc = app.add_subcommand("check-doc", "Confere os dígitos de um número de documento");
  checkDoc->add_option("KIND", docKind, "cpf, caepf, cnpj, cpfcnpj, nit, nirf, renavam ou recibo")->required();
  checkDoc->add_option("VALUE", docValue, "O número, com ou sem separadores")->required();
  // --- import of the official program's files ---
  tx::shell::ImportRequestOptions importReq;
  auto* importCmd = app.add_subcommand("import", "Importa declarações e recibos do programa da Receita");
  importCmd->add_option("FILE", importReq.files, "Arquivos .DEC, .DBK, .BAK, .REC ou pastas")->required();
  importCmd->add_flag("--receipts", importReq.receipts, "Somente número do recibo, data de entrega e pendências");
  importCmd->add_flag("--pre-filled", importReq.preFilled, "Declaração pré-preenchida da Receita");
  importCmd->add_flag("--carne-leao", importReq.carneLeao, "Arquivo exportado pelo programa do Carnê-Leão");
  importCmd->add_flag("--create", importReq.create, "Cria o contribuinte que não está na pasta");
  importCmd->add_flag("--yes", importReq.yes, "Importa também declarações finais de espólio e de saída");
  importCmd->add_flag("--rural", importReq.rural, "Somente a Atividade Rural");
  common(importCmd);
  tx::shell::ReceiptsRequest receiptsReq;
  auto* receiptsCmd = app.add_subcommand("receipts", "Busca recibos das declarações transmitidas");
  receiptsCmd->add_option("--year", receiptsReq.year, "Resumo das declarações transmitidas no exercício");
  receiptsCmd->add_option("--rotajava", receiptsReq.rotaJava, "Pasta de dados do programa da Receita");
  common(receiptsCmd);
  // --- end of import ---
  // tx2022 darf: the DARF payment forms of a return.
  tx::shell::DarfCommand darfReq;
  auto* darf = app.add_subcommand("darf", "Calcula os DARFs de uma declaração (JSON) e os imprime em texto ou PDF");
  darf->add_option("CPF", darfReq.cpf, "CPF, 11 dígitos")->required();
  darf->add_option("--kind", darfReq.kind, "Tipo: 1 quotas, 2 carnê-leão, 3 ganho de capital, 4 renda variável, "
                                           "5 fundos, 6 multa por atraso, 7 ECA, 8 moeda estrangeira, 9 DARF digitado, 11 idoso")
      ->required();
  darf->add_option("--quota", darfReq.quota, "Quota ou quotas (3 ou 2-4); senão todas");
  darf->add_option("--month", darfReq.month, "Mês ou meses (5 ou 1-12); senão os meses com imposto a pagar");
  darf->add_option("--gain", darfReq.gain, "Número do ganho de capital");
  darf->add_option("--dependent", darfReq.dependent, "CPF do dependente (carnê-leão, renda variável)");
  darf->add_option("--pay-date", darfReq.payDate, "Data do pagamento AAAA-MM-DD (senão hoje)");
  darf->add_flag("--separate", darfReq.separate, "Quotas que não serão pagas juntas: só o valor de cada quota");
  darf->add_option("--sheet", darfReq.sheet, "1 folha comum (padrão) ou 3 formulário pré-impresso");
  darf->add_option("--copies", darfReq.copies, "Vias de cada DARF (pelo menos 2)");
  darf->add_option("--txt", darfReq.txt, "Grava o arquivo de impressão (texto 850, CR LF, FF)");
  darf->add_option("--pdf", darfReq.pdf, "Grava o PDF (A4)");
  darf->add_option("--due", darfReq.due, "Data de vencimento AAAA-MM-DD no lugar da calculada");
  darf->add_option("--typed", darfReq.typed, "Tipo 9: arquivo JSON com os campos do DARF (- lê a entrada padrão)");
  common(darf);
  tx::shell::DarfDatesCommand darfDatesReq;
  auto* darfDates = app.add_subcommand("darf-dates", "Datas de vencimento das quotas e valor do dólar (Altera data Darf)");
  darfDates->add_option("--set", darfDatesReq.set, "Quota N vence na data: N=AAAA-MM-DD (repetível)");
  darfDates->add_option("--dollar", darfDatesReq.dollar, "Valor US$ (até 4 decimais)");
  common(darfDates);
  // tx2022 mark: the register's selection marks
  tx::shell::MarkRequest markReq;
  auto* markCmd = app.add_subcommand("mark", "Marca declarações do cadastro para as opções de vários contribuintes");
  markCmd->add_option("CPF", markReq.cpfs, "CPFs, 11 dígitos");
  markCmd->add_flag("--all", markReq.all, "Todas as declarações da pasta");
  markCmd->add_flag("--off", markReq.off, "Desmarca em vez de marcar");
  common(markCmd);
  // tx2022 check: the pendency check of returns.
  std::string checkCpf;
  bool checkAll = false;
  auto* checkCmd = app.add_subcommand("check", "Confere as pendências de declarações (JSON) e grava os avisos");
  checkCmd->add_option("CPF", checkCpf, "CPF, 11 dígitos");
  checkCmd->add_flag("--all", checkAll, "Todas as declarações da pasta, na ordem do cadastro");
  common(checkCmd);
  // --- rural activity: the LCDPR file ---
  tx::shell::LcdprRequest lcdprReq;
  auto* lcdprCmd = app.add_subcommand("lcdpr", "Gera o arquivo do Livro Caixa Digital do Produtor Rural (LCDPR)");
  lcdprCmd->add_option("CPF", lcdprReq.cpf, "CPF, 11 dígitos")->required();
  lcdprCmd->add_option("--out", lcdprReq.out, "Pasta onde gravar o arquivo (senão a pasta do programa)");
  common(lcdprCmd);
  tx::shell::LcdprImportRequest lcdprImportReq;
  auto* lcdprImportCmd = app.add_subcommand("lcdpr-import", "Importa um arquivo do LCDPR para a declaração do seu CPF");
  lcdprImportCmd->add_option("FILE", lcdprImportReq.file, "Arquivo LCDPR (.txt)")->required();
  lcdprImportCmd->add_flag("--create", lcdprImportReq.create, "Cria o contribuinte que não está na pasta");
  common(lcdprImportCmd);
  std::string cashBookCpf, cashBookFile;
  auto* cashBookCmd =
      app.add_subcommand("rural-cashbook-import", "Importa o arquivo do livro caixa da atividade rural para uma declaração");
  cashBookCmd->add_option("CPF", cashBookCpf, "CPF, 11 dígitos")->required();
  cashBookCmd->add_option("FILE", cashBookFile, "Arquivo do livro caixa rural")->required();
  common(cashBookCmd);
  // --- end of rural activity ---
  // tx2022 entries / cashbook: account entries and the cash book of a return.
  tx::shell::EntriesCommand entriesReq;
  auto* entries = app.add_subcommand("entries", "Lançamentos por conta de uma declaração: lista, inclui, transfere");
  entries->add_option("CPF", entriesReq.cpf, "CPF, 11 dígitos")->required();
  entries->add_option("--add", entriesReq.add, "Inclui os lançamentos de um arquivo JSON (lista de lançamentos)");
  entries->add_flag("--transfer", entriesReq.transfer, "Transfere os lançamentos pendentes para a declaração");
  common(entries);
  tx::shell::CashBookCommand cashBookReq;
  auto* cashBook = app.add_subcommand("cashbook", "Imprime o livro caixa de uma declaração em texto ou PDF");
  cashBook->add_option("CPF", cashBookReq.cpf, "CPF, 11 dígitos")->required();
  cashBook->add_flag("--rural", cashBookReq.rural, "Livro caixa da atividade rural");
  cashBook->add_option("--months", cashBookReq.months, "Mês ou meses (3 ou 3-5); senão o ano todo, com os termos");
  cashBook->add_flag("--page-per-month", cashBookReq.pagePerMonth, "Avança página em cada mês");
  cashBook->add_flag("--carry", cashBookReq.carry, "Calcula e imprime o saldo anterior");
  cashBook->add_flag("--summary", cashBookReq.summary, "Livro rural: imprime o resumo de todos os meses");
  cashBook->add_option("--txt", cashBookReq.txt, "Grava o arquivo de impressão (texto 850, CR LF, FF)");
  cashBook->add_option("--pdf", cashBookReq.pdf, "Grava o PDF (A4)");
  common(cashBook);
  // tx2022 leao: the carnê-leão grids of a return.
  tx::shell::LeaoCommand leaoReq;
  auto* leao = app.add_subcommand("leao", "Carnê-leão mês a mês de uma declaração (JSON); digita meses nos modos 2 e 4");
  leao->add_option("CPF", leaoReq.cpf, "CPF, 11 dígitos")->required();
  leao->add_option("--set", leaoReq.set, "MÊS:COLUNA=VALOR (colunas 2 P.Física, 3 Exterior, 4 Livro Caixa, "
                                         "5 Dependentes+Previdência, 6 Leão pago)");
  leao->add_option("--dependent", leaoReq.dependent, "CPF do dependente cujos meses são digitados");
  leao->add_flag("--yes", leaoReq.yes, "O excesso da coluna 5 é Previdência");
  leao->add_option("--pay-date", leaoReq.payDate, "Data do pagamento dos atrasados AAAA-MM-DD");
  leao->add_flag("--save", leaoReq.save, "Grava os meses e os totais na pasta");
  common(leao);
  // tx2022 simulate: the simulations of the tax screen.
  tx::shell::SimulateRequest simulateReq;
  auto* simulate = app.add_subcommand("simulate", "Simulações da tela do imposto de uma declaração, em JSON");
  simulate->add_option("CPF", simulateReq.cpf, "CPF, 11 dígitos")->required();
  simulate->add_option("--balance", simulateReq.balance, "Saldo desejado (negativo: restituição): a renda necessária");
  simulate->add_option("--deduction", simulateReq.deduction, "Dedução a mais (modelo completo): o saldo resultante");
  simulate->add_option("--income", simulateReq.income, "Renda (modelo simplificado): o desconto e o imposto");
  common(simulate);
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int status = app.exit(e);
    return status != 0 && *checkDoc ? 2 : status;  // check-doc: 2 is a usage error
  }
  if (*checkDoc) return tx::shell::batchCheckDoc(docKind, docValue, std::cout, std::cerr);

  if (*calc && calcAll == !calcCpf.empty()) {
    std::cerr << "Informe um CPF ou --all\n";
    return 1;
  }
  if (*exportCmd && !exportRequest.index && exportRequest.all == !exportRequest.cpf.empty()) {
    std::cerr << "Informe um CPF ou --all\n";
    return 1;
  }
  if (*print && printReq.all == !printReq.cpf.empty()) {
    std::cerr << "Informe um CPF ou --all\n";
    return 1;
  }
  if (*markCmd) {
    batch.readOnly = !markReq.all && markReq.cpfs.empty();
    if (!tx::shell::prepareBatch(batch, std::cerr)) return 1;
    return tx::shell::batchMark(markReq, std::cout, std::cerr);
  }
  if (*checkCmd) {
    if (checkAll == !checkCpf.empty()) {
      std::cerr << "Informe um CPF ou --all\n";
      return 1;
    }
    if (!tx::shell::prepareBatch(batch, std::cerr)) return 1;
    return tx::shell::batchCheck(checkCpf, checkAll, std::cout, std::cerr);
  }
  if (*lcdprCmd || *lcdprImportCmd || *cashBookCmd) {
    batch.readOnly = lcdprCmd->parsed();
    if (!tx::shell::prepareBatch(batch, std::cerr)) return 1;
    if (*lcdprCmd) return tx::shell::batchLcdpr(lcdprReq, std::cout, std::cerr);
    if (*cashBookCmd) return tx::shell::batchRuralCashBookImport(cashBookCpf, cashBookFile, std::cout, std::cerr);
    return tx::shell::batchLcdprImport(lcdprImportReq, std::cout, std::cerr);
  }
  if (*entries || *cashBook) {
    batch.readOnly = *entries && entriesReq.add.empty() && !entriesReq.transfer;
    if (!tx::shell::prepareBatch(batch, std::cerr)) return 1;
    if (*entries) return tx::shell::batchEntries(entriesReq, std::cout, std::cerr);
    return tx::shell::batchCashBook(cashBookReq, std::cout, std::cerr);
  }
  if (*leao) {
    batch.readOnly = !leaoReq.save;
    if (!tx::shell::prepareBatch(batch, std::cerr)) return 1;
    return tx::shell::batchLeao(leaoReq, std::cout, std::cerr);
  }
  if (*simulate) {
    batch.readOnly = true;
    if (!tx::shell::prepareBatch(batch, std::cerr)) return 1;
    return tx::shell::batchSimulate(simulateReq, std::cout, std::cerr);
  }
  if (*darf) {
    if (!tx::shell::prepareBatch(batch, std::cerr)) return 1;
    return tx::shell::batchDarf(darfReq, std::cout, std::cerr);
  }
  if (*darfDates) {
    if (!tx::shell::prepareBatch(batch, std::cerr)) return 1;
    return tx::shell::batchDarfDates(darfDatesReq, std::cout, std::cerr);
  }
  if (*load || *dump || *calc || *codes || *updateCodes || *exportCmd || *print || *importCmd || *receiptsCmd ||
      *gainsCmd) {
    batch.readOnly = *dump || *gainsCmd || (*calc && !calcSave);
    if (!tx::shell::prepareBatch(batch, std::cerr)) return 1;
    if (*exportCmd) return tx::shell::batchExport(exportRequest, std::cout, std::cerr);
    if (*importCmd) return tx::shell::batchImport(importReq, std::cout, std::cerr);
    if (*receiptsCmd) return tx::shell::batchReceipts(receiptsReq, std::cout, std::cerr);
    if (*gainsCmd) return tx::shell::batchGains(gainsCpf, std::cout, std::cerr);
    if (*load) return tx::shell::batchLoad(loadFile, std::cout, std::cerr);
    if (*codes) return tx::shell::batchCodes(codesTable, codesFile, std::cout, std::cerr);
    if (*updateCodes) return tx::shell::batchUpdateCodes(std::cout, std::cerr);
    if (*print) return tx::shell::batchPrint(printReq, std::cout, std::cerr);
    if (*calc) return tx::shell::batchCalc(calcCpf, calcAll, calcSave, std::cout, std::cerr);
    return tx::shell::batchDump(dumpCpf, std::cout, std::cerr);
  }
  // The terminal number: from 0 to 99, or the program does not start (it would open another
  // operator's settings).
  const char* envTerminal = std::getenv("TERMINAL");
  for (const auto& [given, from] : {std::pair<std::string, const char*>{terminalArg, "O terminal"},
                                    {envTerminal ? envTerminal : "", "A variável TERMINAL"}})
    if (!given.empty() && !tx::shell::twoDigits(given)) {
      std::cerr << "tx2022: " << from << " \"" << given << "\" não é um número de 00 a 99.\n"
                << "Uso: tx2022 [terminal]   (tx2022 --help mostra os comandos)\n";
      return 2;
    }
  std::optional<std::string> terminal;
  if (!terminalArg.empty()) terminal = terminalArg;
  return tx::shell::MAIN(terminal);
}
