// Account entries: the chart of accounts, the checks of an entry and its transfer into the return.
#include "tx/payments/account_entries.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "tx/entry/blank_return.h"
#include "tx/entry/document_numbers.h"
#include "tx/store/text.h"

namespace tx::payments {
namespace {

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Text compared as ACHA_ITEM compares it: without regard to case or blanks.
std::string folded(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r += char(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::vector<std::string> said(std::string a) { return {std::move(a)}; }

EntryCheck refused(std::string message, std::string field) {
  EntryCheck c;
  c.ok = false;
  c.message = said(std::move(message));
  c.field = std::move(field);
  return c;
}

EntryCheck refused(const entry::DocCheck& d, std::string field) {
  EntryCheck c;
  c.ok = false;
  c.message = d.message.empty() ? said("CPF/CNPJ inválido") : d.message;
  c.field = std::move(field);
  return c;
}

int monthOf(const Record& e, const char* field) { return int(e.num(field).toInt()); }

// The section-2 entries that need no month: the cash-book expenses without a month of their own.
bool withoutMonth(const Account& a) { return a.PAGINA == 2 && a.LINHA == 6; }

}  // namespace

Chart chartOf(const std::vector<Record>& rows) {
  Chart chart;
  for (const auto& r : rows) {
    Account a;
    a.CDCONTA = trimBlanks(r.str("CDCONTA"));
    if (a.CDCONTA.empty()) continue;
    a.NMDESCRICA = trimRight(r.str("NMDESCRICA"));
    a.detailed = upperAscii(trimBlanks(r.str("CDSTATUS"))) == "S";
    a.PAGINA = int(r.num("PAGINA").toInt());
    a.LINHA = int(r.num("LINHA").toInt());
    auto yes = [&](const char* f) { return upperAscii(trimBlanks(r.str(f))) == "S"; };
    a.TEMCPF = yes("TEMCPF");
    a.TEMCGC = yes("TEMCGC");
    a.LIVROCX = yes("LIVROCX");
    a.TEMDESCR = yes("TEMDESCR");
    a.TEMOBSV = yes("TEMOBSV");
    chart[a.CDCONTA] = a;
  }
  return chart;
}

std::string accountShown(const std::string& code) {
  if (code.size() != 4) return code;
  return code.substr(0, 1) + "." + code.substr(1);
}

EntryCheck checkAccount(const Chart& chart, const std::string& code) {
  auto it = chart.find(trimBlanks(code));
  if (it == chart.end()) return refused("Código não existente!", "CDCONTA");
  if (!it->second.detailed) return refused("Atenção! Essa conta é só título. Use uma conta detalhada", "CDCONTA");
  return {};
}

EntryCheck checkEntry(const Chart& chart, Record& e) {
  if (EntryCheck c = checkAccount(chart, e.str("CDCONTA")); !c.ok) return c;
  const Account& a = chart.at(trimBlanks(e.str("CDCONTA")));
  e.set("CDCONTA", a.CDCONTA);

  // The document the account asks.
  const std::string doc = trimBlanks(e.str("NROCGCCPF"));
  if (!a.TEMCPF && !a.TEMCGC) {
    e.set("NROCGCCPF", std::string());
  } else if (!doc.empty()) {
    entry::DocCheck d = a.TEMCPF && a.TEMCGC ? entry::CPFCGC(doc, false)
                        : a.TEMCGC           ? entry::VAL_CGC(entry::TIRA_PONTO(doc), false)
                                             : entry::VAL_CPF(entry::TIRA_PONTO(doc), false);
    if (!d.ok) return refused(d, "NROCGCCPF");
    const std::string digits = entry::TIRA_PONTO(doc);
    // Stored with its separators, as the payer and payee fields of the return hold it.
    e.set("NROCGCCPF", a.TEMCPF && a.TEMCGC ? d.value : entry::CONTAPONTO(digits).value);
  }

  // Months: 1 ... 12 (the monthly fields of the return stop at December).
  const int first = monthOf(e, "MESINI"), last = monthOf(e, "MESFIM");
  if (first < 0 || first > 12 || (first == 0 && a.LIVROCX && a.PAGINA <= 5 && !withoutMonth(a) && last != 0))
    return refused("Mês inicial deve ser de 1 a 12", "MESINI");
  if (last != 0 && (last < first || last > 12)) return refused("Mês final deve ser do mês inicial a 12", "MESFIM");

  // The dependant the entry belongs to.
  const std::string dep = entry::TIRA_PONTO(e.str("CPFDEPEN"));
  if (!dep.empty()) {
    entry::DocCheck d = entry::VAL_CPF(dep, false);
    if (!d.ok) return refused(d, "CPFDEPEN");
  }
  e.set("CPFDEPEN", dep);

  if (!a.TEMDESCR) e.set("DESCONTA", a.NMDESCRICA.substr(0, 60));
  if (!a.TEMOBSV) e.set("DESCRI", std::string());

  // " Confirma ? "
  if ((a.TEMCPF || a.TEMCGC) && a.PAGINA != 2 && trimBlanks(e.str("NROCGCCPF")).empty())
    return refused("Falta preencher o CNPJ ou CPF", "NROCGCCPF");
  if (a.LIVROCX && a.PAGINA < 5 && !withoutMonth(a) && first == 0)
    return refused("Falta preencher o mês de lançamento", "MESINI");
  if (e.num("VALODESP").isZero()) return refused("Falta preencher o valor", "VALODESP");
  if (a.TEMDESCR && trimBlanks(e.str("DESCONTA")).empty()) return refused("Falta preencher o Nome da fonte", "DESCONTA");
  if (a.TEMOBSV && trimBlanks(e.str("DESCRI")).empty())
    return refused("Falta preencher a Descrição do Outros", "DESCRI");
  return {};
}

std::string TransferReport::done() const {
  const size_t n = transferred.size();
  const std::string plural = n > 1 ? "s" : "";
  std::string count = std::to_string(n);
  if (count.size() < 3) count = std::string(3 - count.size(), ' ') + count;
  return "Feito" + plural + " " + count + " lancamento" + plural;
}

const std::vector<int>& transferTables() {
  static const std::vector<int> t{1, 2, 6, ENTRIES_TABLE};
  return t;
}

namespace {

// The transfer of one entry into the return; nullopt when written, else why it stays pending.
class Transfer {
 public:
  Transfer(ReturnData& data, const Chart& chart) : d_(data), chart_(chart) {}

  std::optional<std::string> run(const Record& e) {
    const std::string code = trimBlanks(e.str("CDCONTA"));
    auto it = chart_.find(code);
    if (it == chart_.end()) return "Conta " + accountShown(code) + " não existe no plano de contas";
    const Account& a = it->second;
    if (!a.detailed) return "Conta " + accountShown(code) + " é só título";
    first_ = monthOf(e, "MESINI");
    last_ = monthOf(e, "MESFIM");
    if (first_ < 0 || first_ > 12 || last_ < 0 || last_ > 12) return std::string("Mês fora de 1 a 12");
    dependant_ = entry::TIRA_PONTO(e.str("CPFDEPEN"));
    if (a.PAGINA == 2 && a.TEMCPF && dependant_.empty()) dependant_ = entry::TIRA_PONTO(e.str("NROCGCCPF"));
    if (!dependant_.empty()) {
      if (d_.records(3).empty()) return std::string("O lancamento indicou CPF de dependente não existente");
      if (!dependantNumber()) return std::string("Lancamento para dependente nao existente");
    }
    value_ = e.num("VALODESP");
    name_ = trimRight(e.str("DESCONTA"));
    doc_ = trimBlanks(e.str("NROCGCCPF"));
    description_ = trimRight(e.str("DESCRI"));
    switch (a.PAGINA) {
      case 1: return legalEntity(a);
      case 2: return monthly(a);
      case 3: return exempt(a);
      case 4: return exclusive(a);
      case 6: return payment(a);
      case 13: return summary(a);
      default: return noLine(a);
    }
  }

 private:
  std::optional<std::string> noLine(const Account& a) {
    return "Conta " + accountShown(a.CDCONTA) + ": a linha " + std::to_string(a.LINHA) + " da seção " +
           std::to_string(a.PAGINA) + " não existe";
  }

  // NRODEPEN of the dependant named by the entry; nullopt when the return does not have it.
  std::optional<int> dependantNumber() const {
    for (const auto& p : d_.records(3))
      if (entry::TIRA_PONTO(p.str("CPFDEPEN")) == dependant_) return int(p.num("NRODEPEN").toInt());
    return std::nullopt;
  }

  Record& totals() {
    if (Record* r = d_.single(1)) return *r;
    Record& r = d_.add(1);
    r = entry::blankRecord(1, clock());
    r.set("CPF", d_.cpf);
    return r;
  }

  // A new income row of table 2 of the holder ("J") or of the dependant ("D").
  Record& newIncomeRow() {
    Record& r = d_.add(2);
    setIncomeOwner(r);
    r.set("I1_2", name_);
    r.set("I1_3", doc_);
    return r;
  }

  void setIncomeOwner(Record& r) const {
    r.set("I1_1", dependant_.empty() ? "J" : "D");
    r.set("I1_11", dependant_.empty() ? "S" : "N");
    r.set("I1_8", dependant_);
  }

  // Section 1: the payer's row, its field of the line replaced.
  std::optional<std::string> legalEntity(const Account& a) {
    static const std::map<int, const char*> fields{{4, "I1_4"},  {5, "I1_5"},  {6, "I1_6"},  {7, "I1_7"},
                                                   {8, "I1_39"}, {9, "I1_19"}, {10, "I1_20"}};
    auto f = fields.find(a.LINHA);
    if (f == fields.end()) return noLine(a);
    const std::string kind = dependant_.empty() ? "J" : "D";
    Record* row = nullptr;
    for (auto& r : d_.tables[2])
      if (trimBlanks(r.str("I1_1")) == kind && entry::TIRA_PONTO(r.str("I1_3")) == entry::TIRA_PONTO(doc_) &&
          (kind == "J" || entry::TIRA_PONTO(r.str("I1_8")) == dependant_)) {
        row = &r;
        break;
      }
    if (!row) row = &newIncomeRow();
    row->set("I1_2", name_);
    row->set("I1_3", doc_);
    row->set(f->second, value_);
    return std::nullopt;
  }

  // Section 2: the monthly row of its kind, name and owner.
  std::optional<std::string> monthly(const Account& a) {
    static const std::map<int, std::pair<const char*, const char*>> kinds{
        {1, {"F", ""}}, {2, {"E", ""}}, {3, {"L", ""}}, {4, {"P", "Carne do INSS"}}, {5, {"I", "Receita Federal"}},
        {6, {"L", ""}}};
    auto k = kinds.find(a.LINHA);
    if (k == kinds.end()) return noLine(a);
    const std::string kind = k->second.first;
    const std::string name = *k->second.second ? std::string(k->second.second) : name_;
    const std::string owner = dependant_.empty() ? "S" : "N";
    if (first_ == 0 && !withoutMonth(a)) return std::string("Falta preencher o mês de lançamento");
    Record* row = nullptr;
    for (auto& r : d_.tables[2])
      if (trimBlanks(r.str("I1_1")) == kind && folded(r.str("I1_2")) == folded(name) &&
          (trimBlanks(r.str("I1_11")) == "N") == !dependant_.empty() &&
          (dependant_.empty() || entry::TIRA_PONTO(r.str("I1_8")) == dependant_)) {
        row = &r;
        break;
      }
    if (!row) {
      row = &d_.add(2);
      row->set("I1_1", kind);
      row->set("I1_2", name);
      row->set("I1_11", owner);
      row->set("I1_8", dependant_);
    }
    if (first_ == 0) {  // an expense without a month of its own: the year's value
      row->set("I1_4", value_);
      return std::nullopt;
    }
    const int last = last_ < first_ ? first_ : last_;
    for (int m = first_; m <= last; ++m) row->set("I1_4" + two(m), value_);
    Decimal sum;
    for (int m = 1; m <= 12; ++m) sum += row->num("I1_4" + two(m));
    row->set("I1_4", sum);
    return std::nullopt;
  }

  // Section 3: exempt income.
  std::optional<std::string> exempt(const Account& a) {
    static const std::map<int, const char*> summaryLines{{2, "I3_02"}, {21, "I3_21"}, {22, "I3_22"}, {23, "I3_23"}};
    static const std::map<std::string, const char*> gains{
        {"5041", "I3_04GCPV"}, {"5042", "I3_04UNIC"}, {"5043", "I3_04REDU"}, {"5044", "I3_04EXTR"}};
    if (auto s = summaryLines.find(a.LINHA); s != summaryLines.end()) {
      totals().set(s->second, value_);
      return std::nullopt;
    }
    if (a.LINHA == 4) {
      auto g = gains.find(a.CDCONTA);
      if (g == gains.end()) return noLine(a);
      totals().set(g->second, value_);
      return std::nullopt;
    }
    static const std::map<int, const char*> rows{
        {1, "I1_29"},  {3, "I1_30"},  {5, "I1_15"},  {6, "I1_17"},  {7, "I1_18"},  {8, "I1_37"},  {9, "I1_16"},
        {10, "I1_23"}, {12, "I1_31"}, {13, "I1_13"}, {14, "I1_14"}, {15, "I1_24"}, {16, "I1_25"}, {17, "I1_26"},
        {18, "I1_27"}, {19, "I1_28"}, {24, "I1_9"}};
    auto f = rows.find(a.LINHA);
    if (f == rows.end()) return noLine(a);
    Record& r = newIncomeRow();
    r.set(f->second, value_);
    if (a.LINHA == 24) r.set("I1_35", description_);
    return std::nullopt;
  }

  // Section 4: exclusively taxed income.
  std::optional<std::string> exclusive(const Account& a) {
    static const std::map<int, const char*> rows{{4, "I1_38"}, {8, "I1_32"}, {9, "I1_33"}, {10, "I1_34"}};
    auto f = rows.find(a.LINHA);
    if (f == rows.end()) return noLine(a);
    Record& r = newIncomeRow();
    r.set(f->second, value_);
    r.set("I1_35", description_);
    return std::nullopt;
  }

  // Section 6: the payee's payment of the code (the line) and dependant.
  std::optional<std::string> payment(const Account& a) {
    if (a.LINHA < 1 || a.LINHA > 99) return noLine(a);
    int number = 0;
    if (!dependant_.empty() && a.LINHA < 37) number = *dependantNumber();
    const std::string doc = a.LINHA == 50 ? std::string() : doc_;
    Record* row = nullptr;
    for (auto& r : d_.tables[6]) {
      if (r.num("I6_3").toInt() != a.LINHA || r.num("I6_6").toInt() != number) continue;
      const bool same = doc.empty() ? entry::TIRA_PONTO(r.str("I6_2")).empty() && folded(r.str("I6_1")) == folded(name_)
                                    : entry::TIRA_PONTO(r.str("I6_2")) == entry::TIRA_PONTO(doc);
      if (same) {
        row = &r;
        break;
      }
    }
    if (!row) row = &d_.add(6);
    row->set("I6_1", name_);
    row->set("I6_2", doc);
    row->set("I6_3", Decimal(a.LINHA));
    row->set("I6_6", Decimal(number));
    if (first_ == 0) {
      row->set("I6_4", value_);
      return std::nullopt;
    }
    const int last = last_ < first_ ? first_ : last_;
    for (int m = first_; m <= last; ++m) row->set("I6_4" + two(m), value_);
    Decimal sum;
    for (int m = 1; m <= 12; ++m) sum += row->num("I6_4" + two(m));
    row->set("I6_4", sum);
    return std::nullopt;
  }

  // Section 13: summary values.
  std::optional<std::string> summary(const Account& a) {
    if (a.LINHA != 31 && a.LINHA != 32) return noLine(a);
    totals().set(a.LINHA == 31 ? "I13_31" : "I13_32", value_);
    return std::nullopt;
  }

  ReturnData& d_;
  const Chart& chart_;
  int first_ = 0, last_ = 0;
  std::string dependant_, name_, doc_, description_;
  Decimal value_;
};

}  // namespace

TransferReport transferEntries(ReturnData& data, const Chart& chart) {
  TransferReport report;
  Transfer transfer(data, chart);
  // The entries are copied first: the transfer adds rows to other tables of `data`.
  std::vector<Record> entries = data.records(ENTRIES_TABLE);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].logical("LANCADO")) continue;
    if (auto why = transfer.run(entries[i])) {
      report.pending.push_back({i, trimBlanks(entries[i].str("CDCONTA")), *why});
      continue;
    }
    entries[i].set("LANCADO", true);
    report.transferred.push_back(i);
  }
  data.tables[ENTRIES_TABLE] = std::move(entries);
  return report;
}

}  // namespace tx::payments
