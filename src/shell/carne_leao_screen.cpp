// Screen 2 of a return: the carnê-leão grid of one person, its entry modes and its totals.
#include "carne_leao_screen.h"

#include <string>
#include <vector>

#include "tx/entry/document_numbers.h"
#include "tx/entry/section_columns.h"
#include "tx/entry/section_editor.h"
#include "tx/entry/section_rules.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"
#include "tx/tax/calc.h"
#include "tx/tax/carne_leao.h"
#include "tx/tax/checks.h"

namespace tx::shell {
namespace {

using namespace tx::screen;
using tax::LeaoGrid;

constexpr int kGridTop = 6, kGridBottom = 20;  // headings on row 6, months on rows 8 ... 20
constexpr const char* kMoney = "@Ez 9999,999.99";
constexpr const char* kModeLine =
    "ALT A Troca (1)Fonte INDIVIDUAL (2)Só TOTAIS (3)Livro Caixa (4)Cálculo Inverso";

std::string shownCpf(const std::string& cpf) { return trimBlanks(entry::CONTAPONTO(cpf).value); }

// The page's person and what the grid shows of the return.
struct Page {
  explicit Page(entry::OpenReturn& r) : ret(r) {}
  entry::OpenReturn& ret;
  bool dependant = false;
  std::string cpf, name;  // the dependant's
  tax::CalcParams params;
  tax::CalcResult calc;
  LeaoGrid grid;

