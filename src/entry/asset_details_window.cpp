// The details window of an asset: the fields of its kind, checked as typed, and JA_FEZ on leaving.
#include "tx/entry/asset_details_window.h"

#include <algorithm>
#include <vector>

#include "tx/entry/asset_details.h"
#include "tx/entry/document_numbers.h"
#include "tx/entry/section_editor.h"
#include "tx/entry/section_rules.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/get.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::entry {
namespace {

// The kinds of the asset-code list of the program folder (area 46).
std::map<int, int> codeKinds() {
  const int area = workAreas().selected();
  const bool wasOpen = workAreas().table(46) != nullptr;
  if (!wasOpen && !ABERTURA(46)) return {};
  Table* t = selectArea(46);
  std::vector<Record> rows;
  for (t->goTop(); !t->eof(); t->skip()) rows.push_back(t->record());
  // the records read refer to the table's layout: read them before the table goes
  std::map<int, int> kinds = detailKinds(rows);
  if (!wasOpen) workAreas().close(46);
  workAreas().select(area);
  return kinds;
}

std::vector<PersonRow> currentPersons() {
  std::vector<Record> rows;
  if (Table* t = workAreas().table(workArea(3)))
    for (t->goTop(); !t->eof(); t->skip()) rows.push_back(t->record());
  return personRows(rows);
}

std::string textOf(const Value& v) { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : ""; }

// A work copy's visible records in record order with their record numbers; the cursor and the
// order stay as they were.
struct CopyRows {
  std::vector<Record> records;
  std::vector<uint32_t> recnos;
};
CopyRows rowsOf(Table& t) {
  CopyRows out;
  const int order = t.order();
  const uint32_t at = t.recNo();
  t.setOrder(0);
  for (t.goTop(); !t.eof(); t.skip()) {
    out.records.push_back(t.record());
    out.recnos.push_back(t.recNo());
  }
  t.setOrder(order);
  t.goTo(at);
  return out;
}

// One field of the record the selected table is on, written under its lock.
bool putLocked(Table& t, std::string_view field, const Value& v) {
  if (!REC_LOCK(5)) return false;
  Status st = t.put(field, v);
  Status u = t.unlock();
  if (!st || !u) {
    screen::AVISOSN((!st ? st : u).message, 8);
    return false;
  }
  return true;
}

// ANEXHER over the work copies, for the asset the assets' copy is on: the notices shown, the
// reference numbers it gives written to the assets' copy, the share rows it makes or refreshes
// to the copy of IMP20. The asset's reference when the shares grid is to open, 0 otherwise;
// nullopt when the answer is refused.
std::optional<int> heirsAnswer(Record& asset, const OpenReturn& ret, const std::string& answer) {
  Table* assets = workAreas().table(workArea(4));
  Table* shares = workAreas().table(workArea(20));
  if (!assets || !shares || assets->eof()) return 0;
  const uint32_t current = assets->recNo();
  CopyRows list = rowsOf(*assets);
  const size_t index = size_t(std::find(list.recnos.begin(), list.recnos.end(), current) - list.recnos.begin());
  if (index >= list.records.size()) return 0;
  ReturnData d;
  d.cpf = ret.cpf;
  d.tables[1] = {ret.IMP01};
  d.tables[4] = list.records;
  d.tables[4][index] = asset;
  if (Table* persons = workAreas().table(workArea(3))) d.tables[3] = rowsOf(*persons).records;
  d.tables[20] = rowsOf(*shares).records;
  HeirsAnswer h = ANEXHER(d, index, answer, partitionDate(ret.IMP01));
  if (!h.message.empty()) screen::AVISOSN(h.message, h.ok ? 0 : 8);
  if (!h.ok) return std::nullopt;
  if (!h.openGrid) return 0;
  const int area = workAreas().selected();
  selectArea(workArea(4));
  for (size_t i = 0; i < list.records.size(); ++i) {
    const Decimal reference = d.tables[4][i].num("I7_6");
    if (i == index || reference == list.records[i].num("I7_6")) continue;
    assets->goTo(list.recnos[i]);
    if (!putLocked(*assets, "I7_6", reference)) break;
  }
  assets->goTo(current);
  workAreas().select(area);
  asset.set("I7_6", d.tables[4][index].num("I7_6"));
  if (Status st = shares->replaceRecords(d.tables[20]); !st) {
    screen::AVISOSN(st.message, 8);
    return 0;
  }
  return int(asset.num("I7_6").toInt());
}

// The heirs' box of a final return, on top of the details window: "S" to the first question
// makes the asset's share rows and opens them in the shares grid; the second (only with assets
// still to be inventoried) sets FLAG2.
void heirsBox(Record& asset, OpenReturn& ret) {
  const bool toInventory = trimBlanks(ret.IMP01.str("IndSfim")) == "S";
  Value change = std::string("N");
  Value still = std::string(asset.logical("FLAG2") ? "S" : "N");
  const int top = 3, bottom = toInventory ? 8 : 7;
  screen::LDialog* d = screen::LDLGSHOW(top, 4, bottom, 75, "Herdeiros");
  if (!d) return;
  auto& s = screen::display().surface();
  const uint8_t attr = screen::attrOf(d->colour);
  s.write(top + 1, 6, "Será alterado  nesse bem o percentual", attr);
  s.write(top + 2, 6, "padrão de participação herdeiros?", attr);
  int grid = 0;
  std::vector<screen::Get> gets(toInventory ? 2 : 1);
  gets[0].row = top + 2;
  gets[0].col = 41;
  gets[0].var = &change;
  gets[0].picture = "@!";
  gets[0].width = 1;
  gets[0].name = "CPEGPERC";
  gets[0].valid = [&](Value& v) {
    const std::string answer = upperAscii(trimBlanks(textOf(v)));
    std::optional<int> r = heirsAnswer(asset, ret, answer);
    if (!r) return false;
    v = Value(answer);
    grid = *r;
    return true;
  };
  if (toInventory) {
    s.write(top + 3, 6, "Bem ainda a ser inventariado?", attr);
    gets[1].row = top + 3;
    gets[1].col = 41;
    gets[1].var = &still;
    gets[1].picture = "@!";
    gets[1].width = 1;
    gets[1].name = "CBEMNINV";
    gets[1].valid = [](Value& v) {
      const std::string answer = upperAscii(trimBlanks(textOf(v)));
      if (answer == "S" || answer == "N") return v = Value(answer), true;
      screen::AVISOSN("Informe com 'S'(Sim) ou 'N'(Não) ", 8);
      return false;
    };
  }
  screen::READ(gets);
  screen::LDLGCLOSE();
  asset.set("FLAG2", flagToInventory(true, toInventory, trimBlanks(textOf(still))));
  if (grid > 0) {
    const int area = workAreas().selected();
    (void)EDITA(21, grid, ret);
    workAreas().select(area);
  }
}

// The office's institutions list (AuxBanco, program folder) as it stands; empty when it cannot
// be read.
std::vector<Institution> institutionList() {
  const int area = workAreas().selected();
  const bool wasOpen = workAreas().table(77) != nullptr;
  std::vector<Record> rows;
  if (wasOpen || ABERTURA(77))
    if (Table* t = workAreas().table(77))
      for (t->goTop(); !t->eof(); t->skip()) rows.push_back(t->record());
  std::vector<Institution> list = institutions(rows);  // before the table (and its layout) goes
  if (!wasOpen) workAreas().close(77);
  workAreas().select(area);
  return list;
}

// Alt+B: the institutions list ("Banco / Empresa", "CNPJ"); the row chosen with Enter, nullopt
// on Esc or when the list is empty.
std::optional<Institution> pickInstitution() {
  const std::vector<Institution> list = institutionList();
  if (list.empty()) {
    screen::AVISOSN("Não há bancos ou empresas cadastrados", 0);
    return std::nullopt;
  }
  std::vector<std::vector<Value>> rows;
  for (const Institution& i : list) rows.push_back({Value(i.NOME), Value(i.CNPJ)});
  screen::VectorSource src(std::move(rows), 0);
  screen::LDialog* d = screen::LDLGSHOW(5, 10, 20, 69, "Bancos e Empresas");
  if (!d) return std::nullopt;
  screen::Browse b(src, 6, 11, 19, 68);
  b.columns = {{"Banco / Empresa", "", 0, 32}, {"CNPJ", "", 1, 18}};
  std::optional<Institution> chosen;
  for (;;) {
    screen::HotKeysOff off;
    const screen::Event e = b.run();
    if (e.key == screen::key::Enter) {
      chosen = list[size_t(src.pos)];
      break;
    }
    if (e.key == screen::key::Esc) break;
  }
  screen::LDLGCLOSE();
  return chosen;
}

// A document and name the list lacks join it, under the list's lock for the new row.
void rememberInstitution(const Record& asset, DetailKind kind) {
  std::optional<Institution> add = newInstitution(asset, kind, institutionList());
  if (!add) return;
  const int area = workAreas().selected();
  const bool wasOpen = workAreas().table(77) != nullptr;
  if (wasOpen || ABERTURA(77)) {
    selectArea(77);
    if (Table* t = workAreas().table(77); t && ADD_REC(5)) {
      Status st = t->put("NOME", Value(add->NOME));
      if (st) st = t->put("CNPJ", Value(add->CNPJ));
      Status u = t->unlock();
      if (!st || !u) screen::AVISOSN((!st ? st : u).message, 8);
    }
    if (!wasOpen) workAreas().close(77);
  }
  workAreas().select(area);
}

// A check's outcome shown, its value taken: whether the cursor may leave the field.
bool shown(bool ok, const std::vector<std::string>& message, Value& v, const Value& value) {
  if (!message.empty()) screen::AVISOSN(message, ok ? 0 : 8);
  if (ok) v = value;
  return ok;
}

}  // namespace

