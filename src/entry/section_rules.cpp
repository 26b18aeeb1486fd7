// The rules of the record lists of a return: cell checks, numbering, insertion, the deletion
// cascade of a person and the monthly breakdown. Pure.
#include "tx/entry/section_rules.h"

#include <algorithm>
#include <cctype>

#include "tx/entry/document_numbers.h"
#include "tx/store/text.h"
#include "tx/tax/payment_codes.h"

namespace tx::entry {
namespace {

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

std::string twoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

CellCheck accept(Value v) {
  return {true, std::move(v), {}};
}

}  // namespace

// ---- assets: group and code -------------------------------------------------------------------

bool groupValid(std::string_view group) {
  std::string g = trimBlanks(group);
  if (g.size() != 2 || !allDigits(g)) return false;
  int n = std::stoi(g);
  return (n >= 1 && n <= 8) || n == 99;
}

std::string normaliseGroup(std::string_view typed) {
  std::string g = trimBlanks(typed);
  if (!allDigits(g) || g.size() > 2) return {};
  std::string two = twoDigits(std::stoi(g));
  return groupValid(two) ? two : std::string();
}

std::string normaliseCode(std::string_view typed, std::string_view group) {
  std::string c = trimBlanks(typed);
  if (!groupValid(group) || !allDigits(c) || c.size() > 2) return {};
  return twoDigits(std::stoi(c));
}

CellCheck checkGroup(std::string_view typed) {
  std::string g = trimBlanks(typed);
  if (g.empty()) return accept(std::string());
  std::string n = normaliseGroup(g);
  if (n.empty()) return {false, std::string(g), {"Grupo não existe. Confira!"}};
  return accept(n);
}

CellCheck checkCodeGroup(std::string_view group) {
  std::string g = trimBlanks(group);
  if (g.empty()) return {false, std::string(), {"Preencha antes o Grupo na coluna anterior!"}};
  if (!groupValid(g)) return {false, std::string(), {"Corrija antes o Grupo na coluna anterior!"}};
  return accept(std::string());
}

// ---- payments ----------------------------------------------------------------------------------

CellCheck checkPaymentCode(int code, bool hasAlimonyRecipients) {
  if (code >= 30 && code <= 34 && !hasAlimonyRecipients)
    return {true, Decimal(0), {"Para lançar a pensão precisa antes cadastrar o alimentando"}};
  return accept(Decimal(code));
}

bool paymentSkipsNumber(int code) {
  return code > 35;
}

CellCheck checkPaymentDocument(int code, std::string_view typed) {
  if (tax::payment_codes::kAbroad.contains(code)) {
    if (trimBlanks(typed).empty()) return accept(std::string());
    return {true, std::string(), {"Nao colocar CPF ou CNPJ em despesa no exterior"}};
  }
  Separated s = POEPONTO(trimBlanks(typed), 1, code);
  DocCheck d = CPFCGC(s.value, false);
  CellCheck out{d.ok, d.value, s.message};
  out.message.insert(out.message.end(), d.message.begin(), d.message.end());
  return out;
}

std::vector<PersonRow> personRows(const std::vector<Record>& imp03) {
  std::vector<PersonRow> out;
  for (const Record& r : imp03)
    out.push_back({int(r.num("NRODEPEN").toInt()), int(r.num("CODIDEPEN").toInt()),
                   trimBlanks(r.str("NOMEDEPEN")), trimBlanks(r.str("CPFDEPEN"))});
  return out;
}

DependantNumberCheck CONF_DEP(int number, int paymentCode, const std::vector<PersonRow>& persons) {
  DependantNumberCheck out;
  if (persons.empty() || (paymentCode >= 39 && paymentCode <= 97) || number == 0) return out;
  if (paymentCode >= 30 && paymentCode <= 34) {
    bool brazil = paymentCode == 30 || paymentCode == 33;
    int wanted = brazil ? 99 : 98;
    for (const PersonRow& p : persons)
      if (p.number == number && p.code == wanted) {
        out.fillPayee = true;
        out.name = p.name;
        out.cpf = CONTAPONTO(p.cpf).value;
        return out;
      }
    out.ok = false;
    out.message = {std::string("Não existe alimentando ") + (brazil ? "no Brasil" : "no exterior") +
                       " com esse número.",
                   "ou o código " + std::to_string(paymentCode) + " não está correto!"};
    return out;
  }
  for (const PersonRow& p : persons)
    if (p.number == number && p.code < 100) return out;
  out.ok = false;
  out.message = {"Não existe dependente ou alimentando com esse número."};
  return out;
}

CellCheck VE_RELDEP(std::string_view cpf, int list, const std::vector<PersonRow>& persons) {
  std::string typed = TIRA_PONTO(cpf);
  for (const PersonRow& p : persons) {
    bool inList = list == 1 ? p.code < 98 : (p.code == 98 || p.code == 99);
    if (inList && !typed.empty() && p.cpf == typed) return accept(typed);
  }
  return {false,
          typed,
          {std::string("CPF digitado não consta na relação dos ") +
           (list == 1 ? "dependentes" : "alimentandos")}};
}

// ---- small column checks ----------------------------------------------------------------------

CellCheck TES_JAFEZ(std::string_view typed) {
  std::string v = trimBlanks(typed);
  if (v.empty() || v == "P" || v == "S" || v == "N") return accept(v);
  return {true,
          std::string(),
          {"Marque nessa coluna com:", "Letra S dados totalmente preenchidos ",
           "Letra P dados parcialmente preenchidos ", "Letra N nada foi preenchido"}};
}

CellCheck TES_PAIS_abroad(std::string_view typed) {
  std::string v = trimBlanks(typed);
  if (v.empty()) return accept(v);
  if (v == "S") return {true, v, {"Informe no Campo ao lado o Código do País"}, true};
  return {true,
          std::string(),
          {"Marque com a letra S(sim) se o bem está no exterior",
           "ou deixe em branco se está no Brasil."}};
}

CellCheck heirPercent(const Decimal& typed) {
  if (typed > Decimal(100)) return {false, typed, {"O percentual não pode ser maior que 100%"}};
  return accept(typed);
}

CellCheck recipientCode(int typed) {
  if (typed > 97 && typed < 100) return accept(Decimal(typed));
  return {true,
          Decimal(99),
          {"Informe com 99 se alimentando no Brasil ", "ou com 98 se alimentando  no Exterior"}};
}

CellCheck recipientWhose(std::string_view typed) {
  std::string v = trimBlanks(typed);
  if (v == "T" || v == "D") return accept(v);
  return {true, std::string("T"), {"Coloque T(Titular) ou D(Dependente) de quem é o alimentando"}};
}

CellCheck livesWithTitular(std::string_view typed) {
  std::string v = trimBlanks(typed);
  if (v == "S" || v == "N") return accept(v);
  return {true, std::string("S"), {"Coloque S(Sim) ou N(não) se o dependente mora com o titular!"}};
}

CellCheck rraMonth(std::string_view typed) {
  std::string v = trimBlanks(typed);
  if (v.empty()) return {true, std::string("01"), {"Deve ser informado o mês do recebimento!"}};
  int m = allDigits(v) && v.size() <= 2 ? std::stoi(v) : 0;
  if (m < 1 || m > 12) return {true, std::string("01"), {"O mes deve ser de 01 ate 12"}};
  return accept(twoDigits(m));
}

CellCheck CONF_DIA(int day, int month) {
  bool ok = day >= 1 && day < 29;
  if (!ok && month == 2)
    ok = day == 28 || day == 29;
  else if (!ok && month >= 1 && month <= 12) {
    ok = day == 29 || day == 30;
    if (day == 31)
      ok = month == 1 || month == 3 || month == 5 || month == 7 || month == 8 || month == 10 ||
           month == 12;
  }
  if (ok) return accept(Decimal(day));
  return {false, Decimal(day), {"Atenção. Dia errado para pagamento"}};
}

std::vector<std::string> AVI_MOL(std::string_view field, const Decimal& typed, const Record& row) {
  const std::vector<std::string> tail = {
      "Isso é necessario porque o 13ro recebido por moléstia grave será somado no",
      " rendimento isento, o que não é feito no rendimento tributado"};
  std::vector<std::string> out;
  if (field == "I1_4" && typed > Decimal() && row.num("I1_18") > Decimal())
    out = {"ATENÇÃO! Já existe nessa linha valor na aposentadoria por moléstia grave",
           "Lance o rendimento tributado em uma nova linha separada da moléstia grave."};
  else if (field == "I1_18" && typed > Decimal() && row.num("I1_4") > Decimal())
    out = {"ATENÇÃO! Já existe um lançamento nessa linha no rendimento tributavével.",
           "Lance o valor da moléstia grave em uma nova linha separada desse rendimento."};
  if (!out.empty()) out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

std::vector<std::string> TES_MES(int code, Date birth, int baseYear) {
  if (birth.empty()) return {};
  const bool young = code == 21 || code == 24 || code == 41, student = code == 22 || code == 25;
  if (!young && !student) return {};
  const int limitYear = baseYear - (young ? 22 : 25);
  if (student && baseYear - birth.year() < 21)
    return {"ATENÇÃO! O código para essa idade mesmo sendo",
            "universitário ou escola técnica deve ser  21"};
  if (birth.year() < limitYear) {
    if (student) return {"ATENÇÃO! Utrapassou a idade de ser dependente."};
    return {"ATENÇÃO! Ou o código está  errado ou essa pessoa ",
            "não pode mais ser dependente. Se for estudante  ",
            "universitário ou escola técnica mude para código",
            "22 ou 25. Se for incapaz troque código para 23 "};
  }
  return {};
}

// ---- deleting an income row ---------------------------------------------------------------------

int incomeEntries(const Record& row) {
  int n = 0;
  for (int f = 4; f <= 39; ++f) {
    if (f == 8 || f == 11 || f == 22 || f == 35 || f == 36) continue;
    if (row.num("I1_" + std::to_string(f)) > Decimal()) ++n;
  }
  return n;
}

std::vector<std::string> incomeDeleteQuestion(const Record& row) {
  int n = incomeEntries(row);
  if (n == 0) return {"Confirma a Exclusão dessa linha?"};
  std::string count = std::to_string(n);
  if (count.size() < 2) count = " " + count;
  return {"Essa linha contem " + count + " lançamentos", "Confirma a Exclusão dessa linha?"};
}

// ---- line and item numbers ------------------------------------------------------------------

int newLineNumber(long recordNumber, int lastLine) {
  long tens = recordNumber * 10;
  if (tens <= kMaxLine) return int(tens);
  return lastLine < kMaxLine ? lastLine + 1 : 0;
}

void numberLinesAnew(std::vector<int>& lines) {
  int step = long(lines.size()) * 10 <= kMaxLine ? 10 : 1;
  for (size_t i = 0; i < lines.size(); ++i) lines[i] = int(i + 1) * step;
}

int insertAfterLine(std::vector<int>& lines, size_t current) {
  int base = lines.at(current);
  long last = base + 1 + 10L * long(lines.size() - current - 1);
  if (last > kMaxLine) {
    lines.insert(lines.begin() + long(current) + 1, 0);
    numberLinesAnew(lines);
    return lines[current + 1];
  }
  for (size_t i = current + 1, k = 1; i < lines.size(); ++i, ++k) lines[i] = base + 1 + 10 * int(k);
  lines.insert(lines.begin() + long(current) + 1, base + 1);
  return base + 1;
}

CellCheck renumberItems(std::vector<int>& items, size_t current) {
  int n = items.at(current);
  if (n == 0)
    return {false, Decimal(0), {"Só é possível reorganizar a partir de um item diferente de Zero"}};
  for (size_t i = current + 1; i < items.size(); ++i)
    if (items[i] != 0) items[i] = ++n;
  return accept(Decimal(items[current]));
}

void renumberLinesAfter(std::vector<int>& lines, size_t current) {
  int base = lines.at(current);
  long later = 0;
  for (size_t i = current + 1; i < lines.size(); ++i)
    if (lines[i] != 0) ++later;
  int step = base + 10 * later <= kMaxLine ? 10 : 1;
  if (base + step * later > kMaxLine) {
    numberLinesAnew(lines);
    return;
  }
  int k = 0;
  for (size_t i = current + 1; i < lines.size(); ++i)
    if (lines[i] != 0) lines[i] = base + step * ++k;
}

void orderByGroupAndCode(std::vector<NumberedRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const NumberedRow& a, const NumberedRow& b) { return a.key < b.key; });
  std::vector<int> lines(rows.size());
  numberLinesAnew(lines);
  int item = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].line = lines[i];
    if (rows[i].item != 0) rows[i].item = ++item;
  }
}

