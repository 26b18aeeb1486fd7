// The balance screen (screen 10) of an open return: the sources and uses of the cash
// consistency check, the fields that feed it, the fee suggested for the return, and the detail
// lists of its items (Alt+F1 ... Alt+F9).
#include <string>
#include <vector>

#include "return_screens.h"
#include "tx/entry/return_editing.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/shell/edition.h"
#include "tx/store/catalogue.h"
#include "tx/tax/balance_detail.h"
#include "tx/tax/return_data.h"

namespace tx::shell {
namespace {

namespace key = screen::key;

constexpr char kMoney[] = "@E 999,999,999.99";  // 14 characters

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
  screen::LDialog* dlg = screen::LDLGSHOW(3, 4, 21, 75, list.title);
  if (!dlg) return;
  screen::VectorSource src(std::move(rows));
  screen::Browse b(src, 4, 5, 20, 74);
  b.columns = {{"Descrição", "", 0, 40}, {"Valor", kMoney, 1, 14}, {"% Rec.", "@E 9999.99", 2, 7},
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
    r_ = recomputeOpenReturn(ret_, params_);
    openScreenWindow(1, 0, 24, 79);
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
    closeScreenWindow();
    return k;
  }

 private:
  bool simplifiedBalance() const { return ret_.IMP09.str("SO_SIMPLES") != "N"; }

  Decimal declaredExpenses() const {
    if (r_.complete()) return r_.DESPDECLA + r_.i13(9) + r_.i13(12) + r_.i13(18);
    if (simplifiedBalance()) return r_.DESPADRAO + r_.DESPSIMP;
    return r_.DESPDECLA + r_.i13(9) + r_.i13(18);
  }

  void draw() {
    screen::display().surface().fill(1, 0, 24, 79, U' ', uint8_t(screen::colors().COR_TEL1));
    const CalcResult& r = r_;
    const auto& g = r.gains;
    // Sources on the left, uses on the right, row by row as the frame labels them.
    const Decimal sources[] = {r.i13(8), r.i13(44), r.i13(45) - r.i4(3) + r.i13(34), g.LUCRRVA, r.EMPREST,
                               r.EMPRUR, g.ENTRADGP, -g.ISENTNAO, r.I10_2, r.EXGSUSP, ret_.IMP01.num("OUTREC"),
                               ret_.IMP09.num("I9_3")};
    for (int i = 0; i < 12; ++i) say(3 + i, 24, money(sources[i]));
    const Decimal uses[] = {r.i13(35) + r.i13(46) + r.i13(47) + r.i13(48), ret_.IMP01.num("IMPOANTER"),
                            declaredExpenses(), g.PREJRVA, ret_.IMP01.num("DESPNAO"), ret_.IMP01.num("PREJVEN1"),
                            r.PREJRUR, r.AMORUR, g.CUSTOANT, g.CUSTOANO, r.I10_1, ret_.IMP01.num("OUTRDES")};
    for (int i = 0; i < 12; ++i) say(3 + i, 64, money(uses[i]));
    say(14, 41, "Saldo do cônjuge  AltF5");  // beside the sources' last row
    say(15, 64, money(r.DESPESA));
    say(16, 24, money(g.VALFUTUR));
    say(17, 24, money(r.RECEITA));
    say(18, 24, money((r.RECEITA / Decimal(12)).round(2)));
    say(18, 64, money((r.SALDO / Decimal(12)).round(2)));
    say(19, 64, "Saldo " + money(r.SALDO));
    if (r.cashProblem) say(20, 2, cashText());
    // Time spent, size and the fee the office's prices give.
    const long now = clock().secondsOfDay();
    const long seconds =
        ret_.SEMHORA ? long(ret_.IMP09.num("TEM_USO").toInt())
                     : entry::editingSeconds(long(ret_.IMP09.num("TEM_USO").toInt()), ret_.INI_DECLA, now);
    const long bytes = entry::dataSize(entry::currentReturn(ret_));
    fee_ = tax::suggestedFee(bytes, seconds / 60, prices_.perThousand, prices_.perMinute, prices_.minimum);
    say(22, 12, entry::clockText(seconds));
    say(22, 30, std::to_string((bytes + 999) / 1000));
    say(22, 64, money(fee_));
  }

  std::string cashText() const {
    for (const auto& m : r_.messages)
      if (m.what == tax::Notice::CashProblem) {
        std::string t;
        for (const auto& l : m.lines) t += l;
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
    f.push_back(yesNo(16, 46, ret_.IMP09, "SOMAG",
                      "Informe com S (sim) ou N (não) deseja a soma desse valor como receita."));
    f.push_back(field(13, 24, ret_.IMP01, "OUTREC", kMoney));
    f.push_back(field(4, 64, ret_.IMP01, "IMPOANTER", kMoney));
    f.push_back(field(7, 64, ret_.IMP01, "DESPNAO", kMoney));
    f.push_back(field(8, 64, ret_.IMP01, "PREJVEN1", kMoney));
    f.push_back(field(14, 64, ret_.IMP01, "OUTRDES", kMoney));
    f.push_back(yesNo(5, 46, ret_.IMP09, "SO_SIMPLES",
                      "Se S o BALANÇO usa como despesa só desconto padrão. Se N usa todas lançadas",
                      [this] { return !r_.complete(); }));
    f.push_back(field(21, 73, ret_.IMP01, "INDALERTA", "99"));
    f.push_back(field(23, 64, ret_.IMP09, "VALOREC", kMoney));
    // The pendency check switch: S checks now, N not, A on entering the screen.
    values_.push_back(check_);
    FormField c;
    c.get.row = 23;
    c.get.col = 30;
    c.get.picture = "!";
    c.get.width = 1;
    c.get.name = "CCONFERE";
    c.apply = [this](Value& v) {
      const std::string a = std::get<std::string>(v);
      if (a != "S" && a != "N" && a != "A") {
        screen::AVISOSN("Digite S para conferir, N para Não ou A para conferência automática.", 8);
        return false;
      }
      check_ = v;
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
  Value check_ = std::string("A");
  Decimal fee_;
};

}  // namespace

int balanceScreen(entry::OpenReturn& ret) { return BalanceScreen(ret).run(); }

}  // namespace tx::shell
