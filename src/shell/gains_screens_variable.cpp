// Screen 9 of an open return: the variable-income worksheets month by month (pages 91 common
// operations, 92 day trade, 93 real-estate funds; 94-96 the same for a dependant chosen from the
// list). Enter on a typed line's month asks its value; the worksheet is computed again after
// each value and written into the work copy when the screen is left ("Gravando..").
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gains_screens.h"
#include "return_screens.h"
#include "tx/entry/return_editing.h"
#include "tx/entry/section_columns.h"
#include "tx/gains/variable_income.h"
#include "tx/screen/browse.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

namespace key = screen::key;
using gains::Market;

constexpr char kMoney[] = "@E 99,999,999.99";

// A dependant chosen from the return's dependants (code below 98); nullopt when none is chosen.
std::optional<std::string> chooseDependant() {
  std::vector<std::vector<Value>> rows;
  if (Table* t = workAreas().table(entry::workArea(3))) {
    t->setFilter(nullptr);
    for (t->goTop(); !t->eof(); t->skip())
      if (t->num("CODIDEPEN") < Decimal(98) && !trimBlanks(t->str("CPFDEPEN")).empty())
        rows.push_back({Value(screen::TRANSFORM(Value(t->str("CPFDEPEN")), "@R 999.999.999-99")),
                        Value(trimRight(t->str("NOMEDEPEN"))), Value(trimBlanks(t->str("CPFDEPEN")))});
  }
  if (rows.empty()) return std::nullopt;
  screen::LDialog* d = screen::LDLGSHOW(5, 10, 6 + int(std::min<size_t>(rows.size(), 12)) + 2, 70, "Dependentes");
  if (!d) return std::nullopt;
  screen::VectorSource src(rows);
  screen::Browse b(src, 6, 11, 6 + int(std::min<size_t>(rows.size(), 12)) + 1, 69);
  b.columns = {{"CPF", "", 0, 14}, {"Nome", "@S40", 1, 0}};
  std::optional<std::string> chosen;
  for (;;) {
    screen::Event e = b.run();
    if (e.key == key::Esc) break;
    if (e.key == key::Enter) {
      chosen = std::get<std::string>(rows[size_t(src.pos)][2]);
      break;
    }
  }
  d->close();
  return chosen;
}

class WorksheetScreen {
 public:
  WorksheetScreen(entry::OpenReturn& ret, int page, std::string person)
      : ret_(ret), page_(page), person_(std::move(person)) {
    const int k = (page - 91) % 3;
    market_ = k == 0 ? Market::Common : k == 1 ? Market::DayTrade : Market::Funds;
    params_ = programCalcParams();
    data_ = entry::currentReturn(ret_);
    common_ = gains::PRENCHE_MAT(data_, Market::Common, person_);
    dayTrade_ = gains::PRENCHE_MAT(data_, Market::DayTrade, person_);
    funds_ = gains::PRENCHE_MAT(data_, Market::Funds, person_);
    compute();
  }

  int run() {
    screen::HotKeysOff own;
    screen::MENS(0, entry::MRODAPE(16));
    int line = 1, month = 1;
    for (;;) {
      gains::Worksheet& w = sheet();
      std::vector<std::vector<Value>> rows;
      for (int l = 1; l <= w.lines(); ++l) {
        std::vector<Value> row{Value(std::string(label(l)))};
        for (int m = 1; m <= 12; ++m) row.push_back(Value(w.at(l, m)));
        rows.push_back(std::move(row));
      }
      screen::LDialog* d = screen::LDLGSHOW(1, 0, 22, 79, title());
      if (!d) return key::Esc;
      screen::VectorSource src(rows);
      screen::Browse b(src, 2, 1, 21, 78);
      b.columns.push_back({"Operações", "@S28", 0, 28});
      for (int m = 1; m <= 12; ++m) b.columns.push_back({gains::monthHeadings()[size_t(m)], kMoney, m, 0});
      b.frozen = 1;
      src.pos = line - 1;
      b.setColumn(month);
      screen::Event e = b.run();
      line = int(src.pos) + 1;
      month = std::max(1, b.column());
      d->close();
      if (e.key == key::Enter) {
        type(line, month);
        continue;
      }
      if (e.key == key::Esc || std::find(formScreenKeys().begin(), formScreenKeys().end(), e.key) !=
                                   formScreenKeys().end()) {
        save();
        screen::MENS(0, "");
        return e.key;
      }
    }
  }