void insertBefore(std::vector<Record>& rows, size_t current, bool income) {
  Record blank = rows.at(current);
  const Layout* l = blank.layout();
  for (size_t i = 0; i < l->fields.size(); ++i) {
    const std::string& name = l->fields[i].name;
    if (income) {
      if (name == "CPF" || name == "I1_1" || name == "I1_11") continue;
      blank.at(int(i)) = blankValue(l->fields[i]);
    } else if (name == "OBSERV" || name == "NOTAS" || name == "CODERR" || name == "PAGINA") {
      blank.at(int(i)) = blankValue(l->fields[i]);
    }
  }
  rows.insert(rows.begin() + long(current), std::move(blank));
}

// ---- deleting a person -------------------------------------------------------------------------

PersonFindings declaredFor(const ReturnData& data, std::string_view cpf) {
  PersonFindings f;
  std::string c = trimBlanks(cpf);
  if (c.empty()) return f;
  for (const Record& r : data.records(4))
    if (trimBlanks(r.str("CPFDEP")) == c) f.assets = true;
  bool company = false, individual = false, exempt = false, gains = false, variable = false;
  for (const Record& r : data.records(2)) {
    std::string kind = trimBlanks(r.str("I1_1"));
    if ((kind == "D" || kind == "A") && trimBlanks(r.str("I1_8")) == c) {
      if (r.num("I1_4") > Decimal())
        company = true;
      else
        exempt = true;
    }
  }
  for (const Record& r : data.records(12))
    if (trimBlanks(r.str("CPFdepen")) == c) individual = true;
  for (const Record& r : data.records(7)) {
    if (trimBlanks(r.str("CPFALIEN")) == c) gains = true;
    if (trimBlanks(r.str("CPF_DEPE")) == c) variable = true;
  }
  if (company) f.others.push_back("Rend. P.Juridica, ");
  if (individual) f.others.push_back("Rend. P.Fisica, ");
  if (exempt) f.others.push_back("Rend. Isentos, ");
  if (gains) f.others.push_back("Ganho Capital, ");
  if (variable) f.others.push_back("Renda Variável ");
  return f;
}

