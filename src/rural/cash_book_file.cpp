// LCXRURAL: the rural cash-book export file read into the return, checked whole first.
#include "tx/rural/cash_book_file.h"

#include "tx/exchange/value_forms.h"
#include "tx/rural/monthly_totals.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"

namespace tx::rural {
namespace {

struct Bad {
  std::string why;
};

// Characters first ... last (1-based, inclusive) of a line; blanks beyond its end.
std::string cut(const std::string& line, size_t first, size_t last) {
  if (first > line.size()) return "";
  return line.substr(first - 1, last - first + 1);
}

Decimal cents(const std::string& line, size_t first, size_t last, int number) {
  const std::string t = trimBlanks(cut(line, first, last));
  if (t.empty()) return Decimal();
  if (t.find_first_not_of("0123456789") != std::string::npos)
    throw Bad{"Linha " + std::to_string(number) + ": valor \"" + t + "\" nas posições " + std::to_string(first) + "-" +
              std::to_string(last)};
  return *Decimal::parse(t) / Decimal(100);
}

}  // namespace

CashBookParse parseRuralCashBook(std::string_view text) {
  CashBookParse out;
  CashBookFile& f = out.file;
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t nl = text.find('\n', start);
    std::string l(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(exchange::plainAscii(l));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  try {
    if (lines.empty()) throw Bad{"Arquivo vazio"};
    f.finalResult = lines.front().rfind("IRARURAL", 0) == 0;
    int property = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const int n = int(i + 1);
      const std::string kind = l.substr(0, std::min<size_t>(2, l.size()));
      if (kind == "03") {
        const std::string type = cut(l, 12, 12);
        if (type != "1" && type != "2") continue;
        const std::string d = cut(l, 4, 11);
        std::optional<Date> date;
        if (d.size() == 8 && d.find_first_not_of("0123456789") == std::string::npos)
          date = Date::ymd(std::stoi(d.substr(4)), std::stoi(d.substr(2, 2)), std::stoi(d.substr(0, 2)));
        if (!date) throw Bad{"Linha " + std::to_string(n) + ": data \"" + d + "\" inválida"};
        Record e(layoutFor(19));
        e.set("ATV_BRASIL", std::string("S"));
        e.set("DT_LC", *date);
        e.set("TIPOCR", std::string(type == "1" ? "C" : "D"));
        const std::string description = trimBlanks(cut(l, 20, 60));
        e.set("DESCR", description);
        e.set("VALOR", cents(l, 275, 287, n));
        for (const char* mark : {"NF -", "NF-", "NF "})
          if (size_t at = description.find(mark); at != std::string::npos) {
            e.set("TIPODOC", Decimal(1));
            e.set("NUM_DOC", description.substr(at, 20));
            break;
          }
        f.entries.push_back(std::move(e));
      } else if (kind == "04") {
        const char letter = l.size() > 2 ? l[2] : ' ';
        if (letter < 'A' || letter > 'L') throw Bad{"Linha " + std::to_string(n) + ": mês \"" + letter + "\" inválido"};
        const size_t m = size_t(letter - 'A');
        f.receipts[m] = cents(l, 4, 16, n);
        f.expenses[m] = cents(l, 17, 29, n);
        f.monthGiven[m] = true;
        if (f.finalResult) {
          f.I5_09 += cents(l, 56, 68, n);
          f.I5_10 += cents(l, 43, 55, n);
        } else {
          f.I5_09 += cents(l, 43, 55, n);
          f.I5_10 += cents(l, 30, 42, n);
        }
      } else if (kind == "07") {
        Record p(layoutFor(16));
        p.set("ATV_BRASIL", std::string("S"));
        p.set("I2R_00", Decimal(++property));
        p.set("INSCR_ES", trimBlanks(cut(l, 3, 16)));
        p.set("I2R_03", trimBlanks(cut(l, 23, 30)));
        p.set("I2R_01", trimBlanks(cut(l, 31, 90)));
        p.set("UF_IMR", trimBlanks(cut(l, 91, 92)));
        f.properties.push_back(std::move(p));
      }
    }
  } catch (const Bad& b) {
    out.error = b.why;
    return out;
  }
  out.ok = true;
  return out;
}

std::vector<int> applyRuralCashBook(const CashBookFile& f, ReturnData& data) {
  std::vector<int> changed = {9, 15, 19};
  if (Record* reg = data.single(9)) reg->set("TEMRURAL", std::string("S"));
  auto& entries = data.tables[19];
  entries = f.entries;
  for (Record& e : entries) e.set("CPF", data.cpf);
  bool hasProperties = false;
  for (const Record& p : data.records(16)) hasProperties = hasProperties || inBrazil(p);
  if (!hasProperties && !f.properties.empty()) {
    for (Record p : f.properties) {
      p.set("CPF", data.cpf);
      data.tables[16].push_back(std::move(p));
    }
    changed.push_back(16);
  }
  Record* a = activityRecord(data, true);
  if (!a) {
    a = &data.add(15);
    a->set("ATV_BRASIL", std::string("S"));
  }
  for (int m = 1; m <= 12; ++m) {
    if (!f.monthGiven[size_t(m - 1)]) continue;
    const std::string mm = std::string(m < 10 ? "0" : "") + std::to_string(m);
    a->set("I3_" + mm + "OR", f.receipts[size_t(m - 1)]);
    a->set("I3_" + mm + "OD", f.expenses[size_t(m - 1)]);
  }
  a->set("I5_09", f.I5_09);
  a->set("I5_10", f.I5_10);
  a->set("TIPO_LANCA", Decimal(f.finalResult ? 1 : 2));
  return changed;
}

}  // namespace tx::rural
