// The register screen: the CPF prompt, the decisions after it and the search through the
// terminal's folders.
#include "register.h"

#include "pendency_command.h"
#include "sending.h"

#include <filesystem>

#include "account_entries_screen.h"
#include "config_record.h"
#include "return_frame.h"
#include "tx/entry/blank_return.h"
#include "tx/entry/document_numbers.h"
#include "tx/entry/return_tables.h"
#include "tx/exchange/import_return.h"
#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/windows.h"
#include "tx/shell/edition.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"
#include "tx/tax/edition.h"

namespace tx::shell {
namespace {

namespace key = screen::key;

constexpr int kLegendWindow = 9;
// The taxpayer the CPF prompt just registered (its return opens on the identification screen).
bool g_registered = false;
const char* kLegend = "F1=Nome F2=CPF F3=Stat F4=Rec F5=Corr F6=Det F7=Pasta F8=ZEB F11=Pen";

std::string registerFileName() { return "IMP09" + std::string(CANOATUAL) + ".DBF"; }

// The register of the current data folder opened in area 9 (shared, three indexes).
bool openRegisterHere() {
  return ABERTURA(9);
}

// Command 11 first takes, from the official program's transmitted files, the receipt of every
// return delivered without one. Without the official program's folder there is nothing to look in.
void fetchReceipts() {
  const ProgramState& s = programState();
  if (trimBlanks(s.ROTAJAVA).empty()) return;
  std::string why;
  if (exchange::transmittedFolder(s.ROTAJAVA, 0, &why).empty()) return;
  exchange::ReceiptFetch f = exchange::fetchMissingReceipts(s.ROTAJAVA, tax::edition2022().exercise);
  if (!f.error.empty()) {
    screen::AVISOSN(f.error, 8);
    return;
  }
  for (const auto& r : f.returns)
    if (r.lookup.found && !r.saved)
      screen::AVISOSN(std::vector<std::string>{"Recibo do CPF " + r.lookup.cpf + " não foi gravado:", r.saveError}, 8);
}

// The work copy of the register this terminal leaves behind an interrupted edit, and its CPF.
std::string workCopyCpf() {
  auto entry = workCopyEntry(9);
  if (!entry || findFile(entry->folder, entry->name + ".DBF").empty()) return {};
  Status st;
  auto t = Table::open(entry->path(), OpenMode::Exclusive, &st);
  if (!t) return {};
  t->goTop();
  return t->eof() ? std::string() : trimRight(t->str("CPF"));
}

// The in-use decisions for a return found in the register (positioned on it). False when the
// operator gives up.
bool inUseCheck(const std::string& cpf, bool ownTerminalToo) {
  ProgramState& s = programState();
  Table* reg = registerTable();
  std::string at = reg ? trimRight(reg->str("NUSUAT")) : std::string();
  if (at.empty()) return true;
  if (at == s.NUSU) {
    if (!ownTerminalToo) return true;
    if (workCopyCpf() == cpf) {
      s.LRECUPERA = screen::AVISOSN(std::vector<std::string>{"A declaração desse contribuinte não terminou corretamente.",
                                                             "Deseja recuperar as últimas informações trabalhadas?"},
                                    2) == "S";
    } else {
      s.LRECUPERA = false;
    }
    return true;
  }
  return screen::AVISOSN(
             std::vector<std::string>{"A declaração desse contribuinte está ou ficou aberta no terminal " + at,
                                      "Caso tenha outra pessoa utilizando os dados daquele que salvar por último que",
                                      "prevalecera. Isso pode alterar o feito naquele terminal. Continua?"},
             2) == "S";
}

// A new taxpayer: the blank return (the same values the batch load starts from) with the name
// the operator gives; false when the operator gives no name or the return could not be written.
bool registerNew(const std::string& cpf) {
  Value name = std::string(53, ' ');
  screen::MensArgs a;
  a.var = &name;
  a.picture = "@!S40";
  a.width = 40;
  a.row = 12;
  a.column = "C";
  a.title = "Novo contribuinte";
  screen::MENS(4, "Nome do Contribuinte:", a);
  std::string typed = trimBlanks(std::get<std::string>(name));
  if (typed.empty()) return false;
  ReturnData data;
  data.cpf = cpf;
  for (int n : {9, 1}) {
    Record& r = data.add(n);
    entry::applyBlankReturn(r, clock());
    r.set("CPF", cpf);
  }
  data.single(9)->set("NOMECONTR", typed);
  data.single(9)->set("NOMEAG", programState().NOMEAG);
  workAreas().close(9);  // the writer takes the tables exclusively
  auto outcome = entry::writeReturns({data});
  bool ok = outcome.size() == 1 && outcome[0].error.empty();
  if (!ok) screen::AVISOSN(outcome.empty() ? std::string("IMP09 não está disponível") : outcome[0].error, 8);
  g_registered = ok;
  openRegisterHere();
  if (Table* reg = registerTable()) {
    reg->setOrder(1);
    reg->seek(cpf);
  }
  return ok;
}

// The taxpayer's register record gets the time its work ended.
void stampEnd(const std::string& cpf) {
  Table* reg = registerTable();
  if (!reg || cpf.empty()) return;
  selectArea(9);
  reg->setOrder(1);
  if (!reg->seek(cpf) || !REC_LOCK(5)) return;
  long secs = clock().secondsOfDay();
  char now[32];
  std::snprintf(now, sizeof now, "%02ld:%02ld:%02ld", secs / 3600 % 24, secs / 60 % 60, secs % 60);
  Status st = reg->put("DATAFIM", clock().today());
  if (st) st = reg->put("HORAFIM", std::string(now));
  if (st) st = reg->put("ORDEM", Decimal(0));
  Status unlocked = reg->unlock();
  if (!st || !unlocked) screen::AVISOSN(!st ? st.message : unlocked.message, 8);
}

// What the command does with the chosen taxpayer; true when the register screen ends.
bool commandWork(int command, const std::string& cpf) {
  switch (command) {
    case 10: {
      Table* reg = registerTable();
      if (reg && reg->seek(cpf) && trimRight(reg->str("NROBEN1")).empty()) {
        screen::AVISOSN("Falta cadastrar o número do beneficio", 8);
        return false;
      }
      notAvailable(command);
      return false;
    }
    case 61:
      sendReturn(cpf);
      return true;
    case 9:
      notAvailable(command);
      return true;
    case 11:
      return editReturn(cpf, g_registered);
    case 12:  // account entries; then the prompt again, for the next contributor
      LANCAMEN(cpf);
      return false;
    case 13:
      pendencyCommand(cpf);
      return false;
    default:
      notAvailable(command);
      return false;
  }
}

}  // namespace

Table* registerTable() { return workAreas().table(9); }

bool MUDADIR(const std::string& folderIn) {
  std::string folder = withoutSlash(folderIn);
  if (!folderExists(folder)) {
    std::string r = screen::AVISOSN(std::vector<std::string>{"A pasta " + folder + " não existe.", "Cria a pasta TX" +
                                                                 std::string("20") + CANOATUAL + "?"},
                                    2);
    std::error_code ec;
    if (r != "S" || !std::filesystem::create_directories(folder, ec)) return false;
  }
  ProgramState& s = programState();
  s.LOCARQ = withSlash(folder);
  if (!ABERTURA(9)) return false;
  Table* reg = registerTable();
  reg->setOrder(1);
  if (s.CPF.empty() || !reg->seek(s.CPF)) reg->goTop();
  reg->setOrder(2);
  return true;
}

bool TROCASIM(const std::string& folderIn) {
  ProgramState& s = programState();
  std::string folder = withoutSlash(folderIn);
  s.ROTADOANO = s.ROTA = folder;
  s.LOCARQ = withSlash(folder);
  bool listOpened = !workAreas().table(50);
  if (listOpened) SAI_ABRE(50);
  registerDataFolder();  // selected in the terminal's folder list, the others not
  writeTerminalConfig([&](Record& r) { r.set("ROTADOANO", folder); });
  return MUDADIR(s.LOCARQ);
}

bool BUSCA_OUTRO(std::string& value, int order, int mode, std::string* name) {
  ProgramState& s = programState();
  const std::string home = s.LOCARQ;
  const std::string remembered = withoutSlash(home);
  std::string wanted = order == 2 ? trimRight(value) : value;  // names come upper-cased by "@!"
  for (const std::string& folder : terminalFolders()) {
    if (withoutSlash(folder) == remembered) continue;
    if (!folderExists(folder) || findFile(withSlash(folder), registerFileName()).empty()) continue;
    s.LOCARQ = withSlash(folder);  // only to look: the folder becomes current by TROCASIM
    if (!ABERTURA(9)) continue;
    Table* reg = registerTable();
    reg->setOrder(order);
    bool found = reg->seek(Value(wanted), order == 2);
    // A name is taken in another folder only where one starts with what was typed.
    if (found && order == 2) found = !reg->eof() && reg->str("NOMECONTR").starts_with(wanted);
    if (!found) continue;
    std::string cpf = trimRight(reg->str("CPF"));
    std::string nome = trimRight(reg->str("NOMECONTR"));
    value = order == 1 ? cpf : nome;
    if (mode == 1 && name) *name = nome;
    s.CPF = cpf;
    TROCASIM(folder);
    if (Table* now = registerTable()) {
      now->setOrder(1);
      now->seek(cpf);
    }
    return true;
  }
  s.LOCARQ = home;
  MUDADIR(s.LOCARQ);
  if (Table* reg = registerTable()) reg->setOrder(1);
  if (mode == 1 && name) name->clear();
  return false;
}

std::optional<std::string> DIRETO() {
  std::string cpf = workCopyCpf();
  if (cpf.empty()) {
    screen::AVISOSN("Impossível recuperar o último CPF.", 8);
    return std::nullopt;
  }
  programState().LRECUPERA = true;
  return cpf;
}

std::optional<std::string> GET_CODIGO(int command) {
  ProgramState& s = programState();
  const bool full = command == 11;
  std::vector<int> keys = {key::F(1), key::F(2), key::F(3), key::F(7), key::F(8)};
  if (full) keys.insert(keys.end(), {key::F(4), key::F(5), key::F(6), key::F(11)});
  Value cpfVar = std::string(11, ' ');
  Value nameVar = std::string(53, ' ');
  auto fromRecord = [&] {
    if (Table* reg = registerTable(); reg && !reg->eof()) {
      cpfVar = reg->str("CPF");
      nameVar = reg->str("NOMECONTR");
    }
  };
  for (;;) {
    Table* reg = registerTable();
    if (!reg) return std::nullopt;
    std::vector<screen::Get> gets(2);
    gets[0].row = 3;
    gets[0].col = 9;
    gets[0].var = &cpfVar;
    gets[0].picture = "@R 999.999.999-99";
    // An empty CPF clears the name (the name is typed next); an incomplete one is told, not
    // refused in silence.
    gets[0].valid = [&](Value& v) {
      const std::string& typed = std::get<std::string>(v);
      entry::DocCheck c = trimBlanks(typed).empty() ? entry::VAL_CPF(typed, true, entry::CpfMode::ClearsName)
                                                    : entry::VAL_CPF(typed, true);
      if (c.clearName) nameVar = std::string(53, ' ');
      if (!c.message.empty()) screen::AVISOSN(c.message, 8);
      return c.ok;
    };
    gets[1].row = 3;
    gets[1].col = 32;
    gets[1].var = &nameVar;
    gets[1].picture = "@!S45";
    gets[1].when = [&] { return trimBlanks(std::get<std::string>(cpfVar)).empty(); };
    gets[1].valid = [&](Value& v) {
      std::string name = std::get<std::string>(v), cpf;
      BNOME2(name, cpf);
      if (!cpf.empty()) {
        cpfVar = cpf;
        v = name;
      }
      return true;
    };
    screen::display().surface().write(3, 3, "CPF", screen::attrOf("N/W"));
    screen::display().surface().write(3, 26, "Nome", screen::attrOf("N/W"));
    s.LRECUPERA = false;
    screen::ReadExit how = screen::READ(gets, keys);
    if (how == screen::ReadExit::Escaped) return std::nullopt;
    if (how == screen::ReadExit::Key) {
      int k = screen::vars().ULTTECLA;
      // The keys that show a taxpayer show the one typed, when the register has it.
      std::string typed = trimRight(std::get<std::string>(cpfVar));
      if (!typed.empty()) {
        reg->setOrder(1);
        reg->seek(typed);  // not there: nothing to show
      }
      if (k == key::F(1) || k == key::F(2) || k == key::F(3) || k == key::F(8)) {
        int order = k == key::F(1) ? 2 : k == key::F(3) ? 3 : 1;
        if (registerList(order, false, k == key::F(8))) fromRecord();
      } else if (k == key::F(4)) {
        if (auto cpf = DIRETO()) return cpf;
      } else if (k == key::F(5)) {
        IMPCORRIG();
      } else if (k == key::F(6)) {
        MOS_DETAL();
      } else if (k == key::F(7)) {
        MOS_DIR();
      } else if (k == key::F(11)) {
        MOS_PEND();
      }
      continue;
    }
    std::string cpf = trimRight(std::get<std::string>(cpfVar));
    if (cpf.empty()) continue;
    selectArea(9);
    reg->setOrder(1);
    if (reg->seek(cpf)) {
      if ((command == 11 || command == 13) && !inUseCheck(cpf, true)) continue;
      return cpf;
    }
    std::string where = cpf, name;
    bool elsewhere = BUSCA_OUTRO(where, 1, 1, &name);
    if (elsewhere) {
      if (command == 11 && !inUseCheck(cpf, false)) continue;
      return cpf;
    }
    if (command != 11) {
      screen::AVISOSN(std::vector<std::string>{"O contribuinte não foi localizado em nenhum das pastas ",
                                               "indicadas. Confira o CPF e/ou a lista das pastas   "},
                      8);
      continue;
    }
    if (screen::AVISOSN(std::vector<std::string>{" Esse Contribuinte não está cadastrado  ",
                                                 "em nenhuma das Pastas indicadas. Inclui?"},
                        2) != "S")
      continue;
    if (registerNew(cpf)) return cpf;
  }
}

void DECLARA(int command) {
  ProgramState& s = programState();
  FECHA_PROV();
  s.LRECUPERA = false;
  if (command == 11) fetchReceipts();
  if (!openRegisterHere()) return;
  if (Table* reg = registerTable()) {
    reg->setOrder(1);
    if (!reg->seek(s.ULT_CPF)) reg->goTop();
  }
  std::string title = command == 11 ? "Declaração" : "Escolha o contribuinte";
  screen::LDialog* d = screen::LDLGSHOW(2, 1, 4, 78, title);
  if (!d) return;
  // The key legend stays open in its own window (window 10 is the one every message reuses).
  screen::MensArgs legend;
  legend.row = 20;
  legend.column = "2";
  legend.window = kLegendWindow;
  if (command == 11) screen::MENS(3, kLegend, legend);
  std::string last;
  for (;;) {
    MUDADIR(s.LOCARQ);
    s.LRECUPERA = false;
    g_registered = false;
    auto cpf = GET_CODIGO(command);
    if (!cpf) break;
    s.ULT_CPF = last = *cpf;
    if (commandWork(command, *cpf)) break;
    FECHA_PROV();
  }
  if (command == 11) screen::FECHAJAN(kLegendWindow);
  d->close();
  stampEnd(last);
}

}  // namespace tx::shell
