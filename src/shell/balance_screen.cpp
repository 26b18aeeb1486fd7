// The balance screen (screen 10) of an open return: the sources and uses of the cash
// consistency check, the fields that feed it, the fee suggested for the return, and the detail
// lists of its items (Alt+F1 ... Alt+F9).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "return_screens.h"
#include "tx/entry/pendency_open.h"
#include "tx/entry/return_editing.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/frames.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/shell/edition.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"
#include "tx/tax/balance_detail.h"
#include "tx/tax/return_data.h"

namespace tx::shell {
namespace {

namespace key = screen::key;

constexpr char kMoney[] = "@E 999,999,999.99";  // 14 characters

// CCONFERE: the pendency check switch of the balance screen, kept for the whole run: "A" checks
// the return on every entry into the screen (no verdict), "S" checks it when answered and
// shows the verdict, "N" leaves it unchecked.
std::string CCONFERE = "A";

std::string money(Decimal d) { return screen::TRANSFORM(Value(d), kMoney); }

// The office's prices of a return (DEFINE): per minute, per thousand bytes, the minimum.
struct Prices {
  Decimal perMinute, perThousand, minimum;
};
Prices officePrices() {
  Prices p;
  const int previous = workAreas().selected();
  const bool opened = !workAreas().table(43);
  if (opened && !ABERTURA(43)) return p;
  if (Table* t = selectArea(43)) {
    t->goTop();
    if (!t->eof()) p = {t->num("VAL_SEG"), t->num("VAL_BYTE"), t->num("VAL_MIN")};
  }
  if (opened) workAreas().close(43);
  workAreas().select(previous);
  return p;
}

// Shows one detail list in a window over the screen until Esc.
void showDetail(const tax::DetailList& list) {
  if (list.nothingDeclared) {
    screen::AVISOSN("Nada declarado", 0);
    return;
  }
  std::vector<std::vector<Value>> rows;
  for (const auto& d : list.rows) {
    Value desp = d.use ? Value(d.PERCDESP) : Value(std::string());
    rows.push_back({Value(d.DESCRICAO), Value(d.VALORDOC), Value(d.PERCRECE), desp});
  }
  screen::LDialog* dlg = screen::LDLGSHOW(3, 2, 21, 77, list.title);
  if (!dlg) return;
  screen::VectorSource src(std::move(rows));
  screen::Browse b(src, 4, 3, 20, 76);
  b.columns = {{"Descrição", "", 0, 39}, {"Valor", kMoney, 1, 14}, {"% Rec.", "@E 9999.99", 2, 7},
               {"% Desp.", "@E 9999.99", 3, 7}};
  for (;;) {
    screen::Event e = b.run();
    if (e.key == key::Esc || e.key == key::Enter) break;
  }
  dlg->close();
}

class BalanceScreen {
 public:
  explicit BalanceScreen(entry::OpenReturn& ret) : ret_(ret), prices_(officePrices()) {
    params_ = programCalcParams();
  }

  int run() {
    screen::HotKeysOff own;  // the screen's keys are its own
    if (CCONFERE == "A") check(3);
    r_ = recomputeOpenReturn(ret_, params_);
    std::vector<int> keys = formScreenKeys();
    for (int n = 1; n <= 9; ++n) keys.push_back(key::Alt | key::F(n));
    int k = 0;
    size_t at = 0;
    for (;;) {
      draw();
      std::vector<FormField> fields = makeFields();
      bool rebuild = false;
      k = readForm(fields, keys, [this] { draw(); }, rebuild, &at, at);
      if (rebuild) continue;
      // Alt+F1 ... Alt+F9 here are the detail lists, not the screens they lead to elsewhere.
      if (k >= (key::Alt | key::F(1)) && k <= (key::Alt | key::F(9))) {
        const int list = k - (key::Alt | key::F(1)) + 1;
        showDetail(list == 5 ? tax::spouseDetail(r_, ret_.IMP09)
                             : tax::B_DETAL(list, r_, simplifiedBalance(), params_.edition->baseYear));
        continue;
      }
      break;
    }
    if (window_) screen::FECHAJAN(window_);
    return k;
  }