std::string listWord(int code) {
  if (code > 99) return "Herdeiros";
  if (code > 97) return "Alimentandos";
  return "Dependentes";
}

std::vector<std::string> assetsQuestion(std::string_view name) {
  return {std::string(name), "Ha bens declarados em seu nome que devem ser retirados.",
          "Exclui agora esses bens? "};
}

std::vector<std::string> othersQuestion(const PersonFindings& f) {
  std::string list;
  for (const auto& s : f.others) list += s;
  return {"Esse dependente tem " + list, "que também devem retirados. Exclui mesmo assim? "};
}

std::vector<std::string> keptNotice(std::string_view name, bool assetsDeleted) {
  if (assetsDeleted) return {std::string(name), "Não foi excluido, mas os bens em seu nome sim."};
  return {std::string(name), "Não foi excluido da relação dos dependentes"};
}

std::vector<std::string> confirmQuestion(std::string_view name, int code) {
  return {"Confirma a retirada do " + listWord(code), std::string(name)};
}

std::vector<std::string> removedNotice(std::string_view name, int code, bool assetsKept) {
  std::vector<std::string> out = {std::string(name), "Retirado da relação dos " + listWord(code)};
  if (assetsKept) out.push_back("mas, nao os bens em seu nome.");
  return out;
}

