// The tax screen (screen 7) of an open return: the summary of the model in use, its inputs
// (model switch, complementary tax, tax paid abroad, Law 11.033 tax, quotas) and the
// simulations; every typed value reruns the computation and the screen is drawn again from it.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "return_screens.h"
#include "tx/screen/colors.h"
#include "tx/screen/frames.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/tax/checks.h"
#include "tx/tax/tax_screen.h"

namespace tx::shell {
namespace {

namespace key = screen::key;

constexpr char kMoney[] = "@E 999,999,999.99";  // 14 characters
constexpr char kSide[] = "@E 99,999,999.99";    // 13: the side notes' width; a balance may be negative

std::string money(Decimal d) { return screen::TRANSFORM(Value(d), kMoney); }

// One value of the summary at its place on the frame of its model.
struct Line {
  int row, col;
  Decimal value;
};

// Simplified frame: line n on row n + 1, values after the labels; the balance to pay after line
// 21's label, the refund after line 22's, the quotas' value on line 23.
std::vector<Line> simplifiedLines(const tax::CalcResult& r) {
  const Decimal v[] = {r.i13(1), r.i13(2), r.i13(3) + r.i13(49), r.i13(4) + r.i13(50), r.i13(5), r.i13(6),
                       r.i13(7), r.i13(8), r.i13(8) - r.i13(20), r.i13(20), r.i13(25), r.i13(26), r.i13(27),
                       r.i13(28), r.i13(29) + r.i13(30), r.i13(31), r.i13(32), r.i13(33), r.i13(34), r.i13(35)};
  std::vector<Line> out;
  for (int n = 1; n <= 20; ++n) out.push_back({n + 1, 50, v[n - 1]});
  out.push_back({22, 26, r.i13(36)});
  out.push_back({22, 64, r.i13(38)});
  out.push_back({23, 50, r.i13(37)});
  return out;
}

// Complete frame: lines 01-08 and 09-19 on the left (below their headings), 20-26 and 27-38 on
// the right.
std::vector<Line> completeLines(const tax::CalcResult& r) {
  std::vector<Line> out;
  const Decimal income[] = {r.i13(1), r.i13(2), r.i13(3) + r.i13(49), r.i13(4) + r.i13(50),
                            r.i13(5), r.i13(6), r.i13(7), r.i13(8)};
  for (int n = 1; n <= 8; ++n) out.push_back({n + 2, 24, income[n - 1]});
  for (int n = 9; n <= 19; ++n) out.push_back({n + 3, 24, r.i13(n)});
  const Decimal due[] = {r.i13(20), r.i13(21), r.i13(22), r.i13(23), r.i13(25), Decimal(), r.i13(26)};
  for (int n = 20; n <= 26; ++n)
    if (n != 25) out.push_back({n - 17, 64, due[n - 20]});
  for (int n = 27; n <= 38; ++n) out.push_back({n - 16, 64, r.i13(n)});
  return out;
}

class TaxScreen {
 public:
  explicit TaxScreen(entry::OpenReturn& ret) : ret_(ret) {
    params_ = programCalcParams();
    params_.taxScreenCurrent = true;
  }

  int run() {
    screen::HotKeysOff own;  // the screen's keys are its own
    recompute();
    for (const auto& m : r_.messages)
      if (m.what == tax::Notice::FinalWithoutDate || m.what == tax::Notice::DepartureWithoutDate)
        screen::AVISOSN(m.lines, 0);
    tell();
    int k = 0;
    size_t at = 0;
    while (k == 0) {
      const bool complete = r_.complete();
      draw();
      std::vector<FormField> fields = complete ? completeFields() : simplifiedFields();
      rebuild_ = false;
      k = readForm(fields, formScreenKeys(), [this] { draw(); }, rebuild_, &at, at);
      if (r_.complete() != complete) at = 0;
    }
    if (window_) screen::FECHAJAN(window_);
    return k;
  }

 private:
  bool final() const { return ret_.IMP01.str("DECFINAL") == "S"; }
  bool departure() const { return ret_.IMP01.str("DECSAIDA") == "S"; }

  void recompute() { r_ = recomputeOpenReturn(ret_, params_); }

  // The notices a typed value brings up, shown once after it.
  void tell() {
    for (const auto& m : r_.messages)
      if (m.what == tax::Notice::AbroadLimit || m.what == tax::Notice::FinalSingleQuota ||
          m.what == tax::Notice::SingleQuotaDebit)
        screen::AVISOSN(m.lines, 8);
  }

