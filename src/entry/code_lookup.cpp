// Code lists as pick lists: reading a list of the program folder, choosing a row, looking a typed
// code up, and which list serves each code cell of the record lists.
#include "tx/entry/code_lookup.h"

#include "tx/screen/browse.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"
#include "tx/store/catalogue.h"
#include "tx/store/char_folding.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"

namespace tx::entry {
namespace {

std::string plainUpper(std::string_view s) { return upperAscii(foldToAscii(trimBlanks(s))); }

}  // namespace

std::string codeText(const Value& v) {
  if (const auto* d = std::get_if<Decimal>(&v)) return std::to_string(d->toInt());
  if (const auto* s = std::get_if<std::string>(&v)) return trimBlanks(*s);
  return {};
}

std::optional<std::vector<CodeRow>> codeRows(int area, const char* codeField,
                                             const std::function<std::string(const Table&)>& describe,
                                             const std::function<bool(const Table&)>& keep) {
  const int before = workAreas().selected();
  const Layout* l = layoutFor(area);
  const bool wasOpen = workAreas().table(area) != nullptr;
  if (!wasOpen && (!l || findFile(storeContext().ARQDEF, l->name + ".DBF").empty() || !ABERTURA(area))) {
    workAreas().select(before);
    return std::nullopt;
  }
  Table* t = workAreas().table(area);
  const int order = t->order();
  const uint32_t at = t->recNo();
  std::vector<CodeRow> rows;
  t->setOrder(0);
  for (t->goTop(); !t->eof(); t->skip())
    if (!keep || keep(*t)) rows.push_back({codeText(t->get(codeField)), trimBlanks(describe(*t))});
  if (wasOpen) {
    t->setOrder(order);
    t->goTo(at);
  } else {
    workAreas().close(area);
  }
  workAreas().select(before);
  return rows;
}

std::optional<CodeRow> pickCode(const std::string& title, const std::vector<CodeRow>& rows) {
  if (rows.empty()) return std::nullopt;
  std::vector<std::vector<Value>> data;
  for (const CodeRow& r : rows) data.push_back({r.code, r.description});
  screen::VectorSource src(std::move(data), 1);
  screen::LDialog* d = screen::LDLGSHOW(5, 8, 20, 71, title);
  if (!d) return std::nullopt;
  screen::Browse b(src, 5, 8, 20, 71);
  b.columns = {{"Código", "", 0, 6}, {"Descrição", "", 1, 54}};
  std::optional<CodeRow> chosen;
  for (;;) {
    screen::HotKeysOff off;
    screen::Event e = b.run();
    if (e.key == screen::key::Enter || e.key == screen::key::CtrlJ) {
      chosen = rows[size_t(src.pos)];
      break;
    }
    if (e.key == screen::key::Esc) break;
  }
  d->close();
  return chosen;
}

std::optional<CodeRow> lookUpCode(Value& v, const std::optional<std::vector<CodeRow>>& rows,
                                  const std::string& title, bool byDescription) {
  const std::string typed = plainUpper(codeText(v));
  if (!rows) return CodeRow{codeText(v), ""};  // no list to consult: kept as typed
  for (const CodeRow& r : *rows) {
    const std::string key = plainUpper(byDescription ? r.description : r.code);
    if (!typed.empty() && (byDescription ? key.rfind(typed, 0) == 0 : key == typed)) {
      if (std::holds_alternative<std::string>(v)) v = byDescription ? r.description : r.code;
      return r;
    }
  }
  std::optional<CodeRow> r = pickCode(title, *rows);
  if (!r) {
    v = std::holds_alternative<Decimal>(v) ? Value(Decimal()) : Value(std::string());
    return std::nullopt;
  }
  if (std::holds_alternative<Decimal>(v))
    v = Decimal(r->code.empty() ? 0 : std::stoll(r->code));
  else
    v = byDescription ? r->description : r->code;
  return r;
}

std::optional<CellCodeList> cellCodeList(int opc, int variant, const std::string& field) {
  const bool assets = opc == 5 || opc == 8 || opc == 22;
  if (opc == 3 && variant != 42 && variant != 45 && field == "CODIDEPEN")
    return CellCodeList{47, "CODDEP", "DESCRICAO", "Códigos de dependentes"};
  if (opc == 4 && field == "I6_3")
    return CellCodeList{49, "CODDES", "DESCDOA", "Códigos de pagamentos e doações"};
  if (assets && field == "GRPO") {
    CellCodeList l{46, "GRUBEM", "DESCGRUP", "Grupos de bens e direitos"};
    l.groups = true;
    return l;
  }
  if (assets && field == "CODB") {
    CellCodeList l{46, "CODBEM", "DESCBENS", "Códigos de bens e direitos"};
    l.byGroup = true;
    return l;
  }
  if (assets && field == "I7_8") return CellCodeList{60, "CODPAIS", "NOMPAIS", "Países"};
  if ((opc == 6 || opc == 9 || opc == 23) && field == "I8_5")
    return CellCodeList{48, "CODDIV", "DESCDIV", "Códigos de dívidas e ônus reais"};
  if (opc == 52 && field == "ESTATUS") return CellCodeList{66, "COD", "DESCRICAO", "Status"};
  return std::nullopt;
}

std::optional<std::vector<CodeRow>> cellCodeRows(const CellCodeList& list, const std::string& group) {
  const std::string describeField = list.describeField;
  auto describe = [describeField](const Table& t) { return t.str(describeField); };
  if (list.groups) {
    // one row per group: the first two digits of the group-and-code field
    auto all = codeRows(list.area, list.codeField, describe);
    if (!all) return all;
    std::vector<CodeRow> groups;
    for (const CodeRow& r : *all) {
      const std::string g = r.code.substr(0, 2);
      if (g.size() == 2 && (groups.empty() || groups.back().code != g)) groups.push_back({g, r.description});
    }
    return groups;
  }
  if (list.byGroup) {
    const std::string g = trimBlanks(group);
    return codeRows(list.area, list.codeField, describe,
                    [g](const Table& t) { return trimBlanks(t.str("GRUBEM")).substr(0, 2) == g; });
  }
  return codeRows(list.area, list.codeField, describe);
}

Value codeValue(const CodeRow& row, const Value& blank, int width) {
  if (std::holds_alternative<Decimal>(blank))
    return Value(Decimal(row.code.empty() ? 0 : std::stoll(row.code)));
  std::string c = row.code;
  if (width > 0 && int(c.size()) < width && !c.empty() &&
      c.find_first_not_of("0123456789") == std::string::npos)
    c = std::string(size_t(width) - c.size(), '0') + c;
  return Value(c);
}

}  // namespace tx::entry