namespace {
template <class Pred>
void eraseIf(ReturnData& data, int table, Pred p) {
  auto it = data.tables.find(table);
  if (it == data.tables.end()) return;
  auto& v = it->second;
  v.erase(std::remove_if(v.begin(), v.end(), p), v.end());
}
}  // namespace

void removeAssetsOf(ReturnData& data, std::string_view cpf) {
  std::string c = trimBlanks(cpf);
  if (c.empty()) return;
  eraseIf(data, 4, [&](const Record& r) { return trimBlanks(r.str("CPFDEP")) == c; });
}

void removeDeclaredOf(ReturnData& data, std::string_view cpf) {
  std::string c = trimBlanks(cpf);
  if (c.empty()) return;
  std::vector<Decimal> gains;
  for (const Record& r : data.records(7))
    if (trimBlanks(r.str("CPFALIEN")) == c) gains.push_back(r.num("BEM_NRO"));
  eraseIf(data, 8, [&](const Record& r) {
    return std::find(gains.begin(), gains.end(), r.num("BEM_NRO")) != gains.end();
  });
  eraseIf(data, 7, [&](const Record& r) {
    return trimBlanks(r.str("CPFALIEN")) == c || trimBlanks(r.str("CPF_DEPE")) == c;
  });
  eraseIf(data, 2, [&](const Record& r) {
    std::string kind = trimBlanks(r.str("I1_1"));
    return (kind == "D" || kind == "A") && trimBlanks(r.str("I1_8")) == c;
  });
  eraseIf(data, 12, [&](const Record& r) { return trimBlanks(r.str("CPFdepen")) == c; });
}