 private:
  // The pendency check of the open return (mode 2 asked here, 3 automatic); the verdict of an
  // asked one.
  void check(int mode) {
    entry::CheckOutcome found;
    if (Status st = checkOpenReturnNow(ret_, &found); !st) {
      screen::AVISOSN(st.message, 8);
      return;
    }
    if (mode == 2) screen::AVISOSN(entry::verdict(found, 2), 0);
  }

  bool simplifiedBalance() const { return ret_.IMP09.str("SO_SIMPLES") != "N"; }

  Decimal declaredExpenses() const {
    if (r_.complete()) return r_.DESPDECLA + r_.i13(9) + r_.i13(12) + r_.i13(18);
    if (simplifiedBalance()) return r_.DESPADRAO + r_.DESPSIMP;
    return r_.DESPDECLA + r_.i13(9) + r_.i13(18);
  }

  void draw() {
    window_ = screen::MOSTEL(10);
    const CalcResult& r = r_;
    const auto& g = r.gains;
    // Each value after its label: sources on the left, uses on the right, row by row as the
    // frame pairs them (the upkeep of the assets is on the left, other sources on the right).
    const std::pair<int, Decimal> left[] = {
        {3, r.i13(8)},  {4, r.i13(44)}, {5, r.i13(45) - r.i4(3) + r.i13(34)}, {6, g.LUCRRVA},
        {7, ret_.IMP01.num("DESPNAO")}, {8, r.EMPREST}, {9, r.EMPRUR}, {10, g.ENTRADGP}, {11, -g.ISENTNAO},
        {12, r.I10_2}, {13, r.EXGSUSP}, {14, r.RECEITA}, {15, g.VALFUTUR}, {16, (r.RECEITA / Decimal(12)).round(2)},
        {22, ret_.IMP09.num("I9_3")}};
    for (const auto& [row, value] : left) say(row, 24, money(value));
    const std::pair<int, Decimal> right[] = {
        {3, r.i13(35) + r.i13(46) + r.i13(47) + r.i13(48)}, {4, ret_.IMP01.num("IMPOANTER")}, {5, declaredExpenses()},
        {6, g.PREJRVA}, {7, ret_.IMP01.num("PREJVEN1")}, {8, r.PREJRUR}, {9, r.AMORUR}, {10, g.CUSTOANT},
        {11, g.CUSTOANO}, {12, r.I10_1}, {13, ret_.IMP01.num("OUTREC")}, {14, r.DESPESA},
        {16, (r.SALDO / Decimal(12)).round(2)}, {22, ret_.IMP01.num("OUTRDES")}};
    for (const auto& [row, value] : right) say(row, 64, money(value));
    say(22, 1, "Saldo do cônjuge AltF5");
    say(22, 41, "Outras despesas usuais");
    if (!r.complete()) say(23, 1, "Balanço só com desconto padrão");
    if (r.cashProblem) say(23, 41, cashText());
    // Time spent, size and the fee the office's prices give.
    const long now = clock().secondsOfDay();
    const long seconds =
        ret_.SEMHORA ? long(ret_.IMP09.num("TEM_USO").toInt())
                     : entry::editingSeconds(long(ret_.IMP09.num("TEM_USO").toInt()), ret_.INI_DECLA, now);
    const long bytes = entry::dataSize(entry::currentReturn(ret_));
    fee_ = tax::suggestedFee(bytes, seconds / 60, prices_.perThousand, prices_.perMinute, prices_.minimum);
    say(20, 13, entry::clockText(seconds));
    char kb[24];
    std::snprintf(kb, sizeof kb, "%6ld", (bytes + 999) / 1000);
    say(20, 30, kb);
    say(20, 61, money(fee_));
  }

  std::string cashText() const {
    for (const auto& m : r_.messages)
      if (m.what == tax::Notice::CashProblem) {
        std::string t;
        for (const auto& l : m.lines) t += (t.empty() ? "" : " ") + trimBlanks(l);
        return t;
      }
    return "";
  }