bool VEJA_IMOV(Record& asset, OpenReturn& ret) {
  if (auto refusal = groupRefusal(asset.str("GRPO")); !refusal.empty()) {
    screen::AVISOSN(refusal, 8);
    return false;
  }
  if (trimBlanks(asset.str("CODB")).empty()) return false;
  const int code = assetCode(asset);
  // a property needs no list; the other codes take their kind from it
  const DetailKind kind = detailKind(code, code >= 101 && code <= 199 ? std::map<int, int>{} : codeKinds());
  if (kind == DetailKind::Unknown) return false;
  const bool finalReturn = ret.IMP01.str("DecFinal") == "S";
  const bool abroad = asset.str("I7_7") == "S";
  const std::vector<PersonRow> persons = currentPersons();
  const bool dependantCpf =
      !finalReturn && std::any_of(persons.begin(), persons.end(), [](const PersonRow& p) { return p.code < 98; });
  if (finalReturn) heirsBox(asset, ret);
  if (kind == DetailKind::None) {
    asset.set("JA_FEZ", std::string("S"));
    return true;
  }
  if (abroad && kind == DetailKind::Property) asset.set("REGISTRO", std::string("N"));

  for (;;) {
    const bool registered = asset.str("REGISTRO") == "S";
    const std::vector<DetailField> fields = detailFields(kind, code, abroad, registered, dependantCpf);
    if (fields.empty()) break;
    const int top = std::max(2, 10 - int(fields.size()) / 2);
    const int bottom = top + int(fields.size()) + 3;
    screen::LDialog* d = screen::LDLGSHOW(top, 4, bottom, 75, "Detalhes do bem");
    if (!d) return false;
    auto& s = screen::display().surface();
    const uint8_t attr = screen::attrOf(d->colour);
    std::string description = trimRight(asset.str("I7_2")).substr(0, 66);
    s.write(top + 1, 6, description, attr);
    std::vector<Value> values;
    for (const DetailField& f : fields) {
      const Layout* l = asset.layout();
      values.push_back(l && l->find(f.field) >= 0 ? asset.at(l->find(f.field)) : Value(std::string()));
    }
    std::vector<screen::Get> gets(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
      const DetailField& f = fields[i];
      const int row = top + 2 + int(i);
      s.write(row, 6, std::string(f.label), attr);
      screen::Get& g = gets[i];
      g.row = row;
      g.col = 42;
      g.var = &values[i];
      g.picture = std::string(f.picture);
      g.name = std::string(f.field);
      if (const Layout* l = asset.layout(); l && l->find(f.field) >= 0) {
        const FieldDef& fd = l->fields[size_t(l->find(f.field))];
        if (fd.type == FieldType::Character) g.width = std::min(fd.width, 30);
        if (fd.type == FieldType::Numeric) {
          g.decimals = fd.decimals;
          g.intDigits = fd.width - (fd.decimals > 0 ? fd.decimals + 1 : 0);
        }
      }
      const std::string_view name = f.field;
      g.valid = [name, kind, &persons](Value& v) {
        const std::string t = trimBlanks(textOf(v));
        if (name == "REGISTRO") return shown(VE_REGIS(t).ok, VE_REGIS(t).message, v, Value(t));
        if (name == "UNIDADE") return shown(VERUNI(t, false).ok, VERUNI(t, false).message, v, Value(t));
        if (name == "RENAVAM" && !t.empty()) {
          DocCheck c = VERENAVAM(t);
          return shown(c.ok, c.message, v, Value(c.value));
        }
        if (name == "REG_NIRF" && !t.empty()) {
          DocCheck c = VENIRF(t);
          return shown(c.ok, c.message, v, Value(c.value));
        }
        if (name == "CPF_CNPJ") {
          DocCheck c = kind == DetailKind::Right ? rightDocument(t) : VAL_CGC(t, false);
          Value stored = c.value.empty() ? Value(t) : Value(CONTAPONTO(TIRA_PONTO(c.value)).value);
          return shown(c.ok, c.message, v, stored);
        }
        if (name == "CONTABAN") {
          v = Value(accountNumber(t));
          return true;
        }
        if (name == "CPFDEP" && !t.empty()) {
          DocCheck c = VAL_CPF(t, false);
          if (!c.ok) return shown(false, c.message, v, v);
          CellCheck owner = VE_RELDEP(TIRA_PONTO(t), 1, persons);
          return shown(owner.ok, owner.message, v, Value(TIRA_PONTO(t)));
        }
        return true;
      };
    }
    if (offersInstitutions(kind)) s.write(bottom - 1, 6, "Alt+B = Bancos e Empresas", attr);
    const screen::ReadExit how =
        screen::READ(gets, offersInstitutions(kind) ? std::vector<int>{screen::key::alt('b')} : std::vector<int>{});
    for (size_t i = 0; i < fields.size(); ++i) asset.set(fields[i].field, values[i]);
    screen::LDLGCLOSE();
    if (how == screen::ReadExit::Key) {  // Alt+B: a choice fills the name and the CNPJ, and the window goes on
      if (std::optional<Institution> chosen = pickInstitution()) takeInstitution(asset, *chosen);
      continue;
    }
    // a changed notary answer draws the window again with or without the notary's lines
    if (kind == DetailKind::Property && (asset.str("REGISTRO") == "S") != registered) continue;
    break;
  }
  rememberInstitution(asset, kind);
  Completion c = windowCompletion(asset, kind);
  asset.set("JA_FEZ", c.JA_FEZ);
  if (!c.message.empty()) screen::AVISOSN(c.message, 0);
  return true;
}

}  // namespace tx::entry