void removePerson(ReturnData& data, size_t index) {
  auto& persons = data.tables[3];
  if (index >= persons.size()) return;
  const Record& p = persons[index];
  const int code = int(p.num("CODIDEPEN").toInt());
  const Decimal number = p.num("NRODEPEN");
  if (code < 100 && number > Decimal()) {
    eraseIf(data, 6, [&](const Record& r) { return r.num("I6_6") == number; });
    for (Record& r : data.tables[6])
      if (r.num("I6_6") > number) r.set("I6_6", r.num("I6_6") - Decimal(1));
  }
  persons.erase(persons.begin() + long(index));
  int n = 0;
  for (Record& r : persons) r.set("NRODEPEN", Decimal(++n));
}

int catalogueCode(std::string_view group, std::string_view code) {
  std::string g = normaliseGroup(group);
  std::string c = normaliseCode(code, g);
  if (g.empty() || c.empty()) return 0;
  return (g[1] - '0') * 100 + std::stoi(c);
}

std::pair<std::string, std::string> groupAndCodeOf(int catalogueCode) {
  if (catalogueCode <= 0 || catalogueCode > 999) return {};
  int digit = catalogueCode / 100, code = catalogueCode % 100;
  std::string group = digit == 9 ? "99" : "0" + std::to_string(digit);
  if (!groupValid(group)) return {};
  return {group, (code < 10 ? "0" : "") + std::to_string(code)};
}

// ---- carnê-leão source lists ----------------------------------------------------------------

CellCheck leaoDocument(std::string_view field, std::string_view typed, bool refuse) {
  std::string text = trimBlanks(typed);
  if (text.empty()) return accept(std::string());
  DocCheck c;
  std::vector<std::string> before;
  if (field == "I1_40") {
    c = VAL_CPF(text, false);
  } else {
    Separated s = POEPONTO(text, 0);
    before = s.message;
    c = CPFCGC(s.value, false);
  }
  before.insert(before.end(), c.message.begin(), c.message.end());
  if (c.ok) return {true, Value(c.value), before};
  if (refuse) return {false, Value(std::string(typed)), before};
  return {true, Value(text), before, true};
}

Date leaoEntryDate(Date typed, int baseYear) {
  if (typed.empty() || typed.year() != 1900) return typed;
  int day = std::min(typed.day(), Date::daysInMonth(baseYear, typed.month()));
  return Date::ymd(baseYear, typed.month(), day).value_or(typed);
}

