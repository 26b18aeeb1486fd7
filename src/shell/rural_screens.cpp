// The form screens of the rural activity of an open return: the monthly receipts and expenses
// (screen 13, Brazil), the result (screen 14) and the herd movement (screen 15). Their values
// live in the activity record of the work copy of IMP15; what the result shows is the
// computation's (CALC2), recomputed after every value typed.
#include "rural_screens.h"

#include <array>
#include <string>
#include <vector>

#include "return_screens.h"
#include "tx/entry/return_editing.h"
#include "tx/rural/herd.h"
#include "tx/rural/monthly_totals.h"
#include "tx/screen/frames.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

constexpr char kMoney[] = "@E 999,999,999.99";  // 14 characters
constexpr char kHeads[] = "@Z 999999";          // 6 characters

std::string money(Decimal d) { return screen::TRANSFORM(Value(d), kMoney); }
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class RuralScreen {
 public:
  RuralScreen(entry::OpenReturn& ret, int page)
      : ret_(ret), page_(page), brazil_(page < 200), params_(programCalcParams()) {}

  int run() {
    if (!loadRecord()) return screen::key::Esc;
    recompute();
    int k = 0;
    size_t at = 0;
    for (;;) {
      draw();
      std::vector<FormField> fields = makeFields();
      bool rebuild = false;
      k = readForm(fields, formScreenKeys(), [this] { draw(); }, rebuild, &at, at);
      if (!rebuild) break;
    }
    if (window_) screen::FECHAJAN(window_);
    return k;
  }

 private:
  int screenNumber() const { return page_ % 100 + 11; }

  // The work copy of IMP15 positioned on the activity's record, created when missing.
  Table* activityTable() {
    Table* t = workAreas().table(entry::workArea(15));
    if (!t) return nullptr;
    t->setFilter(nullptr);
    t->setOrder(0);
    for (t->goTop(); !t->eof(); t->skip())
      if ((t->str("ATV_BRASIL") != "N") == brazil_) return t;
    Status s = t->tryAppend();
    if (s) s = t->put("CPF", Value(ret_.cpf));
    if (s) s = t->put("ATV_BRASIL", Value(std::string(brazil_ ? "S" : "N")));
    Status u = t->unlock();
    if (!s || !u) {
      screen::AVISOSN(!s ? s.message : u.message, 8);
      return nullptr;
    }
    return t;
  }

  bool loadRecord() {
    Table* t = activityTable();
    if (!t) {
      screen::AVISOSN("Tabela da atividade rural não está aberta", 8);
      return false;
    }
    rec_ = t->record();
    // In LCDPR mode the months are the cash book's totals.
    lcdpr_ = brazil_ && rec_.num("TIPO_LANCA") == Decimal(2);
    if (lcdpr_ && screenNumber() == 13) {
      ReturnData data = entry::currentReturn(ret_);
      const rural::MonthlyTotals m = rural::SOMA_RUR(data);
      for (int i = 0; i < 12; ++i) {
        store("I3_" + two(i + 1) + "OR", Value(m.receipts[size_t(i)]));
        store("I3_" + two(i + 1) + "OD", Value(m.expenses[size_t(i)]));
      }
    }
    return true;
  }

  // One value into the activity's record of the work copy (and into rec_).
  bool store(const std::string& field, const Value& v) {
    Table* t = activityTable();
    Status s = t ? t->tryLockRecord() : Status::fail(Status::NotFound, "Tabela da atividade rural não está aberta");
    if (s) s = t->put(field, v);
    if (t) {
      Status u = t->unlock();
      if (s) s = u;
    }
    if (!s) {
      screen::AVISOSN(s.message, 8);
      return false;
    }
    rec_.set(field, v);
    return true;
  }

  void recompute() {
    r_ = recomputeOpenReturn(ret_, params_);
    result_ = {};
    for (const auto& a : r_.rural)
      if (a.brazil == brazil_) result_ = a;
  }

  void draw() {
    const int n = screenNumber();
    window_ = n == 14 && !brazil_ ? screen::showFrame("tela14e") : screen::MOSTEL(n);
    if (n == 13) drawMonths();
    if (n == 14) drawResult();
    if (n == 15) drawHerd();
  }

  void drawMonths() {
    Decimal in, out;
    for (int m = 1; m <= 12; ++m) {
      const Decimal r = rec_.num("I3_" + two(m) + "OR"), d = rec_.num("I3_" + two(m) + "OD");
      say(5 + m, 31, money(r));
      say(5 + m, 47, money(d));
      in += r;
      out += d;
    }
    say(19, 31, money(in));
    say(19, 47, money(out));
  }

  void drawResult() {
    const tax::RuralActivityResult& a = result_;
    // Rows of the frame's items 02 ... 11 (01, the option and 09, 10 are typed).
    const std::pair<int, Decimal> lines[] = {{8, a.I4R_01},  {9, a.I4R_02},  {10, a.I4R_03}, {11, a.I4R_06},
                                             {12, a.I4R_05}, {13, a.I4R_07}, {15, a.I5_08}, {19, a.I6_10}};
    for (const auto& [row, value] : lines) say(row, 60, money(value));
    if (!brazil_) say(10, 32, screen::TRANSFORM(Value(params_.dollarRate), "@E 99.9999") + ")");
  }

  void drawHerd() {
    for (size_t k = 0; k < rural::kHerdKinds.size(); ++k)
      say(10 + int(k), 31 + 40, screen::TRANSFORM(Value(rural::finalStock(rec_, rural::kHerdKinds[k])), kHeads));
  }

  FormField field(int row, int col, const std::string& name, const char* picture, int width = 0) {
    FormField f;
    const int i = rec_.layout() ? rec_.layout()->find(name) : -1;
    values_.push_back(i >= 0 ? rec_.at(i) : Value(std::string()));
    f.get.row = row;
    f.get.col = col;
    f.get.picture = picture;
    f.get.width = width;
    f.get.name = name;
    f.apply = [this, name](Value& v) {
      if (!store(name, v)) return false;
      recompute();
      return true;
    };
    return f;
  }

  std::vector<FormField> makeFields() {
    values_.clear();
    values_.reserve(40);
    std::vector<FormField> f;
    const int n = screenNumber();
    if (n == 13) {
      for (int m = 1; m <= 12; ++m) {
        f.push_back(field(5 + m, 31, "I3_" + two(m) + "OR", kMoney));
        f.push_back(field(5 + m, 47, "I3_" + two(m) + "OD", kMoney));
      }
      if (lcdpr_)
        for (auto& x : f) x.get.when = [] { return false; };
    } else if (n == 14) {
      f.push_back(field(6, 60, "I4R_04", kMoney));
      if (!brazil_) {
        f.push_back(field(8, 60, "I4R_01", kMoney));
        f.push_back(field(9, 60, "I4R_02", kMoney));
      }
      const std::string optionField = brazil_ ? "OPT_20" : "OPT_20E";
      FormField option = field(11, 58, optionField, "!", 1);
      auto keep = option.apply;
      option.apply = [this, keep, optionField](Value& v) {
        const std::string a = std::get<std::string>(v);
        if (a != "S" && a != "N" && !a.empty()) {
          screen::AVISOSN("Informe S (sim) ou N (não).", 8);
          v = rec_.str(optionField);
          return false;
        }
        return keep(v);
      };
      f.push_back(std::move(option));
      f.push_back(field(17, 60, "I5_09", kMoney));
      f.push_back(field(18, 60, "I5_10", kMoney));
    } else {
      for (size_t k = 0; k < rural::kHerdKinds.size(); ++k)
        for (int m = 1; m <= 5; ++m) {
          FormField x = field(10 + int(k), 31 + 8 * (m - 1), rural::herdField(m, rural::kHerdKinds[k]), kHeads);
          auto keep = x.apply;
          const std::string name = x.get.name;
          x.apply = [this, keep, name](Value& v) {
            // A value that leaves a final stock below zero is refused and the old one kept.
            Record trial = rec_;
            trial.set(name, v);
            if (const std::string why = rural::herdProblem(trial); !why.empty()) {
              screen::AVISOSN(why, 8);
              const int i = rec_.layout()->find(name);
              v = rec_.at(i);
              return false;
            }
            return keep(v);
          };
          f.push_back(std::move(x));
        }
      f.push_back(field(14, 9, "I7_V1", "@S19", 19));
    }
    for (size_t i = 0; i < f.size(); ++i) f[i].get.var = &values_[i];
    return f;
  }

  entry::OpenReturn& ret_;
  int page_;
  bool brazil_;
  bool lcdpr_ = false;
  tax::CalcParams params_;
  tax::CalcResult r_;
  tax::RuralActivityResult result_;
  Record rec_;
  std::vector<Value> values_;
  int window_ = 0;
};

}  // namespace

bool ruralFormPage(int page) {
  return page == 102 || page == 103 || page == 104 || page == 203 || page == 204;
}

int ruralScreen(entry::OpenReturn& ret, int page) { return RuralScreen(ret, page).run(); }

}  // namespace tx::shell
