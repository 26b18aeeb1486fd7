// The print commands of the main menu: printer choice (45), print the selection (51), reprint (52).
#include <algorithm>
#include <filesystem>
#include <optional>

#include "config_record.h"
#include "gains_screens.h"
#include "register.h"
#include "tx/entry/marking_list.h"
#include "tx/payments/cash_book.h"
#include "tx/entry/return_tables.h"
#include "tx/reports/page_render.h"
#include "tx/reports/print_files.h"
#include "tx/reports/print_job.h"
#include "tx/reports/printers.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/pager.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/shell/batch_darf.h"
#include "tx/shell/edition.h"
#include "tx/shell/print_prompts.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/codepage.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

// A failed write of the printer record, told to the operator.
void reportWrite(const Status& written, const Status& unlocked) {
  if (!written) screen::AVISOSN(written.message, 8);
  else if (!unlocked) screen::AVISOSN(unlocked.message, 8);
}

constexpr int LISTAIMP = 57;

}  // namespace

void CRIA_SEQ() {
  ProgramState& s = programState();
  int previous = workAreas().selected();
  if (ABERTURA(LISTAIMP)) {
    Table* t = selectArea(LISTAIMP);
    if (!t->seek(std::string(s.NUSU)) && ADD_REC(5)) {
      Status st = t->put("NRO_TERM", s.NUSU);
      if (st) st = t->put("NOMEIMP", std::string(reports::NAO_DOS));
      if (st) st = t->put("IPADRAO", reports::defaultPrinter());
      reportWrite(st, t->unlock());
    }
    s.NOMEIMP = trimBlanks(t->str("NOMEIMP"));
    workAreas().close(LISTAIMP);
  }
  if (s.NOMEIMP.empty()) s.NOMEIMP = reports::NAO_DOS;
  workAreas().select(previous);
}

