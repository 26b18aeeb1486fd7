// The status codes of returns: their descriptions (STATUS, area 66), the status of each return
// in the register and the status that protects a return against changes (command 27).
#include <cstdio>

#include "register.h"
#include "tx/entry/section_editor.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

namespace key = screen::key;

// STATUS open in area 66 (kept open: the lists ask for every row they draw); the selected area
// stays as it was.
Table* statusTable() {
  int previous = workAreas().selected();
  Table* t = workAreas().table(66);
  if (!t && ABERTURA(66)) t = workAreas().table(66);
  workAreas().select(previous);
  return t;
}

std::optional<std::string> describe(int code) {
  Table* t = statusTable();
  if (!t) return std::nullopt;
  uint32_t rec = t->recNo();
  t->setOrder(1);
  std::optional<std::string> d;
  if (t->seek(Value(Decimal(code)))) d = trimRight(t->str("DESCRICAO"));
  t->goTo(rec);
  return d;
}

std::string cut(std::string s, size_t n) {
  std::u32string u = screen::toU32(s);
  u.resize(n, U' ');
  return screen::toUtf8(u);
}

// The status list: a code chosen with Enter, nullopt on Esc.
std::optional<int> statusList() {
  Table* t = statusTable();
  if (!t) return std::nullopt;
  int previous = workAreas().selected();
  selectArea(66);
  t->setOrder(1);
  t->goTop();
  screen::TableSource src(*t);
  screen::LDialog* d = screen::LDLGSHOW(8, 6, 20, 70, "Status");
  std::optional<int> chosen;
  if (d) {
    screen::Browse b(src, 8, 6, 20, 70);
    b.columns = {{"Cód", "@Z 99", t->layout().find("COD"), 0}, {"Descrição", "", t->layout().find("DESCRICAO"), 0}};
    for (;;) {
      screen::Event e = b.run();
      if (e.key == key::Enter || e.key == key::CtrlJ) {
        if (!t->eof()) chosen = int(t->num("COD").toInt());
        break;
      }
      if (e.key == key::Esc) break;
    }
    d->close();
  }
  workAreas().select(previous);
  return chosen;
}

// The outcome of a write under a record lock: the lock released, a failure told in the system's
// words. True when both went well.
bool written(Table& t, Status st) {
  Status u = t.unlock();
  if (!st || !u) {
    screen::AVISOSN(!st ? st.message : u.message, 8);
    return false;
  }
  return true;
}

