// Screen 3 of an open return: the exempt income (page 31) and the exclusively taxed income
// (page 32) as the computation totals them, with the exempt lines typed here (life insurance,
// transport, refunds of earlier years, and the exempt capital-gain parts of their dialog).
#include <string>
#include <vector>

#include "return_screens.h"
#include "tx/screen/colors.h"
#include "tx/screen/frames.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"

namespace tx::shell {
namespace {

namespace key = screen::key;

constexpr char kMoney[] = "@E 999,999,999.99";  // 14 characters
constexpr int kValueCol = 65;  // after the longest label; the mark before it

std::string money(Decimal d) { return screen::TRANSFORM(Value(d), kMoney); }

// An official line of a summary page: its number, the summary line (I3_nn or I4_nn) that holds
// it, and where it comes from ("*" typed on the income screen, "**" computed, "" typed here).
struct SummaryLine {
  int number;
  int field;
  const char* mark;
};

// Exempt income: the official lines 01-26; 05-08 are the capital-gain parts of line I3_04.
constexpr SummaryLine kExempt[] = {
    {1, 1, "*"},   {2, 15, "*"},  {3, 2, ""},    {4, 3, "*"},   {9, 5, "*"},   {10, 6, "*"},
    {11, 7, "*"},  {12, 8, "*"},  {13, 9, "*"},  {14, 10, "*"}, {15, 11, "**"}, {16, 12, "*"},
    {17, 13, "*"}, {18, 14, "*"}, {19, 17, "*"}, {20, 18, "*"}, {21, 19, "*"}, {22, 20, "**"},
    {23, 21, ""},  {24, 22, ""},  {25, 23, ""},  {26, 24, "*"}};

// Exclusively taxed income, official lines 01-12.
constexpr SummaryLine kExclusive[] = {{1, 1, "*"},  {2, 2, "**"},  {3, 11, "**"}, {4, 12, "**"},
                                      {5, 3, "**"}, {6, 4, "*"},   {7, 5, "*"},   {8, 6, "*"},
                                      {9, 7, "*"},  {10, 8, "*"},  {11, 9, "*"},  {12, 10, "*"}};

// Rows of the exempt page: lines 01-04 on rows 1-4, the capital gains on row 5, 09-26 below.
int exemptRow(int number) { return number <= 4 ? number : number - 3; }

class SummaryScreen {
 public:
  SummaryScreen(entry::OpenReturn& ret, int page) : ret_(ret), page_(page) { params_ = programCalcParams(); }

  int run() {
    screen::HotKeysOff own;  // the screen's keys are its own
    r_ = recomputeOpenReturn(ret_, params_);
    int k = 0;
    if (page_ == 32) {
      drawExclusive();
      std::vector<FormField> none;
      std::vector<int> keys = formScreenKeys();
      keys.push_back(key::Enter);
      bool never = false;
      k = readForm(none, keys, [] {}, never);
    } else {
      drawExempt();
      std::vector<FormField> fields = exemptFields();
      bool never = false;
      // Enter past the last field goes on to the exclusive page.
      k = readForm(fields, formScreenKeys(), [this] { drawExempt(); }, never, nullptr, 0, false);
    }
    if (window_) screen::FECHAJAN(window_);
    return k;
  }

 private:
  void drawExempt() {
    window_ = screen::MTELA(3, 31);
    for (const SummaryLine& l : kExempt) line(exemptRow(l.number), r_.i3(l.field), l.mark);
    line(5, r_.i3(4), "");
    say(24, kValueCol, money(r_.i13(44)));  // on the footer, after "Total..."
  }

  void drawExclusive() {
    window_ = screen::MTELA(3, 32);
    for (const SummaryLine& l : kExclusive) line(l.number + 2, r_.i4(l.field), l.mark);
    say(15, kValueCol, money(r_.i13(45)));
  }

  void line(int row, Decimal value, const char* mark) {
    say(row, kValueCol - 2, mark);
    say(row, kValueCol, money(value));
  }

