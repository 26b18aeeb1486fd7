// The pendency check's run: the stages in order, the notes written to IMP11, the verdict.
#include "tx/entry/pendency_check.h"

#include <algorithm>
#include <cstdio>

#include "pendency_stages.h"
#include "tx/screen/picture.h"
#include "tx/store/codepage.h"
#include "tx/store/text.h"

namespace tx::entry {

namespace pendency {

void Recorder::mark(int code, const std::string& suffix, From from, Jump jump, Grade given) {
  PendingNote n;
  n.code = code;
  const NoticeEntry* e = noticeEntry(code);
  n.text = e ? trimBlanks(e->text) + suffix : trimBlanks(suffix);
  if (e && e->text.empty()) n.text = trimBlanks(suffix);
  n.grade = !e || from == From::Info ? Grade::Info : from == From::Given ? given : e->grade;
  n.screen = jump.screen;
  n.record = jump.record;
  n.page = jump.page;
  n.column = jump.column;
  switch (n.grade) {
    case Grade::Error: ++out_.NQTDERR; break;
    case Grade::Danger: ++out_.NQTDPERI; break;
    case Grade::Attention: ++out_.NQTDATEN; break;
    default: break;
  }
  out_.notes.push_back(std::move(n));
}

bool filled(const Record& r, std::string_view field) { return !trimBlanks(r.str(field)).empty(); }

std::string money(Decimal v) { return trimBlanks(screen::formatNumber(v, "@E 999,999,999,999.99")); }

std::string padded(long long n, int width) {
  std::string s = std::to_string(n);
  return s.size() >= size_t(width) ? s : std::string(size_t(width) - s.size(), ' ') + s;
}

int ageInBaseYear(Date birth, int baseYear) { return birth.empty() ? -1 : baseYear - birth.year(); }

}  // namespace pendency

BankPermits bankPermits(const std::vector<Record>& BANCOS) {
  BankPermits out;
  for (const Record& b : BANCOS) {
    const std::string number = trimBlanks(b.str("NUMBAN"));
    if (number.empty()) continue;
    out[number] = {trimBlanks(b.str("DEPOSITO")) == "S", trimBlanks(b.str("DEBAUTO")) == "S"};
  }
  return out;
}

std::span<const std::string_view> stageLabels() {
  static constexpr std::string_view kLabels[] = {"Cálculos da Pag. 4  ", "Rendimentos         ",
                                                 "Dependentes         ", "Doações e Pagamentos",
                                                 "Ganho de Capital    ", "Dados Cadastrais    "};
  return kLabels;
}

CheckOutcome CONFERE(ReturnData& data, const tax::CalcResult& calc, const CheckContext& ctx) {
  CheckOutcome out;
  if (!data.single(9)) data.add(9);
  if (!data.single(1)) data.add(1);
  const Record imp09 = *data.single(9);
  const Record imp01 = *data.single(1);
  pendency::Input in{data, calc, ctx, imp09, imp01, imp01.str("DecFinal") == "S", imp01.str("DecSaida") == "S"};
  pendency::Recorder r(out);
  pendency::calculationsAndEstate(in, r);
  pendency::incomeRows(in, r);
  pendency::dependants(in, r);
  pendency::assetsAndPayments(in, r);
  pendency::gainsAndPreviousYear(in, r);
  pendency::identification(in, r);
  return out;
}

void writeNotes(ReturnData& data, const CheckOutcome& outcome) {
  auto& notes = data.tables[11];
  std::erase_if(notes, [](const Record& n) { return !n.num("CODERR").isZero(); });
  for (const PendingNote& p : outcome.notes) {
    Record& n = data.add(11);
    n.set("OBSERV", trimRight(utf8PadRight(p.text, 75)));
    n.set("CODERR", Decimal(p.code));
    n.set("PAGINA", Decimal(p.screen > 99 ? 0 : p.screen));
    n.set("REGIS", Decimal(p.record > 999 ? 0 : p.record));
    n.set("OPCIR", Decimal(p.page > 999 ? 0 : p.page));
    n.set("COLUN", Decimal(p.column > 99 ? 0 : p.column));
  }
}

std::vector<std::string> verdict(const CheckOutcome& o, int mode) {
  if (!o.LTEMERR()) {
    if (mode == 3) return {};
    return {"Declaração OK e pronta para transferir"};
  }
  if (mode != 2) return {};
  const int classes = (o.NQTDERR > 0) + (o.NQTDPERI > 0) + (o.NQTDATEN > 0);
  if (classes >= 2)
    return {"Atenção! O programa localizou erros que devem ", "ser conferidos. Veja a relação na tela 11(F11)"};
  if (o.NQTDERR > 0)
    return {"Atenção! Essa declaração tem erro que não irá passar no programa da",
            "Receita. Corrija-o antes de enviar. Veja a relação na tela 11(F11) "};
  if (o.NQTDPERI > 0)
    return {"Atenção! Declaração com problemas embora passe no programa da",
            "Receita. Confira a relação na tela 11 (F11) antes de enviar."};
  if (o.NQTDATEN > 0)
    return {"Atenção! Há algum item que pode ser erro de digitação. Ela passar\u00a0",
            "no programa da Receita, mas convém ver a relação na tela 11 (F11)"};
  return {};  // informational notes only: no "OK", no warning
}

std::optional<ScreenAt> noteScreen(const Record& note) {
  const int screen = int(note.num("PAGINA").toInt());
  const int page = int(note.num("OPCIR").toInt());
  if (screen < 1 || screen > 23 || (screen > 12 && screen < 22)) return std::nullopt;
  ScreenAt at = firstPage(screen);
  if (page > 0) at.OPCIR_1 = page;
  return at;
}

namespace {
std::optional<ScreenAt> g_followed;
std::optional<NoteCell> g_cell, g_armedCell;
}  // namespace

void followNote(const Record& note) {
  g_followed = noteScreen(note);
  g_cell.reset();
  const long record = note.num("REGIS").toInt();
  if (g_followed && record > 0)
    g_cell = NoteCell{g_followed->OPCIR_1, record - 1, std::max(0, int(note.num("COLUN").toInt()) - 1)};
}

std::optional<ScreenAt> takeFollowedNote() {
  auto at = g_followed;
  g_followed.reset();
  g_armedCell = at ? g_cell : std::nullopt;
  g_cell.reset();
  return at;
}

std::optional<NoteCell> takeFollowedCell() {
  auto cell = g_armedCell;
  g_armedCell.reset();
  return cell;
}

std::string resultLine(const CheckOutcome& o) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "Conferido.  Resultado =======>  %6d   %6d     %6d", o.NQTDERR, o.NQTDPERI,
                o.NQTDATEN);
  return buf;
}

}  // namespace tx::entry