  FormField field(int row, int col, Record& rec, const char* name, const char* picture, int width = 0,
                  std::function<bool()> when = {}) {
    FormField f;
    const int field = tax::fieldIndex(rec.layout(), name);
    values_.push_back(field >= 0 ? rec.at(field) : Value(std::string()));
    f.get.row = row;
    f.get.col = col;
    f.get.picture = picture;
    f.get.width = width;
    f.get.name = name;
    f.get.when = std::move(when);
    std::string n = name;
    Record* target = &rec;
    f.apply = [this, n, target](Value& v) {
      target->set(n, v);
      r_ = recomputeOpenReturn(ret_, params_);
      return true;
    };
    return f;
  }

  FormField yesNo(int row, int col, Record& rec, const char* name, const std::string& message,
                  std::function<bool()> when = {}) {
    FormField f = field(row, col, rec, name, "!", 1, std::move(when));
    auto store = f.apply;
    const std::string before = rec.str(name);
    f.apply = [store, message, before](Value& v) {
      const std::string a = std::get<std::string>(v);
      if (a != before && a != "S" && a != "N") {
        screen::AVISOSN(message, 8);
        return false;
      }
      return store(v);
    };
    return f;
  }

  std::vector<FormField> makeFields() {
    values_.clear();
    values_.reserve(12);
    std::vector<FormField> f;
    f.push_back(field(4, 64, ret_.IMP01, "IMPOANTER", kMoney));
    f.push_back(field(7, 24, ret_.IMP01, "DESPNAO", kMoney));
    f.push_back(field(7, 64, ret_.IMP01, "PREJVEN1", kMoney));
    f.push_back(field(13, 64, ret_.IMP01, "OUTREC", kMoney));
    f.push_back(yesNo(15, 64, ret_.IMP09, "SOMAG",
                      "Informe com S (sim) ou N (não) deseja a soma desse valor como receita."));
    f.push_back(field(22, 64, ret_.IMP01, "OUTRDES", kMoney));
    f.push_back(yesNo(23, 32, ret_.IMP09, "SO_SIMPLES",
                      "Se S o BALANÇO usa como despesa só desconto padrão. Se N usa todas lançadas",
                      [this] { return !r_.complete(); }));
    f.push_back(field(18, 73, ret_.IMP01, "INDALERTA", "99"));
    f.push_back(field(21, 60, ret_.IMP09, "VALOREC", kMoney));
    // The pendency check switch: S checks now, N not, A on entering the screen.
    values_.push_back(CCONFERE);
    FormField c;
    c.get.row = 21;
    c.get.col = 29;
    c.get.picture = "!";
    c.get.width = 1;
    c.get.name = "CCONFERE";
    c.apply = [this](Value& v) {
      const std::string a = std::get<std::string>(v);
      if (a != "S" && a != "N" && a != "A") {
        screen::AVISOSN("Digite S para conferir, N para Não ou A para conferência automática.", 8);
        return false;
      }
      CCONFERE = a;
      if (a == "S") check(2);
      return true;
    };
    f.push_back(std::move(c));
    for (size_t i = 0; i < f.size(); ++i) f[i].get.var = &values_[i];
    return f;
  }

  using CalcResult = tax::CalcResult;
  entry::OpenReturn& ret_;
  Prices prices_;
  tax::CalcParams params_;
  CalcResult r_;
  std::vector<Value> values_;
  Decimal fee_;
  int window_ = 0;  // the window of the frame on show
};

}  // namespace

int balanceScreen(entry::OpenReturn& ret) { return BalanceScreen(ret).run(); }

Status checkOpenReturnNow(entry::OpenReturn& ret, entry::CheckOutcome* found) {
  entry::CheckContext ctx;
  ctx.params = programCalcParams();
  ctx.CANOANTER = CANOANTER;
  return entry::checkOpenReturn(ret, ctx, found);
}

}  // namespace tx::shell
