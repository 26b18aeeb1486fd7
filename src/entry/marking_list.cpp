// The marking list: the rows of a table with their selection mark, marked one by one or all at
// once, each mark written at once under its lock.
#include "tx/entry/marking_list.h"

#include "tx/entry/section_columns.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/windows.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::entry {
namespace {
using namespace tx::screen;

// The list's columns, then the mark.
class MarkingSource : public TableSource {
 public:
  MarkingSource(Table& t, const MarkingList& list) : TableSource(t), t_(t), list_(list) {}
  Value value(int column) const override {
    if (size_t(column) < list_.columns.size()) return list_.columns[size_t(column)].value(t_);
    return t_.get(list_.markField);
  }
  bool seek(std::string_view) override { return false; }  // letters mark, they do not seek

 private:
  Table& t_;
  const MarkingList& list_;
};

void tell(const Status& st) {
  if (!st) AVISOSN(st.message, 8);
}

// The mark of the current record, under its lock.
bool writeMark(Table& t, const std::string& field, const std::string& mark) {
  if (!REC_LOCK(5)) return false;
  Status st = t.put(field, Value(mark));
  Status u = t.unlock();
  tell(st ? u : st);
  return st && u;
}

// Every record of the table (through the list's filter) takes `mark`, under the table's lock.
bool markAll(Table& t, const std::string& field, const std::string& mark) {
  uint32_t at = t.recNo();
  bool eof = t.eof();
  if (!FIL_LOCK(5)) return false;
  Status st = Status::ok();
  for (t.goTop(); st && !t.eof(); t.skip()) st = t.put(field, Value(mark));
  Status u = t.unlock();
  tell(st ? u : st);
  if (eof)
    t.goBottom();
  else
    t.goTo(at);
  return st && u;
}

Value registerText(const Table& t, const char* field) { return trimRight(t.str(field)); }

}  // namespace

MarkTyped typedMark(std::string_view typed) {
  std::string m = upperAscii(trimBlanks(typed));
  if (m.empty() || m == "S" || m == "N") return {true, m, {}};
  return {false, std::string(typed), {"Marque com S (sim) ou N (não)."}};
}

bool MARCA(const MarkingList& list) {
  Table* t = selectArea(list.area);
  if (!t) {
    AVISOSN("A lista para marcar não está aberta.", 8);
    return false;
  }
  const int order = t->order();
  const uint32_t at = t->recNo();
  t->setOrder(list.startOrder);
  LDialog* d = LDLGSHOW(list.top, list.left, list.bottom, list.right, list.title);
  if (!d) {
    t->setOrder(order);
    return false;
  }
  MarkingSource src(*t, list);
  Browse b(src, list.top, list.left, list.bottom, list.right);
  for (size_t c = 0; c < list.columns.size(); ++c)
    b.columns.push_back({list.columns[c].heading, list.columns[c].picture, int(c), 0});
  const int markColumn = int(list.columns.size());
  b.columns.push_back({list.markHeading, "@!", markColumn, 0});
  b.frozen = markColumn;
  b.setColumn(markColumn);
  b.colour = attrOf(colors().CORSELE);
  std::string hint = MRODAPE(10);
  if (!hint.empty()) MENS(0, hint);
  t->goTop();
  for (;;) {
    b.setColumn(markColumn);
    b.draw();
    Event e = display().inkey();
    const int k = e.key;
    if (k == key::Esc || k == key::Tab) break;
    if (k == key::alt('=') || k == key::alt('+')) {
      (void)markAll(*t, list.markField, "S");
      continue;
    }
    if (k == key::alt('-')) {
      (void)markAll(*t, list.markField, "N");
      continue;
    }
    int newOrder = k == key::F(1) ? list.nameOrder : k == key::F(2) ? list.cpfOrder
                                                   : k == key::F(3) ? list.statusOrder
                                                                    : -1;
    if (newOrder >= 0) {
      if (newOrder > 0) {
        t->setOrder(newOrder);
        t->goTop();
        b.handle(key::Ctrl | key::PgUp);
      }
      continue;
    }
    const bool letter = k > 32 && k < 127;
    if ((k == key::Enter || letter) && !t->eof() && !src.empty()) {
      if (letter) display().pushKey(e);
      Value v = t->get(list.markField);
      std::vector<Get> gets(1);
      gets[0].row = list.top + 2 + b.screenRow();
      gets[0].col = std::max(b.columnLeft(markColumn), list.left);
      gets[0].var = &v;
      gets[0].picture = "@!";
      gets[0].width = 1;
      gets[0].valid = [](Value& typed) {
        MarkTyped m = typedMark(std::get<std::string>(typed));
        if (!m.ok) AVISOSN(m.message, 8);
        return m.ok;
      };
      if (READ(gets) == ReadExit::Escaped) continue;
      selectArea(list.area);
      if (writeMark(*t, list.markField, typedMark(std::get<std::string>(v)).mark))
        b.handle(key::Down);
      continue;
    }
    if (k == key::Left || k == key::Right || k == key::Home || k == key::End) continue;
    b.handle(e);
  }
  d->close();
  selectArea(list.area);
  t->setOrder(order);
  t->goTo(at);
  return true;
}