 private:
  gains::Worksheet& sheet() {
    return market_ == Market::Common ? common_ : market_ == Market::DayTrade ? dayTrade_ : funds_;
  }
  const char* label(int l) const {
    return market_ == Market::Funds ? gains::fundLabels()[size_t(l)] : gains::operationLabels()[size_t(l)];
  }
  std::string title() const {
    static const char* const names[] = {"Renda Variável Op.Comum", "Renda Variável Day-Trade",
                                        "Fundos de Investimento"};
    std::string t = names[(page_ - 91) % 3];
    if (!person_.empty()) t += " - Dependente " + screen::TRANSFORM(Value(person_), "@R 999.999.999-99");
    return t;
  }
  void compute() {
    gains::SOMA_RENVAR(common_, dayTrade_);
    gains::SOMA_RENVAR(funds_);
  }

  void type(int line, int month) {
    if (std::string refused = gains::inputRefusal(market_, line, month); !refused.empty()) {
      screen::AVISOSN(refused, 8);
      return;
    }
    Value v = sheet().at(line, month);
    screen::MensArgs a;
    a.var = &v;
    a.width = 14;
    a.picture = kMoney;
    a.column = "C";
    screen::MENS(4, std::string(label(line)) + " - " + trimRight(gains::monthHeadings()[size_t(month)]), a);
    if (screen::vars().ULTTECLA == key::Esc) return;
    sheet().at(line, month) = std::get<Decimal>(v);
    compute();
  }

  // GRAVA_RV into the work copy: the person's records of the market replaced by the worksheet's.
  void save() {
    screen::MENS(0, "Gravando..");
    ReturnData after = data_;
    gains::GRAVA_RV(after, sheet());
    Status s;
    if (Table* t = workAreas().table(entry::workArea(7))) {
      t->setFilter(nullptr);
      t->setOrder(0);
      const char kind = char('0' + int(market_));
      for (t->goTop(); !t->eof() && s; t->skip())
        if (t->num("TIPO_BEM") == Decimal(4) && trimBlanks(t->str("CPF_DEPE")) == person_ &&
            trimBlanks(t->str("DAY_TRADE")) == std::string(1, kind)) {
          s = t->tryLockRecord();
          if (s) s = t->deleteRecord();
          Status u = t->unlock();
          if (s) s = u;
        }
      for (const Record& r : after.records(7)) {
        if (!s) break;
        if (r.num("TIPO_BEM") != Decimal(4) || trimBlanks(r.str("CPF_DEPE")) != person_ ||
            trimBlanks(r.str("DAY_TRADE")) != std::string(1, kind))
          continue;
        Record full = r;
        full.set("CPF", ret_.cpf);
        s = t->tryAppend();
        if (s) s = t->putRecord(full);
        Status u = t->unlock();
        if (s) s = u;
      }
      t->setOrder(1);
    }
    if (!s) screen::AVISOSN(s.message, 8);
    (void)recomputeOpenReturn(ret_, params_);
  }

  entry::OpenReturn& ret_;
  int page_;
  std::string person_;
  Market market_ = Market::Common;
  tax::CalcParams params_;
  ReturnData data_;
  gains::Worksheet common_, dayTrade_, funds_;
};

}  // namespace

int worksheetScreen(entry::OpenReturn& ret, int page) {
  std::string person;
  if (page >= 94) {
    auto chosen = chooseDependant();
    if (!chosen) return key::Esc;
    person = *chosen;
  }
  return WorksheetScreen(ret, page, person).run();
}

}  // namespace tx::shell