bool orderListBy(std::vector<Record>& rows, const std::function<bool(const Record&)>& inList,
                 std::string_view field) {
  static const char* kOrders[] = {"DT_LC", "I1_2", "I1_4", "I1_3", "I1_40", "I1_41"};
  if (std::find(std::begin(kOrders), std::end(kOrders), field) == std::end(kOrders)) return false;
  std::vector<size_t> places;
  std::vector<Record> list;
  for (size_t i = 0; i < rows.size(); ++i)
    if (inList(rows[i])) {
      places.push_back(i);
      list.push_back(rows[i]);
    }
  std::stable_sort(list.begin(), list.end(), [&](const Record& a, const Record& b) {
    if (field == "DT_LC") return a.date(field) < b.date(field);
    if (field == "I1_4") return a.num(field) < b.num(field);
    if (field == "I1_2") return upperAscii(trimBlanks(a.str(field))) < upperAscii(trimBlanks(b.str(field)));
    return trimBlanks(a.str(field)) < trimBlanks(b.str(field));
  });
  for (size_t k = 0; k < places.size(); ++k) rows[places[k]] = std::move(list[k]);
  return true;
}

// ---- a whole return arriving at once ----------------------------------------------------------

std::string rowRefusal(int table, size_t row, std::string_view field,
                       const std::vector<std::string>& message) {
  std::string out = "IMP" + std::string(table < 10 ? "0" : "") + std::to_string(table) + " linha " +
                    std::to_string(row + 1) + " " + std::string(field) + ":";
  for (const auto& l : message)
    if (!trimBlanks(l).empty()) out += " " + trimBlanks(l);
  return out;
}

std::string checkListRows(ReturnData& r) {
  std::vector<int> absent;  // tables the return does not have stay absent
  for (int n : {2, 3, 4, 6})
    if (!r.tables.count(n)) absent.push_back(n);
  std::string refusal = [&]() -> std::string {
    for (size_t i = 0; i < r.tables[4].size(); ++i) {
      Record& a = r.tables[4][i];
      std::string group = trimBlanks(a.str("GRPO")), code = trimBlanks(a.str("CODB"));
      if (!group.empty()) {
        CellCheck g = checkGroup(group);
        if (!g.ok) return rowRefusal(4, i, "GRPO", g.message);
        group = std::get<std::string>(g.value);
        a.set("GRPO", group);
      }
      if (!code.empty()) {
        CellCheck c = checkCodeGroup(group);
        if (!c.ok) return rowRefusal(4, i, "CODB", c.message);
        std::string stored = normaliseCode(code, group);
        if (stored.empty()) return rowRefusal(4, i, "CODB", {"Código inválido (" + code + ")"});
        a.set("CODB", stored);
      }
    }
    const std::vector<PersonRow> persons = personRows(r.records(3));
    bool recipients = false;
    for (const PersonRow& p : persons) recipients = recipients || p.code == 98 || p.code == 99;
    for (size_t i = 0; i < r.tables[6].size(); ++i) {
      Record& p = r.tables[6][i];
      const int code = int(p.num("I6_3").toInt());
      CellCheck c = checkPaymentCode(code, recipients);
      if (std::get<Decimal>(c.value) != Decimal(code))
        return rowRefusal(6, i, "I6_3", c.message);
      if (tax::payment_codes::kAbroad.contains(code) && !trimBlanks(p.str("I6_2")).empty())
        return rowRefusal(6, i, "I6_2", checkPaymentDocument(code, p.str("I6_2")).message);
      DependantNumberCheck n = CONF_DEP(int(p.num("I6_6").toInt()), code, persons);
      if (!n.ok) return rowRefusal(6, i, "I6_6", n.message);
    }
    for (size_t i = 0; i < r.tables[3].size(); ++i) {
      const Record& p = r.tables[3][i];
      if (p.num("CODIDEPEN") > Decimal(99)) {
        CellCheck c = heirPercent(p.num("PERCENT"));
        if (!c.ok) return rowRefusal(3, i, "PERCENT", c.message);
      }
    }
    for (size_t i = 0; i < r.tables[2].size(); ++i) {
      Record& row = r.tables[2][i];
      if (trimBlanks(row.str("I1_1")) != "A") continue;
      std::string typed = trimBlanks(row.str("I1_36"));
      CellCheck m = rraMonth(typed);
      if (m.message.empty())
        row.set("I1_36", m.value);
      else
        return rowRefusal(2, i, "I1_36", m.message);
    }
    return {};
  }();
  for (int n : absent) r.tables.erase(n);
  return refusal;
}