// A status code typed in a one-field prompt; nullopt on Esc or nothing typed.
std::optional<int> askNumber(const std::string& text, int current) {
  char shown[4];
  std::snprintf(shown, sizeof shown, "%2d", current);
  Value v = std::string(shown);
  screen::MensArgs a;
  a.var = &v;
  a.width = 2;
  a.picture = "99";
  a.column = "C";
  a.row = 12;
  screen::MENS(4, text, a);
  std::string typed = trimBlanks(std::get<std::string>(v));
  if (typed.empty() || typed.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoi(typed);
}

// Command 27,1: the register's list of the record editor (status, receipts, access data and
// benefit numbers of every return), opened in status order.
void statusOfReturns() {
  if (!registerTable() && !ABERTURA(9)) return;
  Table* reg = registerTable();
  const int order = reg->order();
  reg->setOrder(3);
  reg->goTop();
  entry::OpenReturn none;  // no return is open: the list is the register's own
  (void)entry::EDITA(52, 0, none);
  reg->setOrder(order);
}

// Command 27,2: the status codes; Enter changes a description, Ins adds a code, Del removes one.
void statusCodes() {
  Table* t = statusTable();
  if (!t) return;
  selectArea(66);
  t->setOrder(1);
  t->goTop();
  screen::TableSource src(*t);
  screen::LDialog* d = screen::LDLGSHOW(3, 10, 20, 70, "Cadastrar status  (Enter altera  Ins inclui  Del exclui)");
  if (!d) return;
  screen::Browse b(src, 3, 10, 20, 70);
  b.columns = {{"Cód", "@Z 99", t->layout().find("COD"), 0}, {"Descrição", "", t->layout().find("DESCRICAO"), 0}};
  auto askText = [](Value& v) {
    screen::MensArgs a;
    a.var = &v;
    a.width = 40;
    a.column = "C";
    a.row = 12;
    a.picture = "@S40";
    screen::MENS(4, "Descrição:", a);
    return !trimBlanks(std::get<std::string>(v)).empty();  // Esc blanks the field
  };
  for (;;) {
    screen::Event e = b.run();
    if (e.key == key::Esc) break;
    if (e.key == key::Enter && !t->eof()) {
      Value v = t->str("DESCRICAO");
      if (askText(v) && REC_LOCK(5)) (void)written(*t, t->put("DESCRICAO", v));
    } else if (e.key == key::Ins) {
      auto code = askNumber("Código do novo status:", 0);
      if (!code) continue;
      if (describe(*code)) {
        screen::AVISOSN("Código " + std::to_string(*code) + " já cadastrado", 8);
        continue;
      }
      Value v = std::string(40, ' ');
      if (!askText(v)) continue;
      selectArea(66);
      if (ADD_REC(5)) {
        Status st = t->put("COD", Decimal(*code));
        if (st) st = t->put("DESCRICAO", v);
        (void)written(*t, st);
      }
    } else if (e.key == key::Del && !t->eof()) {
      if (screen::AVISOSN("Exclui essa linha?", 2) == "S" && REC_LOCK(5)) {
        (void)written(*t, t->deleteRecord());
        t->skip(0);
      }
    }
  }
  d->close();
}

// Command 27,3: the status from which a return is no longer changed, kept in DEFINE.
void protectedStatus() {
  ProgramState& s = programState();
  screen::LDialog* d = screen::LDLGSHOW(1, 1, 4, 65, "Status para travar alteração");
  if (!d) return;
  screen::display().surface().write(2, 2, "Informe o status onde uma declaração passa ser inalteravel:", screen::attrOf(d->colour));
  Value v = Decimal(s.STATRAVA);
  std::vector<screen::Get> gets(1);
  gets[0].row = 2;
  gets[0].col = 62;
  gets[0].var = &v;
  gets[0].picture = "@Z 99";
  bool saved = screen::READ(gets) != screen::ReadExit::Escaped;
  d->close();
  if (!saved) return;
  int code = int(std::get<Decimal>(v).toInt());
  int previous = workAreas().selected();
  bool opened = !workAreas().table(43);
  if (opened && !ABERTURA(43)) return;
  Table* t = selectArea(43);
  t->goTop();
  if (!t->eof() && REC_LOCK(5)) {
    if (written(*t, t->put("STATRAVA", Decimal(code)))) s.STATRAVA = code;
  }
  if (opened) workAreas().close(43);
  workAreas().select(previous);
}

}  // namespace

std::string VE_STAT(int code, int mode) {
  auto d = describe(code);
  if (mode == 3 || mode == 4) return d ? cut(*d, 13) : std::string(13, ' ');
  if (mode == 1 || mode == 2) {
    if (!d && mode == 1) {
      if (auto chosen = statusList()) d = describe(*chosen);
    }
    screen::display().surface().write(2, 14, cut(d.value_or(""), 40), screen::attrOf("N/W"));
    return d.value_or("");
  }
  return d.value_or("");
}

bool statusCodeValid(int& code) {
  if (describe(code)) return true;
  auto chosen = statusList();
  if (!chosen) return false;
  code = *chosen;
  return true;
}

void statusCommand(int a) {
  int previous = workAreas().selected();
  if (a == 1) statusOfReturns();
  else if (a == 2) statusCodes();
  else if (a == 3) protectedStatus();
  workAreas().select(previous);
}

}  // namespace tx::shell