  int mode() const { return calc.leao.mode; }
  bool typed() const { return mode() == 2 || mode() == 4; }
};

// The carnê-leão record of the person in the work copy of table 12, created when missing;
// positioned on it. Nullptr when the work copy is not open or the record cannot be written.
Table* personRecord(const Page& p) {
  Table* t = workAreas().table(entry::workArea(12));
  if (!t) return nullptr;
  t->setFilter(nullptr);
  t->setOrder(0);
  for (t->goTop(); !t->eof(); t->skip())
    if (trimBlanks(t->str("CPFDEPEN")) == p.cpf) return t;
  Status s = t->tryAppend();
  if (s) s = t->put("CPF", Value(p.ret.cpf));
  if (s) s = t->put("CPFDEPEN", Value(p.cpf));
  Status u = t->unlock();
  if (!s || !u) {
    AVISOSN(!s ? s.message : u.message, 8);
    return nullptr;
  }
  return t;
}

// The grid into the person's record (typed cells and the computed ones alike).
void storeGrid(const Page& p) {
  Table* t = personRecord(p);
  if (!t) return;
  Status s = t->tryLockRecord();
  for (int m = 1; m <= 13 && s; ++m)
    for (int c = tax::kIncome; c <= tax::kCorrected && s; ++c)
      s = t->put(tax::monthField("I2_" + std::to_string(c), m), Value(p.grid.at(m, c)));
  Status u = t->unlock();
  t->setOrder(1);
  if (!s || !u) AVISOSN(!s ? s.message : u.message, 8);
}

// CALC: the whole return through the tax chain; the totals into the record variables and the
// person's grid as the chain left it.
void recompute(Page& p) {
  ReturnData d = entry::currentReturn(p.ret);
  p.calc = tax::calculate(d, p.params);
  tax::writeTotals(p.calc, p.ret.IMP01);
  tax::writeRegister(p.calc, p.ret.IMP09);
  const LeaoGrid* g = p.calc.leao.person(p.cpf);
  p.grid = g ? *g : LeaoGrid{};
  p.grid.cpfDepen = p.cpf;
}

// The grid's rows as the browse shows them: label, then columns 2 ... 8.
std::vector<std::vector<Value>> gridRows(const LeaoGrid& g) {
  std::vector<std::vector<Value>> rows;
  for (int m = 1; m <= 13; ++m) {
    std::string label = m == 13 ? std::string("Totais")
                                : (m < 10 ? "0" : "") + std::to_string(m) + "-" + entry::TRAZ_MES(m).substr(0, 3);
    std::vector<Value> row{Value(label)};
    for (int c = tax::kIncome; c <= tax::kCorrected; ++c) row.emplace_back(g.at(m, c));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string money(Decimal v) { return TRANSFORM(Value(v), kMoney); }

// Where the mode digits of the mode line are (columns), for a click.
int modeAt(int col) {
  std::u32string line = toU32(kModeLine);
  for (int m = 1; m <= 4; ++m) {
    const std::u32string digit = U"(" + std::u32string(1, char32_t(U'0' + m)) + U")";
    const size_t at = line.find(digit);
    if (at != std::u32string::npos && col >= int(at) && col <= int(at) + 2) return m;
  }
  return 0;
}

// The page's frame (window rows 1 ... 24): title, mode line, type line, the grid's rows and the
// two lines of totals, boxed.
void drawFrame() {
  Surface& s = display().surface();
  const uint8_t text = uint8_t(colors().COR_TEL1), box = uint8_t(colors().COR_TEL2);
  s.fill(1, 0, 24, kCols - 1, U' ', text);
  for (int c = 1; c < kCols - 1; ++c)
    for (int r : {1, 4, 21, 24}) s.put(r, c, U'─', box);
  for (int r = 2; r <= 23; ++r) {
    s.put(r, 0, U'│', box);
    s.put(r, kCols - 1, U'│', box);
  }
  s.put(1, 0, U'┌', box);
  s.put(1, kCols - 1, U'┐', box);
  s.put(24, 0, U'└', box);
  s.put(24, kCols - 1, U'┘', box);
  for (int r : {4, 21}) {
    s.put(r, 0, U'├', box);
    s.put(r, kCols - 1, U'┤', box);
  }
  s.write(1, 4, " (3)Rend. Tribut.Recebido de P.Físicas e apuração do recolhimento mensal ", box);
  s.write(2, 1, kModeLine, text);
  s.write(3, 1, "Tipo   T=T.Autonomo  O=Outros ou A=Aluguel", text);
  s.write(22, 1, "Totais: INSS             Pensão             Dependentes", text);
  s.write(23, 1, "Trabalho:            Aluguel:            Outros:", text);
}

void drawPage(const Page& p) {
  Surface& s = display().surface();
  const uint8_t text = uint8_t(colors().COR_TEL1);
  drawFrame();
  if (!p.dependant && p.typed()) s.write(3, 6, p.ret.IMP01.str("TIPO_PF").substr(0, 1), text);
  s.write(3, 44, std::string("PREENCHIMENTO ATUAL:") + tax::modeLabel(p.mode()), text);
  std::string who = p.dependant ? "Dependente CPF " + shownCpf(p.cpf) + " " + p.name : std::string("Rendimento do Titular");
  s.write(5, 1, toUtf8(toU32(who).substr(0, 42)), text);
  std::string selic = "Selic";
  if (p.calc.leao.selicLast > 0) {
    const int ym = p.calc.leao.selicLast;
    selic += " " + trimRight(entry::TRAZ_MES(ym % 100)) + " " + (ym / 100 % 100 < 10 ? "0" : "") +
             std::to_string(ym / 100 % 100);
  }
  s.write(5, 44, "Pagto " + p.calc.leao.paymentDate.shown() + " " + selic, text);
  const tax::CarneLeao& L = p.calc.leao;
  s.write(22, 13, money(p.dependant ? p.calc.CARNEDEPEN : p.calc.CARNEINSS), text);
  if (!p.dependant) {
    if (!p.typed()) s.write(22, 32, money(L.PENSAOM), text);
    s.write(22, 56, money(L.NTOTDEP), text);
  }
  s.write(23, 10, money(p.dependant ? L.TOTTRABD : L.TOTTRABT), text);
  s.write(23, 30, money(p.dependant ? L.TOTALUGD : L.TOTALUGT), text);
  s.write(23, 49, money(p.dependant ? L.TOTOUTRD : L.TOTOUTRT), text);
}

// Page 22: the dependant whose carnê-leão is shown (codes below 98), the one that already has a
// record first in the cursor. False when there is none or none is chosen.
bool chooseDependant(Page& p) {
  Table* deps = workAreas().table(entry::workArea(3));
  Table* grids = workAreas().table(entry::workArea(12));
  if (!deps) return false;
  std::vector<std::vector<Value>> rows;
  std::vector<std::pair<std::string, std::string>> people;
  long preselected = 0;
  deps->setFilter(nullptr);
  deps->setOrder(0);
  for (deps->goTop(); !deps->eof(); deps->skip()) {
    const std::string cpf = trimBlanks(deps->str("CPFDEPEN"));
    if (deps->num("CODIDEPEN") >= Decimal(98) || cpf.empty()) continue;
    bool hasGrid = false;
    if (grids) {
      grids->setFilter(nullptr);
      grids->setOrder(0);
      for (grids->goTop(); !grids->eof() && !hasGrid; grids->skip())
        hasGrid = trimBlanks(grids->str("CPFDEPEN")) == cpf;
      grids->setOrder(1);
    }
    if (hasGrid && preselected == 0) preselected = long(people.size());
    people.emplace_back(cpf, trimBlanks(deps->str("NOMEDEPEN")));
    rows.push_back({Value(shownCpf(cpf)), Value(people.back().second)});
  }
  deps->setOrder(1);
  if (people.empty()) return false;
  Surface& s = display().surface();
  constexpr int top = 6, left = 10, bottom = 17, right = 69;
  auto saved = s.save(top, left, bottom, right);
  VectorSource src(rows);
  Browse list(src, top + 1, left + 1, bottom - 1, right - 1);
  list.columns = {{"CPF do dependente", "", 0, 17}, {"Nome", "", 1, 43}};
  src.skip(preselected);
  const uint8_t text = uint8_t(colors().COR_TEL1);
  bool chosen = false;
  for (;;) {
    s.fill(top, left, bottom, right, U' ', text);
    s.write(top, left + 1, "Carnê Leão de qual dependente?", text);
    list.draw();
    Event e = display().inkey();
    if (e.key == key::Esc) break;
    if (e.key == key::Enter) {
      chosen = true;
      break;
    }
    list.handle(e);
  }
  s.restore(top, left, bottom, right, saved);
  if (!chosen) return false;
  p.cpf = people[size_t(src.pos)].first;
  p.name = people[size_t(src.pos)].second;
  return true;
}

// Modes 2 and 4: the operator types the month's cell. Column 5 goes through CONF_CARNE first.
void typeMonth(Page& p, Browse& grid, int month, int column) {
  Value v(p.grid.at(month, column));
  std::vector<Get> gets(1);
  gets[0].row = kGridTop + 2 + grid.screenRow();
  gets[0].col = grid.columnLeft(column);
  gets[0].var = &v;
  gets[0].picture = kMoney;
  if (READ(gets) == ReadExit::Escaped) return;
  Decimal typed = std::get<Decimal>(v);
  if (column == tax::kDeductions) {
    const Decimal K = tax::edition2022().dependantMonth * Decimal(p.calc.N_DEPEN);
    tax::ColumnFiveEdit edit = tax::CONF_CARNE(typed, K, !p.dependant, "");
    if (edit.refused) {
      AVISOSN(edit.message, 8);
      return;
    }
    if (!edit.question.empty()) edit = tax::CONF_CARNE(typed, K, true, AVISOSN(edit.question, 2));
    typed = edit.cell;
  }
  if (!tax::typeCell(*p.params.edition, p.grid, p.mode(), month, column, typed)) return;
  storeGrid(p);
  recompute(p);
  storeGrid(p);
}

// Modes 1 and 3: the list behind the column, then the grid again from the income rows.
entry::SectionExit sourceList(Page& p, int column) {
  static const char* const kKinds[] = {"", "F", "E", "L", "P", "I"};
  const int section = column >= tax::kDeductions ? 24 : p.mode() == 3 ? 18 : 17;
  p.ret.leaoPerson = p.cpf;
  p.ret.leaoKind = kKinds[column];
  entry::SectionExit how = entry::EDITA(section, p.ret.OPCIR_1, p.ret);
  recompute(p);
  storeGrid(p);
  return how;
}

// The page's type of income (modes 2 and 4, titular): "@!", checked by CHECK_LETRA.
void readTipoPf(Page& p) {
  Value v(p.ret.IMP01.str("TIPO_PF"));
  std::vector<Get> gets(1);
  gets[0].row = 3;
  gets[0].col = 6;
  gets[0].var = &v;
  gets[0].picture = "@!";
  gets[0].width = 1;
  gets[0].valid = [&](Value& typed) {
    const std::string letter = trimBlanks(std::get<std::string>(typed));
    tax::LetterContext ctx;
    ctx.mode = p.mode();
    ctx.nature = trimBlanks(p.ret.IMP09.str("CODAT"));
    ctx.occupation = trimBlanks(p.ret.IMP09.str("CDPRO"));
    tax::LetterCheck c = tax::CHECK_LETRA(letter, 1, ctx);
    if (!c.message.empty()) AVISOSN(c.message, c.error ? 8 : 0);
    return c.accepted;
  };
  if (READ(gets) == ReadExit::Escaped) return;
  p.ret.IMP01.set("TIPO_PF", trimBlanks(std::get<std::string>(v)));
}

void switchPaidOrDue(Page& p) {
  const bool soRec = !p.calc.leao.soRec;
  p.ret.IMP01.set("SO_REC", soRec);
  AVISOSN(tax::MUDA_LEAO_message(soRec), 0, {}, "Modo de preenchimento");
  recompute(p);
}

void chooseMode(Page& p, int mode, bool explain) {
  p.ret.IMP01.set("CAL_AUTO", Decimal(mode));
  if (explain) {
    tax::ModeExplanation x = tax::modeExplanation(mode);
    AVISOSN(x.lines, 0, {}, x.title);
  }
  recompute(p);
  storeGrid(p);
}

bool isScreenKey(int k) {
  if (k == key::Tab || k == key::BackTab || (k >= key::F1 && k <= key::F(12))) return true;
  for (int f : {1, 2, 3, 7})
    if (k == key::alt(key::F(f))) return true;
  return k == key::alt('x') || k == key::alt('z');
}

}  // namespace

int RENDPF(entry::OpenReturn& ret, int page, bool& leaving) {
  Page p{ret};
  p.dependant = page == 22;
  p.params = programCalcParams();
  ret.OPCIR_1 = page;
  if (p.dependant && !chooseDependant(p)) {
    vars().ULTTECLA = key::Esc;
    return key::Esc;
  }
  if (trimBlanks(ret.IMP01.str("TIPO_PF")).empty()) ret.IMP01.set("TIPO_PF", std::string("O"));
  if (!personRecord(p)) {
    vars().ULTTECLA = key::Esc;
    return key::Esc;
  }
  recompute(p);
  storeGrid(p);

  Surface& s = display().surface();
  auto saved = s.save(0, 0, kRows - 1, kCols - 1);
  MENS(0, entry::MRODAPE(12) + (p.calc.leao.soRec ? "LEÃO PAGO  " : "LEÃO DEVIDO"));
  VectorSource src(gridRows(p.grid));
  Browse grid(src, kGridTop, 1, kGridBottom, kCols - 2);
  grid.frozen = 1;
  grid.setColumn(1);
  int last = key::Esc;
  for (bool done = false; !done;) {
    int frameKey = 0;
    {
      HotKeysOff off;
      for (;;) {
        src.rows = gridRows(p.grid);
        const auto headings = tax::gridHeadings(p.mode(), p.dependant, p.calc.N_DEPEN > 0, p.calc.leao.soRec);
        grid.columns.clear();
        grid.columns.push_back({headings[1], "", 0, 6});
        for (int c = tax::kIncome; c <= tax::kCorrected; ++c)
          grid.columns.push_back({headings[size_t(c) + 1], kMoney, c, 11});
        drawPage(p);
        grid.draw();
        Event e = display().inkey();
        const int k = e.key;
        const int month = int(src.pos) + 1, column = grid.column();
        if (k == key::Esc || isScreenKey(k)) {
          last = k;
          done = true;
          break;
        }
        if (k == key::alt('t')) {
          last = k;
          leaving = done = true;
          break;
        }
        if (k == key::alt('w') || k == key::alt('h')) {  // the frame saves or pauses the clock
          frameKey = k;
          break;
        }
        if (k == key::alt('a')) {
          chooseMode(p, tax::nextMode(p.mode()), true);
          continue;
        }
        if (k == key::alt('n')) {
          switchPaidOrDue(p);
          MENS(0, entry::MRODAPE(12) + (p.calc.leao.soRec ? "LEÃO PAGO  " : "LEÃO DEVIDO"));
          continue;
        }
        if (k == key::Mouse) {
          if (e.row == 2 && modeAt(e.col - 1) > 0) {
            chooseMode(p, modeAt(e.col - 1), false);
            continue;
          }
          if (e.row == kGridTop) {
            for (int c : {tax::kPaid, tax::kDue})
              if (grid.columnLeft(c) >= 0 && e.col == grid.columnLeft(c) + 10) {
                switchPaidOrDue(p);
                break;
              }
            continue;
          }
        }
        if (k == key::Enter || (k >= '0' && k <= '9')) {
          if (month > 12 || column < tax::kIncome || column > tax::kPaid) {
            display().bell();  // the tax due, the corrected amount and the totals are computed
            continue;
          }
          if (p.typed()) {
            if (k != key::Enter) display().pushKey(e);
            typeMonth(p, grid, month, column);
          } else if (k == key::Enter) {
            if (sourceList(p, column) == entry::SectionExit::Left) {
              last = key::alt('t');
              leaving = done = true;
              break;
            }
          }
          continue;
        }
        if (k == key::Left && column <= 1) continue;  // the month labels are not cells
        grid.handle(e);
      }
    }
    if (frameKey != 0)
      if (LDialog* d = activeDialog()) (void)d->runKey(frameKey);
  }
  if (!leaving && !p.dependant && p.typed()) readTipoPf(p);
  storeGrid(p);
  recompute(p);
  storeGrid(p);
  s.restore(0, 0, kRows - 1, kCols - 1, saved);
  MENS(0, "");
  vars().ULTTECLA = last;
  return last;
}

}  // namespace tx::shell