namespace {

// The choice written to the terminal's record with the pitch codes.
void storePrinter(const std::string& name) {
  ProgramState& s = programState();
  s.NOMEIMP = name;
  int previous = workAreas().selected();
  if (ABERTURA(LISTAIMP)) {
    Table* t = selectArea(LISTAIMP);
    if (t->seek(std::string(s.NUSU)) && REC_LOCK(5)) {
      Status st = t->put("NOMEIMP", name);
      if (st) st = t->put("SEQ0", std::string(1, reports::STRING1));
      if (st) st = t->put("SEQ1", std::string(1, reports::STRING0));
      reportWrite(st, t->unlock());
    }
    workAreas().close(LISTAIMP);
  }
  workAreas().select(previous);
}

// ESC_IMP: the CUPS queues, "NAO DOS" and "Sem Impressora"; Esc does not leave the list.
void ESC_IMP() {
  ProgramState& s = programState();
  std::vector<std::string> names = reports::printerQueues();
  if (names.empty()) screen::AVISOSN("Não há impressora Instalada !!", 0);
  names.push_back(reports::NAO_DOS);
  names.push_back(reports::SEM_IMPRESSORA);
  std::vector<std::vector<Value>> rows;
  for (const auto& n : names) rows.push_back({Value(n)});
  screen::VectorSource src(rows);
  auto at = std::find(names.begin(), names.end(), trimBlanks(s.NOMEIMP));
  src.pos = at == names.end() ? std::min<long>(2, long(names.size()) - 1) : long(at - names.begin());

  const int top = 3, left = 20, width = 33, bottom = top + std::min<int>(15, int(names.size()) + 3) - 1;
  screen::Surface& sf = screen::display().surface();
  auto saved = sf.save(top, left, bottom, left + width - 1);
  sf.fill(top, left, bottom, left + width - 1, U' ', 0x1F);
  sf.write(top, left, "   Seleção da impressora", 0x1F);
  screen::Browse list(src, top + 1, left, bottom, left + width - 1);
  list.columns.push_back({"", "", 0, width - 2});
  for (;;) {
    screen::Event e = list.run();
    if (e.key == screen::key::Enter) break;
  }
  sf.restore(top, left, bottom, left + width - 1, saved);
  storePrinter(std::get<std::string>(src.value(0)));
}

// PAREIMP: Esc between contributors asks whether to abandon the job.
bool abandoned() {
  for (auto e = screen::display().poll(); e; e = screen::display().poll())
    if (e->key == screen::key::Esc) return screen::AVISOSN("Abandona a impressão ?", 2) == "S";
  return false;
}

// "Informe nome do Grupo: ": the group file's name (the program folder's name + ".grp"); nullopt
// on Esc or an empty name.
std::optional<std::string> askGroupFile() {
  Value v = std::string();
  screen::MensArgs a;
  a.var = &v;
  a.width = 20;
  a.column = "C";
  screen::MENS(4, "Informe nome do Grupo: ", a);
  if (screen::vars().ULTTECLA == screen::key::Esc) return std::nullopt;
  auto name = reports::groupFileName(std::get<std::string>(v));
  if (!name) return std::nullopt;
  return programState().ARQDEF + *name;
}

// BUSGRUPO(1): a new group of the contributors marked in the register (IMPRE = "S"); false on Esc.
bool createGroup(std::vector<std::string>& cpfs) {
  for (;;) {
    auto path = askGroupFile();
    if (!path) return false;
    if (reports::readWholeFile(*path) && screen::AVISOSN("Grupo já existente! Recriar?", 2) != "S") continue;
    if (!entry::markRegister(entry::registerMarking(53, 0, [](int c) { return VE_STAT(c, 3); }))) return false;
    cpfs = entry::registerCpfs(true);
    if (std::string e = reports::writePrivateFile(*path, reports::groupFileText(cpfs)); !e.empty()) {
      screen::AVISOSN(*path + ": " + e, 8);
      return false;
    }
    return true;
  }
}

// BUSGRUPO(2): the group's CPFs; false on Esc.
bool loadGroup(std::vector<std::string>& cpfs) {
  for (;;) {
    auto path = askGroupFile();
    if (!path) return false;
    auto text = reports::readWholeFile(*path);
    if (!text) {
      screen::AVISOSN("Grupo não encontrado!", 8);
      continue;
    }
    cpfs = reports::readGroupText(*text);
    return true;
  }
}

// "Escolha o número abaixo": the number of the option chosen, 0 on Esc.
int chooseNumber(const std::vector<std::string>& options) {
  int b = screen::MSGALERT(std::vector<std::string>{"Escolha o número abaixo"}, options, "", "");
  return b >= 1 && b <= int(options.size()) ? b : 0;
}

// A box with a range of two two-digit numbers: `first` and `second` label the fields; false on
// Esc (the values stay as they were).
bool rangeBox(const std::string& title, const std::string& first, const std::string& second, int& from, int& to) {
  const int width = int(utf8Length(first + "   " + second + "   ")) + 4;
  const int left = (80 - width) / 2;
  screen::LDialog* d = screen::LDLGSHOW(10, left, 12, left + width, title);
  if (!d) return false;
  auto& sf = screen::display().surface();
  const auto attr = screen::attrOf(d->colour);
  const int firstCol = left + 2 + int(utf8Length(first));
  const int secondCol = firstCol + 3 + int(utf8Length(second));
  sf.write(11, left + 2, first, attr);
  sf.write(11, firstCol + 3, second, attr);
  Value a = Decimal(from), b = Decimal(to);
  std::vector<screen::Get> gets(2);
  gets[0].row = gets[1].row = 11;
  gets[0].col = firstCol;
  gets[1].col = secondCol;
  gets[0].var = &a;
  gets[1].var = &b;
  gets[0].picture = gets[1].picture = "99";
  bool saved = screen::READ(gets) != screen::ReadExit::Escaped;
  d->close();
  if (!saved) return false;
  from = int(std::get<Decimal>(a).toInt());
  to = int(std::get<Decimal>(b).toInt());
  return true;
}

// The current folder's register in CPF or name order.
std::vector<std::string> registerOrder(bool byName) {
  std::vector<std::string> out;
  if (!ABERTURA(9)) return out;
  Table* t = selectArea(9);
  t->setOrder(byName ? 2 : 1);
  for (t->goTop(); !t->eof(); t->skip()) out.push_back(trimRight(t->str("CPF")));
  workAreas().close(9);
  return out;
}

// Shows the print file's pages in the pager.
void showPages(const std::string& printFile, const std::string& title) {
  std::vector<std::string> texts;
  for (const auto& p : reports::paginate(printFile)) texts.push_back(reports::pageText(p));
  screen::Pager(texts, title).run();
}

// IMP_TXT: the job file to its destination.
void send(const std::string& name, bool individual) {
  ProgramState& s = programState();
  const std::string path = s.LOCTRAB + reports::JOB_FILE;
  bool printer = s.NOMEIMP != reports::NAO_DOS && s.NOMEIMP != reports::SEM_IMPRESSORA;
  if (printer && s.MOSIMP == "S") ESC_IMP();
  if (printer && s.MOSTEL == "S") {
    auto bytes = reports::readWholeFile(path);
    if (bytes) showPages(*bytes, name);
  }
  reports::SendOutcome out = reports::sendPrintFile(s.NOMEIMP, s.LOCTRAB, name);
  if (out.showPager) {
    auto bytes = reports::readWholeFile(path);
    if (bytes) showPages(*bytes, name);
    return;
  }
  if (!out.error.empty() && (individual || out.error != "Nada para imprimir!!")) screen::AVISOSN(out.error, 8);
}

// A list of texts in a box titled `title` at row, column; Enter chooses (the index), Esc gives
// nullopt. `start` is the entry first highlighted.
std::optional<size_t> chooseFromList(const std::string& title, const std::vector<std::string>& items, int top, int left,
                                     int width, size_t start = 0) {
  if (items.empty()) return std::nullopt;
  std::vector<std::vector<Value>> rows;
  for (const auto& n : items) rows.push_back({Value(n)});
  screen::VectorSource src(rows);
  src.pos = long(std::min(start, items.size() - 1));
  const int bottom = top + std::min<int>(15, int(items.size()) + 2);
  screen::Surface& sf = screen::display().surface();
  auto saved = sf.save(top, left, bottom, left + width - 1);
  sf.fill(top, left, bottom, left + width - 1, U' ', 0x1F);
  sf.write(top, left, title, 0x1F);
  screen::Browse list(src, top + 1, left, bottom, left + width - 1);
  list.columns.push_back({"", "", 0, width - 2});
  std::optional<size_t> chosen;
  for (;;) {
    screen::Event e = list.run();
    if (e.key == screen::key::Enter) chosen = size_t(src.pos);
    if (e.key == screen::key::Enter || e.key == screen::key::Esc) break;
  }
  sf.restore(top, left, bottom, left + width - 1, saved);
  return chosen;
}

// ESCOL_CART: the letters of the program folder (files ending in ".txt"), by name.
std::optional<std::string> ESCOL_CART() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(programState().ARQDEF, ec)) {
    const std::string n = f.path().filename().string();
    if (f.is_regular_file() && n.size() > 4 && upperAscii(n.substr(n.size() - 4)) == ".TXT" &&
        n != reports::JOB_FILE && n != reports::CONTRIBUTOR_FILE)
      names.push_back(n.substr(0, n.size() - 4));
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) return std::nullopt;
  auto i = chooseFromList("Seleçao", names, 3, 30, 20);
  if (!i) return std::nullopt;
  return names[*i];
}

}  // namespace