  void draw() {
    // The frame of the model in use, then the values on it.
    window_ = screen::MOSTEL(7, r_.complete() ? 2 : 1);
    for (const Line& l : r_.complete() ? completeLines(r_) : simplifiedLines(r_)) say(l.row, l.col, money(l.value));
    if (r_.complete()) drawComplete();
    else drawSimplified();
  }

  void sideNote(int row, const std::vector<std::string>& lines) {
    for (const auto& l : lines) say(row++, 66, l);
  }

  void drawSimplified() {
    for (const auto& m : r_.messages) {
      if (m.what == tax::Notice::BetterComplete) sideNote(14, m.lines);
      if (m.what == tax::Notice::CashProblem) sideNote(19, m.lines);
    }
    if (income_) say(9, 66, screen::TRANSFORM(Value(*income_), kSide));
  }

  void drawComplete() {
    say(8, 72, screen::TRANSFORM(Value(r_.effectiveRate), "@E 99.99") + "%");
    say(23, 1, "Simplificado?");
    say(23, 18, "Cálculo inverso?");
    for (const auto& m : r_.messages) {
      if (m.what == tax::Notice::CashProblem) say(24, 60, m.lines[0]);
      if (m.what == tax::Notice::BetterSimplified) say(24, 2, m.lines[0]);
    }
  }

  FormField moneyField(int row, int col, const char* field, std::function<bool()> when = {}) {
    FormField f;
    values_.emplace_back(ret_.IMP01.num(field));
    f.get.row = row;
    f.get.col = col;
    f.get.picture = kMoney;
    f.get.name = field;
    f.get.when = std::move(when);
    std::string name = field;
    f.apply = [this, name](Value& v) {
      ret_.IMP01.set(name, max(std::get<Decimal>(v), Decimal()));
      v = ret_.IMP01.num(name);
      recompute();
      tell();
      return true;
    };
    return f;
  }

  FormField quotaField(int row, int col) {
    FormField f;
    values_.emplace_back(Decimal(r_.QTD_QUOTA));
    f.get.row = row;
    f.get.col = col;
    f.get.picture = "9";
    f.get.name = "QTD_QUOTA";
    f.get.when = [this] { return tax::taxScreenInputs(r_, final(), departure()).quotas; };
    f.apply = [this](Value& v) {
      ret_.IMP01.set("QTD_QUOTA", std::get<Decimal>(v));
      ret_.IMP09.set("QTD_QUOTA", std::get<Decimal>(v));
      recompute();
      tell();
      v = Decimal(r_.QTD_QUOTA);  // more than allowed becomes the most allowed
      return true;
    };
    return f;
  }

  // A one-letter switch that starts at "N" and shows "N" again once answered: "S" runs `onYes`,
  // which answers false (after its message) to keep the cursor there.
  FormField yesSwitch(int row, int col, const char* name, std::function<bool()> onYes) {
    FormField f;
    values_.emplace_back(std::string("N"));
    f.get.row = row;
    f.get.col = col;
    f.get.picture = "!";
    f.get.width = 1;
    f.get.name = name;
    f.apply = [onYes = std::move(onYes)](Value& v) {
      const bool yes = std::get<std::string>(v) == "S";
      v = std::string("N");
      return !yes || onYes();
    };
    return f;
  }

  // MUDA: "S" switches the model; the screen is built again for the other one.
  FormField switchField(int row, int col) {
    return yesSwitch(row, col, "MUDA", [this] {
      tax::ModelSwitch m = tax::MUDA(r_.USAPADRAO, final(), departure());
      if (m.refused) {
        screen::AVISOSN(m.message, 8);
        return false;
      }
      ret_.IMP09.set("USAPADRAO", m.USAPADRAO);
      recompute();
      income_.reset();
      rebuild_ = true;
      return true;
    });
  }

  // Simplified: the income that gives the balance typed beside "Para pagar um imposto de".
  FormField balanceSimulation(int row, int col) {
    FormField f;
    values_.emplace_back(Decimal());
    f.get.row = row;
    f.get.col = col;
    f.get.picture = kSide;
    f.get.name = "NSIMPOSTO";
    f.apply = [this](Value& v) {
      tax::SimulationAsk ask;
      ask.balance = std::get<Decimal>(v);
      tax::SimulationAnswer a = tax::SIMUL(*params_.edition, r_, ask);
      if (!a.refusal.empty()) {
        screen::AVISOSN(a.refusal, 8);
        income_.reset();
        return false;
      }
      income_ = a.incomeForBalance;
      return true;
    };
    return f;
  }

