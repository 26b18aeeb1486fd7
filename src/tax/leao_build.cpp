// FDE_LEAO over a whole return: every person's grid rebuilt, taxed, corrected and totalled.
#include <array>

#include "chain.h"
#include "tx/store/layouts.h"
#include "tx/tax/progressive.h"

namespace tx::tax {
namespace {

constexpr const char* kGridPrefixes[8] = {"", "I2_1", "I2_2", "I2_3", "I2_4", "I2_5", "I2_6", "I2_7"};

struct GridFields {
  std::array<std::array<Field*, 8>, 14> f{};
  std::vector<Field> store;
  GridFields() {
    store.reserve(13 * 7);
    for (int m = 1; m <= 13; ++m)
      for (int c = 1; c <= 7; ++c) store.emplace_back(monthFieldName(kGridPrefixes[c], m));
    int i = 0;
    for (int m = 1; m <= 13; ++m)
      for (int c = 1; c <= 7; ++c) f[m][c] = &store[i++];
  }
};

struct MonthFields {
  std::array<Field*, 13> f{};
  std::vector<Field> store;
  explicit MonthFields(const char* prefix) {
    store.reserve(12);
    for (int m = 1; m <= 12; ++m) store.emplace_back(monthFieldName(prefix, m));
    for (int m = 1; m <= 12; ++m) f[m] = &store[m - 1];
  }
};

}  // namespace

void FDE_LEAO(Work& w) {
  CalcResult& r = w.r;
  CarneLeao& L = r.leao;
  const Edition& e = w.e;
  {
    long long m = w.num("CAL_AUTO").toInt();
    L.mode = m >= 1 && m <= 4 ? int(m) : 1;
  }
  L.soRec = w.logical("SO_REC", true);  // a new return counts the tax paid only
  L.tipoPf = w.str("TIPO_PF");
  L.paymentDate = w.params.paymentDate.empty() ? ULT_DIA(w.today.month(), w.today.year(), 1) : w.params.paymentDate;
  L.selicLast = w.params.selic.empty() ? 0 : w.params.selic.rbegin()->first;
  L.grids.clear();
  L.PENSAOM = L.NTOTDEP = Decimal();
  L.TOTTRABT = L.TOTALUGT = L.TOTOUTRT = L.TOTTRABD = L.TOTALUGD = L.TOTOUTRD = Decimal();

  GridFields grid;
  Field cpfDepen("CPFDEPEN");
  auto& records = w.data.tables[12];
  // The stored grids; the titular's first.
  std::vector<long> owners;  // record index per grid, -1 none
  for (size_t ri = 0; ri < records.size(); ++ri) {
    Record& rec = records[ri];
    std::string cpf(cpfDepen.str(rec));
    bool seen = false;
    for (auto& g : L.grids) seen = seen || g.cpfDepen == cpf;
    if (seen) continue;  // only the first record of a person counts
    LeaoGrid g;
    g.cpfDepen = cpf;
    for (int m = 1; m <= 13; ++m)
      for (int c = 1; c <= 7; ++c) g.v[m][c] = grid.f[m][c]->num(rec);
    L.grids.push_back(g);
    owners.push_back(long(ri));
  }
  auto gridOf = [&](const std::string& cpf) -> LeaoGrid& {
    for (auto& g : L.grids)
      if (g.cpfDepen == cpf) return g;
    LeaoGrid g;
    g.cpfDepen = cpf;
    L.grids.push_back(g);
    owners.push_back(-1);
    return L.grids.back();
  };

  const bool sources = L.mode == 1 || L.mode == 3;
  const Decimal K = e.dependantMonth * Decimal(r.N_DEPEN);
  if (sources) {
    Field kind("I1_1"), owner("I1_11"), depCpf("I1_8"), amount("I1_4"), type("I1_41"), payer("I1_3"), date("DT_LC");
    MonthFields monthly("I1_4");
    // Columns 2 ... 6 come from the source rows: clear them first.
    for (auto& g : L.grids)
      for (int m = 1; m <= 12; ++m)
        for (int c = kIncome; c <= kPaid; ++c) g.v[m][c] = Decimal();
    for (auto& row : w.data.tables[2]) {
      std::string_view k = kind.str(row);
      int column = k == "F" ? kIncome : k == "E" ? kAbroad : k == "L" ? kCashBook : k == "P" ? kDeductions
                                                                                  : k == "I" ? kPaid : 0;
      if (column == 0) continue;
      const bool dependant = owner.str(row) == "N";
      LeaoGrid& g = gridOf(dependant ? std::string(depCpf.str(row)) : std::string());
      if (k == "F") {
        std::string_view t = type.str(row);
        if (t.empty()) t = !payer.str(row).empty() ? "T" : (L.tipoPf == "A" ? "A" : L.tipoPf == "O" ? "O" : "T");
        Decimal v = amount.num(row);
        if (t == "T") (dependant ? L.TOTTRABD : L.TOTTRABT) += v;
        else if (t == "A") (dependant ? L.TOTALUGD : L.TOTALUGT) += v;
        else if (t == "O") (dependant ? L.TOTOUTRD : L.TOTOUTRT) += v;
      }
      if (L.mode == 3 && (k == "F" || k == "E" || k == "L")) {
        Date d = date.date(row);
        if (d.empty()) continue;  // an entry without date counts nowhere
        g.v[d.month()][column] += amount.num(row);
        // A dated entry has one amount: its month holds it, the others nothing (a date moved
        // to another month leaves no amount behind).
        for (int m = 1; m <= 12; ++m) monthly.f[m]->set(row, m == d.month() ? amount.num(row) : Decimal());
      } else {
        for (int m = 1; m <= 12; ++m) g.v[m][column] += monthly.f[m]->num(row);
      }
    }
    // Alimony paid each month, titular only.
    std::array<Decimal, 13> alimony{};
    Field code("I6_3");
    MonthFields paidMonthly("I6_4");
    for (const auto& row : w.data.tables[6]) {
      long long c = code.num(row).toInt();
      if (c < 30 || c > 34) continue;
      for (int m = 1; m <= 12; ++m) alimony[m] += paidMonthly.f[m]->num(row);
    }
    for (int m = 1; m <= 12; ++m) L.PENSAOM += alimony[m];
    for (auto& g : L.grids) {
      if (!g.cpfDepen.empty()) continue;
      for (int m = 1; m <= 12; ++m) {
        g.v[m][kDeductions] += alimony[m];
        if (K > Decimal() && g.v[m][kIncome] + g.v[m][kAbroad] >= K) {
          g.v[m][kDeductions] += K;
          L.NTOTDEP += K;
        }
      }
    }
  } else {
    // Modes 2 and 4: the typed column 5 of the titular holds dependants and social security.
    Decimal inss;
    for (auto& g : L.grids) {
      if (!g.cpfDepen.empty()) continue;
      for (int m = 1; m <= 12; ++m) {
        ColumnFiveSplit s = APREVID(g.v[m][kDeductions], K);
        inss += s.socialSecurity;
        L.NTOTDEP += s.dependants;
      }
    }
    r.CARNEINSS = inss;
    r.CARNEDEPEN = w.num("CARNEDEPEN");
  }

  // Each month's tax due, the arrears, the totals; then the summary lines.
  for (int n : {3, 4, 18, 29, 30, 49, 50}) w.I13(n) = Decimal();
  for (auto& g : L.grids) {
    for (int m = 1; m <= 12; ++m) VE_LEAO(e, g, m);
    g.totalAll();
    CORR_DARF(g, e.baseYear, L.paymentDate, w.params.selic);
    const bool titular = g.cpfDepen.empty();
    w.I13(titular ? 3 : 4) += g.v[13][kIncome];
    w.I13(titular ? 49 : 50) += g.v[13][kAbroad];
    w.I13(18) += g.v[13][kCashBook];
    // CALC_LEAOTOTAL: the tax paid, or month by month the larger of paid and due.
    Decimal paid;
    for (int m = 1; m <= 12; ++m) paid += L.soRec ? g.v[m][kPaid] : max(g.v[m][kPaid], g.v[m][kDue]);
    w.I13(titular ? 29 : 30) += paid;
  }
  if (!sources) {
    auto put = [&](Decimal total, Decimal& work, Decimal& rent, Decimal& other) {
      (L.tipoPf == "T" ? work : L.tipoPf == "A" ? rent : other) = total;
    };
    put(w.I13(3), L.TOTTRABT, L.TOTALUGT, L.TOTOUTRT);
    put(w.I13(4), L.TOTTRABD, L.TOTALUGD, L.TOTOUTRD);
  }

  // The grids go back into their records; a person with source rows and no record gets one.
  const Layout* layout = records.empty() ? layoutFor(12) : records.front().layout();
  const std::string cpf = w.imp09 ? w.imp09->str("CPF") : w.imp01 ? w.imp01->str("CPF") : std::string();
  for (size_t i = 0; i < L.grids.size(); ++i) {
    if (owners[i] < 0) {
      if (!layout) continue;
      records.emplace_back(layout);
      records.back().set("CPF", cpf);
      records.back().set("CPFDEPEN", L.grids[i].cpfDepen);
      owners[i] = long(records.size() - 1);
    }
    Record* rec = &records[owners[i]];
    for (int m = 1; m <= 13; ++m)
      for (int c = 1; c <= 7; ++c) grid.f[m][c]->set(*rec, L.grids[i].v[m][c]);
  }
}

}  // namespace tx::tax