std::optional<std::string> PEGA_CARTA() {
  Value v = std::string();
  screen::MensArgs a;
  a.var = &v;
  a.width = 8;
  a.picture = "@!";
  a.column = "C";
  screen::LDialog& mainw = screen::mainWindow();
  mainw.setKey(screen::key::F(1), [] {
    auto name = ESCOL_CART();
    if (!name || !screen::activeGet()) return;
    // Into the field being typed, as a paste would put it (the clipboard given back after).
    const std::string kept = screen::display().clipboard();
    screen::display().setClipboard(*name);
    screen::LGETCLIPBOARD();
    screen::display().setClipboard(kept);
  });
  screen::MENS(0, "Tecle F1 para ver as cartas disponíveis");
  screen::MENS(4, "Nome da Carta:", a);
  mainw.setKey(screen::key::F(1), nullptr);
  screen::MENS(0, "");
  if (screen::vars().ULTTECLA == screen::key::Esc) return std::nullopt;
  // Only letters and digits make the name: the file stays in the program folder.
  std::string name = upperAscii(trimBlanks(reports::safeFileNamePart(std::get<std::string>(v))));
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  if (name.empty()) return std::nullopt;
  const std::string path = programState().ARQDEF + name + ".TXT";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    screen::AVISOSN("Carta não encontrada!", 8);
    return std::nullopt;
  }
  return path;
}