  FormField typed(int number, const char* field) {
    FormField f;
    values_.emplace_back(ret_.IMP01.num(field));
    f.get.row = exemptRow(number);
    f.get.col = kValueCol;
    f.get.picture = kMoney;
    f.get.name = field;
    std::string name = field;
    f.apply = [this, name](Value& v) {
      ret_.IMP01.set(name, max(std::get<Decimal>(v), Decimal()));
      v = ret_.IMP01.num(name);
      r_ = recomputeOpenReturn(ret_, params_);
      return true;
    };
    return f;
  }

  // The capital-gain line: Enter opens the dialog of its parts.
  FormField gainsLine() {
    FormField f;
    values_.emplace_back(std::string(" "));
    f.get.row = 5;
    f.get.col = 2;
    f.get.picture = "!";
    f.get.width = 1;
    f.get.name = "I3_04";
    f.apply = [](Value& v) {
      v = std::string(" ");
      return true;
    };
    f.onEnter = [this] { gainsDialog(); };
    return f;
  }

  std::vector<FormField> exemptFields() {
    values_.clear();
    values_.reserve(6);
    std::vector<FormField> f;
    f.push_back(typed(3, "I3_02"));
    f.push_back(gainsLine());
    f.push_back(typed(23, "I3_21"));
    f.push_back(typed(24, "I3_22"));
    f.push_back(typed(25, "I3_23"));
    for (size_t i = 0; i < f.size(); ++i) f[i].get.var = &values_[i];
    return f;
  }

  // "Ganhos de capital": the four exempt parts typed here beside the parts the capital-gain
  // computation carries, and their totals.
  void gainsDialog() {
    screen::LDialog* d = screen::LDLGSHOW(8, 6, 15, 74, "Ganhos de capital");
    if (!d) return;
    const uint8_t attr = screen::attrOf(d->colour);
    auto put = [&](int row, int col, const std::string& t) { screen::display().surface().write(row, col, t, attr); };
    static const char* const typedParts[] = {"I3_04GCPV", "I3_04UNIC", "I3_04REDU", "I3_04EXTR"};
    static const char* const labels[] = {"05.Bens de pequeno valor", "06.Único imóvel nos últimos 5 anos",
                                         "07.Outros bens imóveis(Val.Redução)", "08.Moeda extrangeira em espécie"};
    std::vector<Value> values;
    values.reserve(4);
    std::vector<FormField> fields;
    auto drawParts = [&] {
      const auto& g = r_.gains;
      const Decimal computed[] = {g.I3_04GCPVC, g.I3_04UNICC, g.I3_04REDUC, g.I3_04EXTRC};
      Decimal typedTotal, computedTotal;
      for (int i = 0; i < 4; ++i) {
        put(9 + i, 8, labels[i]);
        put(9 + i, 59, money(computed[i]));
        typedTotal += ret_.IMP01.num(typedParts[i]);
        computedTotal += computed[i];
      }
      put(13, 8, "Totais.....");
      put(13, 44, money(typedTotal));
      put(13, 59, money(computedTotal));
    };
    for (int i = 0; i < 4; ++i) {
      values.emplace_back(ret_.IMP01.num(typedParts[i]));
      FormField f;
      f.get.row = 9 + i;
      f.get.col = 44;
      f.get.picture = kMoney;
      f.get.name = typedParts[i];
      std::string name = typedParts[i];
      f.apply = [this, name](Value& v) {
        ret_.IMP01.set(name, max(std::get<Decimal>(v), Decimal()));
        v = ret_.IMP01.num(name);
        r_ = recomputeOpenReturn(ret_, params_);
        return true;
      };
      fields.push_back(std::move(f));
    }
    for (size_t i = 0; i < fields.size(); ++i) fields[i].get.var = &values[i];
    drawParts();
    bool never = false;
    (void)readForm(fields, {}, drawParts, never, nullptr, 0, false);
    d->close();
  }

  entry::OpenReturn& ret_;
  int page_;
  tax::CalcParams params_;
  tax::CalcResult r_;
  std::vector<Value> values_;
  int window_ = 0;  // the window of the frame on show
};

}  // namespace

int summaryScreen(entry::OpenReturn& ret, int page) { return SummaryScreen(ret, page).run(); }

}  // namespace tx::shell
