// The details window of an asset: the fields of its kind, checked as typed, and JA_FEZ on leaving.
#include "tx/entry/asset_details_window.h"

#include <algorithm>
#include <vector>

#include "tx/entry/asset_details.h"
#include "tx/entry/document_numbers.h"
#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::entry {
namespace {

// The kinds of the asset-code list of the program folder (area 46).
std::map<int, int> codeKinds() {
  const bool wasOpen = workAreas().table(46) != nullptr;
  if (!wasOpen && !ABERTURA(46)) return {};
  Table* t = selectArea(46);
  std::vector<Record> rows;
  for (t->goTop(); !t->eof(); t->skip()) rows.push_back(t->record());
  if (!wasOpen) workAreas().close(46);
  return detailKinds(rows);
}

std::vector<PersonRow> currentPersons() {
  std::vector<Record> rows;
  if (Table* t = workAreas().table(workArea(3)))
    for (t->goTop(); !t->eof(); t->skip()) rows.push_back(t->record());
  return personRows(rows);
}

std::string textOf(const Value& v) { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : ""; }

// A check's outcome shown, its value taken: whether the cursor may leave the field.
bool shown(bool ok, const std::vector<std::string>& message, Value& v, const Value& value) {
  if (!message.empty()) screen::AVISOSN(message, ok ? 0 : 8);
  if (ok) v = value;
  return ok;
}

}  // namespace

bool VEJA_IMOV(Record& asset, const OpenReturn& ret) {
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
    screen::READ(gets);
    for (size_t i = 0; i < fields.size(); ++i) asset.set(fields[i].field, values[i]);
    screen::LDLGCLOSE();
    // a changed notary answer draws the window again with or without the notary's lines
    if (kind == DetailKind::Property && (asset.str("REGISTRO") == "S") != registered) continue;
    break;
  }
  Completion c = windowCompletion(asset, kind);
  asset.set("JA_FEZ", c.JA_FEZ);
  if (!c.message.empty()) screen::AVISOSN(c.message, 0);
  return true;
}

}  // namespace tx::entry