bool ESCOLHE_COMO(int kind, payments::BookOptions& o) {
  static int QUEMES = 1;  // the previous choice, offered first next time
  o.MES_INIC = 1;
  o.MES_FINAL = 12;
  const std::vector<std::string> choices = {" Todos os meses    ", " Somente o Mês " + std::to_string(o.MES_INIC),
                                            " Faixa de meses  do mês " + std::to_string(o.MES_INIC) + " ao " +
                                                std::to_string(o.MES_FINAL)};
  auto chosen = chooseFromList("Selecione", choices, 1, 1, 34, size_t(QUEMES - 1));
  if (!chosen) return false;
  const int choice = int(*chosen) + 1;
  if (choice == 2) {
    for (;;) {
      Value m = Decimal(o.MES_INIC);
      screen::MensArgs a;
      a.var = &m;
      a.width = 2;
      a.picture = "99";
      a.column = "C";
      screen::MENS(4, "Somente o Mês", a);
      if (screen::vars().ULTTECLA == screen::key::Esc) return false;
      const int month = int(std::get<Decimal>(m).toInt());
      if (month >= 1 && month <= 12) {
        o.MES_INIC = o.MES_FINAL = month;
        break;
      }
    }
  } else if (choice == 3) {
    // The last month stops at 12: the monthly fields end there.
    for (;;) {
      if (!rangeBox("Faixa de meses", " do mês ", " ao ", o.MES_INIC, o.MES_FINAL)) return false;
      if (o.MES_INIC >= 1 && o.MES_INIC <= 12 && o.MES_FINAL >= o.MES_INIC && o.MES_FINAL <= 12) break;
    }
  }
  QUEMES = choice;
  const bool single = choice == 2;
  o.AVANCA_PAG = single || screen::AVISOSN("Avança página em cada mês ?", 2) == "S";
  o.CALC_SALD = o.MES_INIC != 1 && screen::AVISOSN("Calcula e Imprime saldo anterior ?", 2) == "S";
  o.IMPR_RESU = kind == 2 && screen::AVISOSN("Deseja imprimir o Resumo de Todos os meses?", 2) == "S";
  return true;
}

void CONFIMP(int mode) {
  CRIA_SEQ();
  ESC_IMP();
  if (mode == 1) programState().menuStale = true;
}