  // Complete: "S" opens the simulator (an extra deduction, the income for a wanted balance).
  FormField inverseField(int row, int col) {
    return yesSwitch(row, col, "INVERSO", [this] {
      simulator();
      return true;
    });
  }

  void simulator() {
    screen::LDialog* d = screen::LDLGSHOW(8, 20, 15, 62, "Simulador");
    if (!d) return;
    const uint8_t attr = screen::attrOf(d->colour);
    auto put = [&](int row, int col, const std::string& t) { screen::display().surface().write(row, col, t, attr); };
    put(9, 22, "Usando desconto de");
    put(10, 22, "o imposto será");
    put(11, 22, "Cálculo inverso");
    put(12, 22, "Para um imposto de");
    put(13, 22, "A receita deve ser");
    put(14, 22, "Use Esc para sair");
    std::vector<FormField> fields(2);
    Value deduction = Decimal(), balance = Decimal();
    fields[0].get.row = 9;
    fields[0].get.col = 42;
    fields[0].get.var = &deduction;
    fields[0].get.picture = kMoney;
    fields[0].get.name = "NSDEDUCAO";
    fields[0].apply = [&](Value& v) {
      tax::SimulationAsk ask;
      ask.deduction = std::get<Decimal>(v);
      tax::SimulationAnswer a = tax::SIMUL(*params_.edition, r_, ask);
      if (a.balanceAfterDeduction) put(10, 42, money(*a.balanceAfterDeduction));
      return true;
    };
    fields[1].get.row = 12;
    fields[1].get.col = 42;
    fields[1].get.var = &balance;
    fields[1].get.picture = kMoney;
    fields[1].get.name = "NSIMPOSTO";
    fields[1].apply = [&](Value& v) {
      tax::SimulationAsk ask;
      ask.balance = std::get<Decimal>(v);
      tax::SimulationAnswer a = tax::SIMUL(*params_.edition, r_, ask);
      if (!a.refusal.empty()) {
        screen::AVISOSN(a.refusal, 8);
        return false;
      }
      put(13, 42, money(*a.incomeForBalance));
      return true;
    };
    bool never = false;
    (void)readForm(fields, {}, [] {}, never);
    d->close();
  }

  std::vector<FormField> simplifiedFields() {
    values_.clear();
    values_.reserve(8);
    const tax::TaxScreenInputs in = tax::taxScreenInputs(r_, final(), departure());
    std::vector<FormField> f;
    f.push_back(moneyField(17, 50, "I13_31"));
    f.push_back(moneyField(18, 50, "IR_EXTER", [this] { return tax::taxScreenInputs(r_, false, false).abroad; }));
    f.push_back(moneyField(19, 50, "I13_33"));
    f.push_back(quotaField(23, 7));
    f.push_back(balanceSimulation(5, 66));
    if (in.modelSwitch) f.push_back(switchField(12, 75));
    bind(f);
    return f;
  }

  std::vector<FormField> completeFields() {
    values_.clear();
    values_.reserve(8);
    const tax::TaxScreenInputs in = tax::taxScreenInputs(r_, final(), departure());
    std::vector<FormField> f;
    if (in.modelSwitch) f.push_back(switchField(23, 15));
    f.push_back(moneyField(15, 64, "I13_31"));
    f.push_back(moneyField(23, 64, "IR_EXTER", [this] { return tax::taxScreenInputs(r_, false, false).abroad; }));
    f.push_back(moneyField(17, 64, "I13_33"));
    f.push_back(quotaField(21, 46));
    f.push_back(inverseField(23, 35));
    bind(f);
    return f;
  }

  // The fields' variables live in values_, filled in the same order.
  void bind(std::vector<FormField>& f) {
    for (size_t i = 0; i < f.size(); ++i) f[i].get.var = &values_[i];
  }

  entry::OpenReturn& ret_;
  tax::CalcParams params_;
  tax::CalcResult r_;
  std::vector<Value> values_;
  std::optional<Decimal> income_;
  bool rebuild_ = false;
  int window_ = 0;  // the window of the frame on show
};

}  // namespace

int taxScreen(entry::OpenReturn& ret) { return TaxScreen(ret).run(); }

}  // namespace tx::shell
