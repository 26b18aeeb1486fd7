// Changes to every return of the data folder at once: one-cent amounts (37), phone and e-mail flag (38).
// A return open on another terminal is left alone and named in the final notice, so that
// terminal's next save does not undo the change nor is its work overwritten.
#include <map>

#include "config_record.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"

namespace tx::shell {
namespace {

// CPF -> terminal for every register record held open by another terminal.
std::map<std::string, std::string> openElsewhere() {
  std::map<std::string, std::string> out;
  Table* t = workAreas().table(9);
  bool opened = false;
  if (!t) {
    if (!ABERTURA(9)) return out;
    t = workAreas().table(9);
    opened = true;
  }
  int order = t->order();
  uint32_t rec = t->recNo();
  t->setOrder(0);
  for (t->goTop(); !t->eof(); t->skip()) {
    std::string term = trimBlanks(t->str("NUSUAT"));
    if (!term.empty() && term != programState().NUSU) out[t->str("CPF")] = term;
  }
  if (opened) {
    workAreas().close(9);
  } else {
    t->setOrder(order);
    t->goTo(rec);
  }
  return out;
}

std::string formatCpf(const std::string& cpf) {
  if (cpf.size() != 11) return cpf;
  return cpf.substr(0, 3) + "." + cpf.substr(3, 3) + "." + cpf.substr(6, 3) + "-" + cpf.substr(9, 2);
}

// Visits every record of return table `number` whose return is not open elsewhere; `change`
// puts the new values into the locked record. Returns the skipped CPFs; false when the table
// cannot be opened or a change could not be written (told to the operator).
bool changeEach(int number, const std::function<bool(Table&)>& needs, const std::function<Status(Table&)>& change,
                std::map<std::string, std::string>& skipped) {
  auto elsewhere = openElsewhere();
  int previous = workAreas().selected();
  if (!ABERTURA(number)) return false;
  Table* t = workAreas().table(number);
  t->setOrder(0);
  for (t->goTop(); !t->eof(); t->skip()) {
    if (!needs(*t)) continue;
    std::string cpf = t->str("CPF");
    if (auto it = elsewhere.find(cpf); it != elsewhere.end()) {
      skipped[cpf] = it->second;
      continue;
    }
    selectArea(number);
    if (!REC_LOCK(5)) continue;
    Status st = change(*t);
    if (!confirmWrite(st, t->unlock())) {
      workAreas().close(number);
      workAreas().select(previous);
      return false;
    }
  }
  workAreas().close(number);
  workAreas().select(previous);
  return true;
}

void finalNotice(const std::map<std::string, std::string>& skipped, std::string_view title) {
  std::vector<std::string> lines{"Pronto!"};
  if (!skipped.empty()) {
    lines.push_back("Não alteradas por estarem abertas em outro terminal:");
    for (const auto& [cpf, term] : skipped) lines.push_back("CPF " + formatCpf(cpf) + " no terminal " + term);
  }
  screen::AVISOSN(lines, 0, {}, title);
}

}  // namespace

void removeOneCent() {
  const ProgramState& s = programState();
  if (screen::AVISOSN(std::vector<std::string>{"Essa opção irá retirar todos os R$ 0,01 dos rendimentos na tela 1",
                       "das declarações na pasta " + s.LOCARQ},
                      2, {}, "Retira os centavos de aviso") != "S")
    return;
  static const char* const fields[] = {"I1_4", "I1_15", "I1_16", "I1_17", "I1_18", "I1_32", "I1_33", "I1_37", "I1_38"};
  const Decimal cent = *Decimal::parse("0.01");
  auto needs = [&](Table& t) {
    for (const char* f : fields)
      if (t.num(f) == cent) return true;
    return false;
  };
  auto change = [&](Table& t) {
    Status st;
    for (const char* f : fields)
      if (st && t.num(f) == cent) st = t.put(f, Decimal());
    return st;
  };
  std::map<std::string, std::string> skipped;
  if (!changeEach(2, needs, change, skipped)) return;
  finalNotice(skipped, "Centavos Retirados");
}

void markPhoneAndEmail(int a) {
  if (screen::AVISOSN(std::vector<std::string>{"Essa opção irá marcar em todos os contribuintes da pasta",
                       "para " + std::string(a == 1 ? "" : "não") + " enviar o nro do Celular e o email para a Receita!"},
                      2) != "S")
    return;
  bool flag = a == 1;
  std::map<std::string, std::string> skipped;
  if (!changeEach(
          1, [&](Table& t) { return t.logical("NOVREG") != flag; }, [&](Table& t) { return t.put("NOVREG", flag); },
          skipped))
    return;
  finalNotice(skipped, "");
}

}  // namespace tx::shell