MarkingList registerMarking(int section, int variant, std::function<std::string(int)> statusText) {
  MarkingList l;
  l.section = section;
  l.area = 9;
  l.columns = {{" CPF ", "@R 999.999.999-99", [](const Table& t) { return registerText(t, "CPF"); }},
               {" Nome do Contribuinte ", "@S30",
                [](const Table& t) { return registerText(t, "NOMECONTR"); }}};
  if (section == 54) {
    // the DARF forms: the quota of each return beside it
    l.columns.push_back({"Qt", "@Z 9", [](const Table& t) { return t.get("NRQUOTA"); }});
    l.columns.push_back(
        {"Quota IR", "@Ez 9999,999.99", [](const Table& t) { return t.get("DFQUOTA"); }});
  } else {
    l.columns.push_back({"Status", "@S12", [statusText](const Table& t) {
                           return Value(statusText ? statusText(int(t.num("ESTATUS").toInt()))
                                                   : std::string());
                         }});
  }
  if (section == 51) {
    l.statusOrder = 3;
    l.title = variant == 1 ? "Excluir declaração" : variant == 2 ? "Transfere declaração"
                                                                 : "Seleciona declaração";
    l.markHeading = variant == 1 ? "Elim." : variant == 2 ? "Trans" : "Sele.";
  } else {
    l.title = "Impressão de vários contribuintes";
  }
  return l;
}

bool markRegister(MarkingList list, const std::string& title) {
  const int previous = workAreas().selected();
  const bool wasOpen = workAreas().table(9) != nullptr;
  if (!wasOpen && !ABERTURA(9)) return false;
  if (!title.empty()) list.title = title;
  bool ok = MARCA(list);
  if (!wasOpen) workAreas().close(9);
  workAreas().select(previous);
  return ok;
}

std::string markReturns(const std::vector<std::string>& cpfs, const std::string& mark) {
  const int previous = workAreas().selected();
  const bool wasOpen = workAreas().table(9) != nullptr;
  if (!wasOpen && !ABERTURA(9)) return "Não foi possível abrir o cadastro da pasta " + storeContext().LOCARQ;
  Table* t = selectArea(9);
  const int order = t->order();
  t->setOrder(1);
  std::string error;
  for (const auto& cpf : cpfs)
    if (!t->seek(Value(cpf)) || trimRight(t->str("CPF")) != cpf) {
      error = "CPF " + cpf + " não está cadastrado na pasta " + storeContext().LOCARQ;
      break;
    }
  if (error.empty() && cpfs.empty()) {
    if (!markAll(*t, "IMPRE", mark)) error = "As marcas não foram gravadas";
  } else if (error.empty()) {
    for (const auto& cpf : cpfs) {
      (void)t->seek(Value(cpf));
      if (!writeMark(*t, "IMPRE", mark)) {
        error = "CPF " + cpf + ": a marca não foi gravada";
        break;
      }
    }
  }
  t->setOrder(order);
  if (!wasOpen) workAreas().close(9);
  workAreas().select(previous);
  return error;
}

MarkingList importMarking() {
  MarkingList l;
  l.section = 56;
  l.area = 70;
  l.title = "Importação";
  l.columns = {{"Nome do Contribuinte", "@S30",
                [](const Table& t) { return registerText(t, "NOMECONTR"); }},
               {" CPF ", "@R 999.999.999-99", [](const Table& t) { return registerText(t, "CPF"); }},
               {"Origem", "@S12", [](const Table& t) { return registerText(t, "ORIGEM"); }}};
  l.markHeading = "OK";
  l.nameOrder = 1;  // LISNOME: 1 by name, 2 by CPF
  l.cpfOrder = 2;
  l.startOrder = 1;
  l.top = 2;
  l.left = 1;
  l.bottom = 22;
  l.right = 78;
  return l;
}

std::vector<bool> markFiles(const std::vector<FileFound>& files) {
  const int previous = workAreas().selected();
  const bool wasOpen = workAreas().table(70) != nullptr;
  if (!wasOpen && !ABERTURA(70, true)) return {};
  Table* t = selectArea(70);
  std::vector<Record> rows;
  for (const FileFound& f : files) {
    Record& r = rows.emplace_back(&t->layout());
    r.set("CPF", f.cpf);
    r.set("NOMECONTR", f.name);
    r.set("NOMEARQ", f.file);
    r.set("ORIGEM", f.origin);
  }
  std::vector<bool> marks;
  if (Status st = t->replaceRecords(rows); !st) {
    AVISOSN(st.message, 8);
  } else if (MARCA(importMarking())) {
    const int order = t->order();
    t->setOrder(0);
    for (t->goTop(); !t->eof(); t->skip()) marks.push_back(t->str("IMPRE") == "S");
    t->setOrder(order);
  }
  if (!wasOpen) workAreas().close(70);
  workAreas().select(previous);
  return marks;
}

}  // namespace tx::entry