// ---- monthly breakdown -----------------------------------------------------------------------

std::string TRAZ_MES(int month) {
  static const char* const names[12] = {"Janeiro  ", "Fevereiro", "Março    ", "Abril    ",
                                        "Maio     ", "Junho    ", "Julho    ", "Agosto   ",
                                        "Setembro ", "Outubro  ", "Novembro ", "Dezembro "};
  return month >= 1 && month <= 12 ? names[month - 1] : std::string(9, ' ');
}

MonthLimit monthLimit(bool finalReturn, Date partition) {
  MonthLimit m;
  if (!finalReturn || partition.empty()) return m;
  m.lastMonth = partition.month();
  if (m.lastMonth >= 1 && m.lastMonth <= 11)
    m.notice = {"Em declaração Final de Espólio o limite de recebimentos",
                "ou pagamentos é o mês " + std::to_string(m.lastMonth) + " - " +
                    trimRight(TRAZ_MES(m.lastMonth)),
                "Valores lançados após esse mês não serão aceitos",
                "na Receita e o resultado dos cálculos pode ficar",
                "diferente do apresentado no Kova"};
  return m;
}

Date partitionDate(const Record& imp01) {
  bool over = trimBlanks(imp01.str("Indsobre")) == "S";
  std::string s = over ? "2" : "";
  Date d = imp01.date("DataParti" + s);
  if (d.empty()) d = imp01.date("DataLavra" + s);
  return d;
}

namespace {

Decimal secondOf(const MonthlyBreakdown& b, int month, Decimal value, const tax::Edition& e) {
  if (b.employerShare) return (value * e.domesticEmployerShare).truncate(2);
  return (value / e.monthlyDollarRates[size_t(month - 1)]).truncate(2);
}

void totals(MonthlyBreakdown& b) {
  Decimal v, s;
  for (int m = 0; m < 12; ++m) {
    v += b.rows[size_t(m)].value;
    s += b.rows[size_t(m)].second;
  }
  b.rows[12].value = v;
  b.rows[12].second = s;
}

}  // namespace

MonthlyBreakdown monthlyBreakdown(const std::array<Decimal, 12>& months, int lastMonth,
                                  bool employerShare, const tax::Edition& e) {
  MonthlyBreakdown b;
  b.lastMonth = lastMonth;
  b.employerShare = employerShare;
  for (int m = 1; m <= 12; ++m) {
    auto& row = b.rows[size_t(m - 1)];
    row.label = TRAZ_MES(m);
    row.value = m <= lastMonth ? months[size_t(m - 1)] : Decimal();
    row.second = secondOf(b, m, row.value, e);
  }
  b.rows[12].label = "Totais";
  totals(b);
  return b;
}

bool setMonthValue(MonthlyBreakdown& b, int month, Decimal value, const tax::Edition& e) {
  if (month < 1 || month > b.lastMonth || month > 12) return false;
  auto& row = b.rows[size_t(month - 1)];
  row.value = value;
  row.second = secondOf(b, month, value, e);
  totals(b);
  return true;
}

bool setMonthDollars(MonthlyBreakdown& b, int month, Decimal dollars, const tax::Edition& e) {
  if (b.employerShare || month < 1 || month > b.lastMonth || month > 12) return false;
  auto& row = b.rows[size_t(month - 1)];
  row.second = dollars;
  row.value = (dollars * e.monthlyDollarRates[size_t(month - 1)]).truncate(2);
  totals(b);
  return true;
}

std::array<Decimal, 12> monthValues(const MonthlyBreakdown& b) {
  std::array<Decimal, 12> out{};
  for (size_t m = 0; m < 12; ++m) out[m] = b.rows[m].value;
  return out;
}

}  // namespace tx::entry
