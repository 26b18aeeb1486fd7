// Page 17: the income table's rows of kinds "F" and "L" summed per payer and month.
#include "tx/reports/individual_income.h"

#include <algorithm>
#include <tuple>

#include "tx/entry/section_rules.h"
#include "tx/screen/picture.h"
#include "tx/store/text.h"
#include "tx/tax/return_data.h"

namespace tx::reports {
namespace {

struct Entry {
  const Record* r;
  std::string kind, dependant, payer;  // I1_1, I1_8, I1_3 (trimmed)
  Date date;
};

class Page17 {
 public:
  explicit Page17(DeclarationPrinter& p) : p_(p), s_(p.settings()) {
    for (const auto& r : p.contributor().data->records(2)) {
      std::string kind = trimBlanks(r.str("I1_1"));
      if (kind != "F" && kind != "L") continue;
      entries_.push_back({&r, kind, trimBlanks(r.str("I1_8")), trimBlanks(r.str("I1_3")), r.date("DT_LC")});
    }
  }

  void print() {
    const bool receipts = s_.NOQUE != 2, expenses = s_.NOQUE == 2 || s_.NOQUE == 3;
    if (!(receipts && any("F", nullptr)) && !(expenses && any("L", nullptr))) return;
    p_.CABEC_PAG(0);
    if (any("F", "") || any("L", "")) {
      if (receipts) list("Rendimento recebido de pessoa fisica pelo titular", "F", "");
      if (expenses) list("Despesas do Livro caixa pagas pelo titular", "L", "");
    }
    if (anyDependant("F") || anyDependant("L")) {
      if (receipts) dependants("Rendimento recebido de pessoa fisica pelo dependente", "F");
      if (expenses) dependants("Despesas do Livro caixa pagas pelo dependente", "L");
    }
    p_.endPage();
  }

 private:
  void next() { ++p_.QLIN(); }
  void line(int col, const std::string& t) {
    p_.say(col, t);
    next();
  }
  void div1() { line(0, std::string(s_.naoDos ? 80 : 79, '-')); }
  // Entries of `kind`; `who` the dependant's CPF ("" the holder, nullptr anyone).
  bool any(const char* kind, const char* who) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.kind == kind && (!who || e.dependant == who); });
  }
  bool anyDependant(const char* kind) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.kind == kind && !e.dependant.empty(); });
  }

  void dependants(const std::string& title, const char* kind) {
    line(1, title);
    div1();
    std::vector<std::string> done;
    for (const Entry& e : entries_) {
      if (e.kind != kind || e.dependant.empty()) continue;
      if (std::find(done.begin(), done.end(), e.dependant) != done.end()) continue;
      done.push_back(e.dependant);
      p_.say(1, "Dependente CPF ");
      line(16, cpfText(e.dependant));
      div1();
      LISTA_PF(title, kind, e.dependant);
    }
  }

  void list(const std::string& title, const char* kind, const std::string& who) {
    line(1, title);
    div1();
    LISTA_PF(title, kind, who);
  }

  // One block per payer of the person's entries of `kind`, by payer and date; then the total.
  void LISTA_PF(const std::string& title, const char* kind, const std::string& who) {
    std::vector<const Entry*> rows;
    for (const Entry& e : entries_)
      if (e.kind == kind && e.dependant == who) rows.push_back(&e);
    std::stable_sort(rows.begin(), rows.end(), [](const Entry* a, const Entry* b) {
      return std::tie(a->payer, a->date) < std::tie(b->payer, b->date);
    });
    Decimal listTotal;
    for (size_t i = 0; i < rows.size();) {
      size_t end = i;
      Decimal months[13], year;
      while (end < rows.size() && rows[end]->payer == rows[i]->payer) {
        for (int m = 1; m <= 12; ++m) months[m] += rows[end]->r->num(tax::monthFieldName("I1_4", m));
        year += rows[end]->r->num("I1_4");
        ++end;
      }
      if (p_.PULA_PAG(4)) {
        line(1, title);
        div1();
      }
      line(0, leftChars(trimBlanks(rows[i]->r->str("I1_2")), 54));
      p_.say(0, "CPF titular");
      line(14, cpfText(rows[i]->payer));
      for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 4; ++c) {
          const int m = row * 4 + c + 1;
          p_.say(19 * c, leftChars(entry::TRAZ_MES(m), 3));
          p_.say(19 * c + 4, screen::formatNumber(months[m], "@Ez 999,999,999.99"));
        }
        next();
      }
      p_.say(57, "Total");
      line(62, screen::formatNumber(year, "@EZ 9999,999,999.99"));
      div1();
      listTotal += year;
      i = end;
    }
    p_.say(47, std::string(kind) == "F" ? "Total receita" : "Total despesa");
    line(62, screen::formatNumber(listTotal, "@EZ 9999,999,999.99"));
  }

  // A CPF of 11 digits through its mask; anything else (a CNPJ as typed) as it is.
  static std::string cpfText(const std::string& t) {
    const bool plain = t.size() == 11 && t.find_first_not_of("0123456789") == std::string::npos;
    return plain ? screen::formatText(t, "@r 999.999.999-99") : t;
  }
  DeclarationPrinter& p_;
  const PageSettings& s_;
  std::vector<Entry> entries_;
};

}  // namespace

void PAGINA17(DeclarationPrinter& p) {
  if (!p.contributor().data) return;
  Page17(p).print();
}

}  // namespace tx::reports