void SELECIONA() {
  ProgramState& s = programState();
  CRIA_SEQ();
  reports::JobSettings js = programJobSettings();
  js.QUEIMP = s.QUEIMP;
  js.QUEMOD = s.QUEMOD;
  js.QUEPAG = s.QUEPAG;
  js.QUECON = s.QUECON;
  js.MOSCPF = s.MOSCPF;
  js.NRO_VIAS = s.NRO_VIAS;
  js.NROLINHAS = s.NROLINHAS;
  js.naoDos = s.NOMEIMP == reports::NAO_DOS;
  js.LOCTRAB = s.LOCTRAB;
  js.NUSU = s.NUSU;
  if ((s.QUEIMP == 1 || s.QUEIMP == 2) && s.QUEPAG == 6) {
    int b = screen::MSGALERT(std::vector<std::string>{"Receitas/Despesas"},
                             {"(1) - Imprime só as Receitas           ", "(2) - Imprime só as despesas do L.Caixa",
                              "(3) - Imprime Receitas e as Despesas"},
                             "", "Receitas/Despesas");
    if (b < 1 || b > 3) return;
    js.NOQUE = b;
  }
  if (s.QUEIMP == 8) {
    auto letter = PEGA_CARTA();
    if (!letter) return;
    js.letterFile = *letter;
  }
  if (s.QUEIMP == 2 && s.QUEPAG < 6)
    js.IMPTUDO = screen::AVISOSN("Imprime os rendimentos PJ (tela 1) mesmo sem valor?", 2) == "S" ? "S" : "N";
  if ((s.QUEIMP == 1 || s.QUEIMP == 2) && s.QUEPAG == 7) {
    js.CSOPAG = screen::AVISOSN(std::vector<std::string>{" Sim - Imprime os Isentos/Trib Exclus. e Pagamentos ",
                                                         " Não - Imprime só Pagamentos podendo ser selecionado"},
                                2) == "S" ? "S" : "N";
    if (js.CSOPAG == "N" && !rangeBox("", "Imprime os pagamentos do código ", " ao código ", js.NDESINI, js.NDESFIM))
      return;
  }
  if ((s.QUEIMP == 1 || s.QUEIMP == 2) && s.QUEPAG == 8) {
    int c = chooseNumber({" 1 - Todos os bens da declaracao ", " 2 - Alguns bens selecionados    ",
                          " 3 - Somente bens com Pendencias "});
    if (c == 0) return;
    js.CSOPAG = std::to_string(c);
    if (c == 2 && !rangeBox("", "Imprime os Bens do Grupo ", " ao Grupo ", js.NDESINI, js.NDESFIM)) return;
  }
  int statusFrom = 0, statusTo = 99;  // QUEIMP 9 over several returns: the status range
  if (s.QUEIMP == 9) {
    js.NQUENOTA = chooseNumber({" 1 - Todos avisos e Notas pessoais", " 2 - Somente os Avisos            ",
                                " 3 - Somente as Notas Pessoais    ", " 4 - Notas c/ coluna OK prenchida "});
    if (js.NQUENOTA == 0) return;
    if (s.QUECON != 1) {
      std::string all = screen::AVISOSN(std::vector<std::string>{"Sim - Todos os Estatus", "Não - Uma faixa de Estatus"}, 2);
      if (screen::vars().ULTTECLA == screen::key::Esc) return;
      if (all != "S") {
        statusFrom = 1;
        for (;;) {
          if (!rangeBox("Faixa de Estatus", "Do estatus ", "ao ", statusFrom, statusTo)) return;
          if (statusFrom >= 1 && statusTo >= statusFrom) break;
        }
      }
    }
  }

  std::vector<std::string> cpfs;
  bool byName = false;
  switch (s.QUECON) {
    case 1: {
      Value v = std::string(s.ULT_CPF);
      screen::MensArgs a;
      a.var = &v;
      a.width = 11;
      a.picture = "@R 999.999.999-99";
      a.column = "C";
      screen::MENS(4, "CPF do contribuinte:", a);
      if (screen::vars().ULTTECLA == screen::key::Esc) return;
      std::string cpf = trimBlanks(std::get<std::string>(v));
      if (cpf.empty()) return;
      if (s.QUEIMP == 3 || s.QUEIMP == 4) {
        entry::ReturnReader reader;
        ReturnData one = reader.read(cpf);
        const Record* reg = one.single(9);
        if (reg && trimBlanks(reg->str("TEMRURAL")) != "S") {
          screen::AVISOSN(s.QUEIMP == 3 ? "Contribuinte sem atividade rural" : "Sem atividade rural para o Livro caixa", 8);
          return;
        }
      }
      cpfs.push_back(cpf);
      break;
    }
    case 2:
      if (!entry::markRegister(entry::registerMarking(s.QUEIMP == 5 ? 54 : 53, 0, [](int c) { return VE_STAT(c, 3); })))
        return;
      cpfs = entry::registerCpfs(true);
      break;
    case 3: case 4: {
      int b = screen::MSGALERT(std::vector<std::string>{"Ordem de Impressão"},
                               {" Ordenado pelo CPF       ", " Ordenado pelo Nome      "}, "", "");
      if (b != 1 && b != 2) return;
      byName = b == 2;
      break;
    }
    case 5: {
      int b = screen::MSGALERT(std::vector<std::string>{"Grupo de contribuintes"},
                               {"Sim = Criar um novo grupo ", "Não = Usar um Grupo criado", "Cancela = Sair dessa opção "},
                               "", "Grupo selec.");
      if (b == 1 ? !createGroup(cpfs) : b == 2 ? !loadGroup(cpfs) : true) return;
      break;
    }
    default: cpfs = entry::registerCpfs(); break;
  }
  // QUECON 4: every folder of the terminal's list that exists, each one's register in turn.
  std::vector<std::string> folders{storeContext().LOCARQ};
  if (s.QUECON == 4) {
    folders.clear();
    for (const auto& f : terminalFolders())
      if (std::filesystem::is_directory(f)) folders.push_back(withSlash(f));
  }

  // Report type 5: the DARF forms.
  if (s.QUEIMP == 5) {
    if (s.QUECON == 3 || s.QUECON == 4) cpfs = registerOrder(byName);  // the current folder's register
    const std::string name = DARF_JOB(cpfs, s.QUEMOD, s.NRO_VIAS);
    if (!name.empty()) send(name, s.QUECON == 1);
    return;
  }

  // Report types 4 and 10: the cash book of the months asked.
  payments::BookOptions book;
  if ((s.QUEIMP == 4 || s.QUEIMP == 10) && !ESCOLHE_COMO(s.QUEIMP == 4 ? 2 : 1, book)) return;

  screen::MENS(0, "Processando.......");
  reports::PrintJob job(js);
  // Page 10: the cash book (report types 4 and 10).
  job.producers[10] = [book](reports::DeclarationPrinter& p) { payments::LIVRO_CAIXA(p, book); };
  if (s.QUECON == 1) job.producers[6] = chooseGainStatements;  // one taxpayer: the statements chosen
  tax::CalcParams params = programCalcParams();
  const auto countries = countryNames();
  bool stop = false;
  const std::string home = storeContext().LOCARQ;
  for (const auto& folder : folders) {
    if (stop) break;
    storeContext().LOCARQ = folder;
    if (s.QUECON == 3 || s.QUECON == 4) cpfs = registerOrder(byName);
    entry::ReturnReader reader;
    for (const auto& cpf : cpfs) {
      if ((stop = abandoned())) break;
      ReturnData data = reader.read(cpf);
      const Record* reg = data.single(9);
      if (!reg) continue;
      if (s.QUEIMP == 9 && s.QUECON != 1) {
        long status = reg->num("ESTATUS").toInt();
        if (status < statusFrom || status > statusTo) continue;
      }
      tax::CalcResult r = tax::calculate(data, params);
      if (std::string e = job.addContributor({&r.data, &r, &countries}); !e.empty()) screen::AVISOSN(e, 8);
    }
  }
  storeContext().LOCARQ = home;
  screen::MENS(0, "");
  if (stop) return;
  if (std::string e = job.writeJobFile(); !e.empty()) {
    screen::AVISOSN(job.jobFilePath() + ": " + e, 8);
    return;
  }
  const std::string who = s.QUECON == 1 && !cpfs.empty() ? cpfs.front() : std::string("TODOS");
  send(reports::jobName(s.QUEIMP, CANOATUAL, who), s.QUECON == 1);
}

void reprint() {
  ProgramState& s = programState();
  CRIA_SEQ();
  if (!reports::readWholeFile(s.LOCTRAB + reports::JOB_FILE)) {
    screen::AVISOSN("Gere antes o arquivo a ser impresso! ", 8);
    return;
  }
  send(reports::jobName(s.QUEIMP, CANOATUAL, s.ULT_CPF), true);
}

}  // namespace tx::shell
