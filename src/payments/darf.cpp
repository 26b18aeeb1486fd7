// The DARFs of a return: principal and due date by kind, fine and interest, the form's texts.
#include "tx/payments/darf.h"

#include <algorithm>

#include "tx/entry/document_numbers.h"
#include "tx/exchange/value_forms.h"
#include "tx/reports/print_files.h"
#include "tx/screen/picture.h"
#include "tx/store/char_folding.h"
#include "tx/store/text.h"
#include "tx/tax/carne_leao.h"
#include "tx/tax/payment_codes.h"

namespace tx::payments {
namespace {

// "@EZ 9999,999,999.99": full stops between thousands, a decimal comma, blank when zero.
std::string money(Decimal v) { return screen::TRANSFORM(Value(v.round(2)), "@EZ 9999,999,999.99"); }

// A text line of the form: exactly 35 characters.
std::string line35(const std::string& text) {
  // Cuts the text to 35 characters and then pads it with blanks, so "abc" becomes "abc" plus 32
  // blanks, and a 40-character text loses its last 5.
  std::string t = text.substr(0, 35);
  return t + std::string(35 - t.size(), ' ');
}

// The month's name padded (or cut) to `width` letters.
std::string month(int m, size_t width) {
  // The name is cut before padding, so the result has exactly `width` characters whatever length
  // monthName returns; callers use 9 for the full name and 7 or 8 where the line has less room.
  std::string n = exchange::monthName(m);
  n = n.substr(0, width);
  return n + std::string(width - n.size(), ' ');
}

// Builds the two-digit suffixes of the per-month column names and of the form's texts, e.g. 3
// gives "03", so "VAL_TRI" + two(3) reads column "VAL_TRI03"; 12 stays "12".
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// December 31 exists in every year, so the result of ymd is dereferenced without a check.
Date endOfYear(int year) { return *Date::ymd(year, 12, 31); }

// Wraps one message as the single-line fault list of a failed DarfOutcome.
std::vector<std::string> said(const std::string& a) { return {a}; }

// Whose DARF: the holder, or a dependant of table 3 by CPF.
struct Person {
  // Copied into the Darf's cpf, name and phone once makeDarf has built the amounts.
  std::string cpf, name, phone;
};
// An empty CPF or the holder's own CPF reads the holder from the single record 9; any other CPF
// takes the first table-3 record with that exact text. It returns nullopt when record 9 is absent
// or no dependant matches, and makeDarf turns that into a refusal.
std::optional<Person> person(const ReturnData& data, const std::string& dependent) {
  if (dependent.empty() || dependent == data.cpf) {
    const Record* r = data.single(9);
    if (!r) return std::nullopt;
    return Person{data.cpf, r->str("NOMECONTR"), r->str("TELEFO")};
  }
  for (const auto& d : data.records(3))
    if (d.str("CPFDEPEN") == dependent) return Person{dependent, d.str("NOMEDEPEN"), d.str("TEL_DEPEN")};
  return std::nullopt;
}

// The amount lines shared by capital gains and variable income: base and tax when nothing was
// paid, else tax due, paid and the difference.
void gainLines(Darf& d, Decimal base, Decimal due, Decimal paid, const std::string& unpaidText,
               const std::string& partlyText) {
  if (paid.isZero()) {
    d.DF_OUTR[1] = "Base de calculO R$" + money(base);
    d.DF_OUTR[2] = "Imposto.........R$" + money(due);
    d.DF_OUTR[4] = unpaidText;
  } else {
    d.DF_OUTR[0] = "Base de calculo R$" + money(base);
    d.DF_OUTR[1] = "Imposto.........R$" + money(due);
    d.DF_OUTR[2] = "V. Recolhido....R$" + money(paid);
    d.DF_OUTR[3] = "Diferenca ......R$" + money(due - paid);
    d.DF_OUTR[4] = partlyText;
  }
}

// The capital-gain records of gain `gain` (variable income rows have a line number).
std::vector<const Record*> gainRecords(const ReturnData& data, int gain) {
  // Keeps only the table-7 rows whose BEM_NRO equals `gain` and whose RVAR_NRO is zero. The
  // pointers stay valid only while `data` is unchanged.
  std::vector<const Record*> out;
  for (const auto& r : data.records(7))
    if (r.num("BEM_NRO") == Decimal(gain) && r.num("RVAR_NRO").isZero()) out.push_back(&r);
  return out;
}

struct GainMonth {
  Decimal base, due, paid;
};
// Instalment sales (VEN_PRAZO "S") add that month's own columns, e.g. m = 5 reads VAL_TRI05,
// IMP_DEV05 and IMP_PAG05. Other sales add their whole totals, and only when the month of DATA_ALI
// equals m. Records without a sale date add nothing.
GainMonth gainMonth(const std::vector<const Record*>& records, int m) {
  GainMonth g;
  for (const Record* r : records) {
    if (r->str("VEN_PRAZO") == "S") {
      g.base += r->num("VAL_TRI" + two(m));
      g.due += r->num("IMP_DEV" + two(m));
      g.paid += r->num("IMP_PAG" + two(m));
    } else if (!r->date("DATA_ALI").empty() && r->date("DATA_ALI").month() == m) {
      g.base += r->num("VAL_TRIBU");
      g.due += r->num("VAL_IMPOSV");
      g.paid += r->num("IMPPAGO");
    }
  }
  return g;
}

// Variable income of month m: kind 4 from lines 16 (base), 27 and 28 (tax due and paid, common
// operations "1"); kind 5 (investment funds, "3") from lines 3, 5 and 6.
GainMonth variableMonth(const ReturnData& data, DarfKind kind, int m, bool* any) {
  // For kind 4 the base line takes every DAY_TRADE mark except "3", while the due and paid lines
  // need mark "1"; for funds all three lines need mark "3".
  GainMonth g;
  const bool funds = kind == DarfKind::InvestmentFund;
  const int baseLine = funds ? 3 : 16, dueLine = funds ? 5 : 27, paidLine = funds ? 6 : 28;
  const std::string mark = funds ? "3" : "1";
  for (const auto& r : data.records(7)) {
    const long long line = r.num("RVAR_NRO").toInt();
    // A line number of zero marks a capital-gain row, which belongs to gainMonth and not here.
    if (line == 0) continue;
    *any = true;
    const Decimal v = r.num("REC_MES" + two(m));
    const bool marked = r.str("DAY_TRADE") == mark;
    if (line == baseLine && (funds ? marked : r.str("DAY_TRADE") != "3")) g.base += v;
    if (line == dueLine && marked) g.due += v;
    if (line == paidLine && marked) g.paid += v;
  }
  return g;
}

// The donations of a fund (codes 39 and 49 of table 6), in the table's order.
std::vector<const Record*> donations(const ReturnData& data, DarfKind kind) {
  // Both code sets are matched against the integer part of column I6_3; the records keep table 6's
  // order, which fixes the DARF numbers 1, 2, ... used by darfNumbers and makeDarf.
  const auto& codes = kind == DarfKind::ChildrenFund ? tax::payment_codes::kDirectChildrenFund
                                                      : tax::payment_codes::kDirectElderlyFund;
  std::vector<const Record*> out;
  for (const auto& r : data.records(6))
    if (codes.contains(int(r.num("I6_3").toInt()))) out.push_back(&r);
  return out;
}

// Months late of a late filing: calendar months from the due date's month to the payment's.
int monthsBetween(Date due, Date payment) {
  // A payment on or before the due date counts as zero. A payment later in the due month also
  // gives zero, so lateFilingFine charges nothing. With the due date in May and payment in July of
  // the same year the result is 2.
  if (payment <= due) return 0;
  return tax::monthIndex(tax::yearMonth(payment)) - tax::monthIndex(tax::yearMonth(due));
}

// The dates and charges of a DARF whose boxes are filled: a due date typed over the computed one,
// the first business day after it, fine and interest.
void settle(Darf& d, const DarfRequest& q, const DarfSource& s) {
  // The due date must be final before PROX_DIA runs, because recharge compares DDATAUTIL with the
  // next business day after DF_VCTO to spot a typed first business day.
  if (!q.due.empty()) d.DF_VCTO = q.due;
  d.DDATAUTIL = tax::PROX_DIA(d.DF_VCTO);
  recharge(d, *s.edition, s.selic);
}

// Kind 9: the DARF as typed; the contributor's CPF, name and telephone fill the boxes left blank.
DarfOutcome typedDarf(const DarfSource& s, const DarfRequest& q) {
  // Works on a copy, so the request's typed fields are left as given. Blanks are filled from the
  // holder before validation, which lets an empty CPF/CNPJ box pass with the holder's CPF.
  TypedDarf t = q.typed;
  if (s.data) {
    if (auto who = person(*s.data, std::string())) {
      if (trimBlanks(t.CPF_CNPJ).empty()) t.CPF_CNPJ = who->cpf;
      if (trimBlanks(t.NOMQUAL).empty()) t.NOMQUAL = who->name;
      if (trimBlanks(t.TELEFO).empty()) t.TELEFO = who->phone;
    }
  }
  if (!q.due.empty()) t.DF_VCTO = q.due;
  std::string doc;
  // typedDarfFaults writes the validated CPF/CNPJ into `doc` only when it is accepted; any fault
  // stops the DARF and returns every message at once.
  if (auto faults = typedDarfFaults(t, &doc); !faults.empty()) return {std::nullopt, faults};
  Darf d;
  d.kind = DarfKind::Typed;
  d.DF_PGTO = q.payment;
  d.DF_PERIODO = t.DF_PERIODO;
  d.cpf = trimBlanks(doc);
  d.DF_CODIG = t.DF_CODIG;
  d.DF_REFER = t.DF_REFER;
  // The name is cut to 35 characters like the form's other text lines; the phone is copied as
  // typed.
  d.name = t.NOMQUAL.substr(0, 35);
  d.phone = t.TELEFO;
  d.DF_VCTO = t.DF_VCTO;
  d.IMPO_REAL = t.IMPO_REAL.round(2);
  for (size_t i = 0; i < d.DF_OUTR.size(); ++i) d.DF_OUTR[i] = line35(t.DF_OUTR[i]);
  // Typed DARFs count the Selic from their own due month.
  d.interestSince = tax::yearMonth(d.DF_VCTO);
  // An empty request is passed because the typed due date was already applied to `t` above.
  settle(d, DarfRequest{}, s);
  DarfOutcome out;
  out.darf = d;
  return out;
}

}  // namespace

// Kinds 1 to 9 and 11 are accepted and converted by value; 10, zero, negatives and anything above
// 11 give nullopt.
std::optional<DarfKind> darfKind(int q) {
  switch (q) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 11: return DarfKind(q);
    default: return std::nullopt;
  }
}

// Only quotas take a quota number; takesMonth names the kinds numbered by month, and darfNumbers
// gives every other kind number 0, or its donation's position for the two funds.
bool takesQuota(DarfKind k) { return k == DarfKind::Quota; }
bool takesMonth(DarfKind k) {
  return k == DarfKind::CarneLeao || k == DarfKind::CapitalGain || k == DarfKind::VariableIncome ||
         k == DarfKind::InvestmentFund;
}

// Rates are percentages. Example: tax 1000, monthly rate 1 and 3 months give 30.00. Anything under
// the minimum becomes the minimum, which is returned before the cap is applied; otherwise the fine
// is limited to the cap percentage of the tax.
Decimal lateFilingFine(const tax::Edition& e, Decimal taxDue, int monthsLate) {
  if (monthsLate <= 0) return {};
  Decimal fine = (taxDue * e.lateFilingMonthlyRate * Decimal(monthsLate) / Decimal(100)).round(2);
  if (fine < e.lateFilingMinimum) return e.lateFilingMinimum;
  return min(fine, (taxDue * e.lateFilingCap / Decimal(100)).round(2));
}

std::string Darf::validity() const {
  // ULT_DIA is asked for the payment month with the third argument 1, as DF_PERIODO is for monthly
  // kinds.
  const Date endOfPayMonth = tax::ULT_DIA(DF_PGTO.month(), DF_PGTO.year(), 1);
  // A form paid before its due date is valid until the closing date of the payment month. Quotas
  // printed separately are the exception and keep their own due date.
  if (DF_VCTO > DF_PGTO) {
    if (kind == DarfKind::Quota) return "ate " + (quotasTogether ? endOfPayMonth : DF_VCTO).shown();
    return "ate " + endOfPayMonth.shown();
  }
  // Checking the principal first avoids a division by zero. A fine of exactly 20 percent after
  // rounding (e.g. principal 500, fine 100) also keeps the form valid to the month's closing date;
  // any other late form is valid only on its payment day.
  if (!IMPO_REAL.isZero() && (charges.fine / IMPO_REAL * Decimal(100)).round(2) == Decimal(20))
    return "ate " + endOfPayMonth.shown();
  return "dia " + DF_PGTO.shown();
}

std::array<std::string, 2> Darf::notes(const tax::Edition& e) const {
  // The below-minimum pair is checked first, so it replaces the Selic reminder when both apply.
  if (belowMinimum(e)) return {"VALOR INFERIOR R$ 10,00 - NAO PAGAR", "SOME C/OUTROS DARFS DO MESMO CODIGO"};
  // The reminder applies to quota 2 onward when several quotas were asked for separately, the case
  // makeDarf marks with interestLeftOpen.
  if (kind == DarfKind::Quota && number > 1 && interestLeftOpen)
    return {"DESDE QUE COLOQUE NO VALOR DOS     ", "JUROS A CORRECAO DA SELIC          "};
  return {"", ""};
}

// Quotas list 1 up to QTD_QUOTA but never past 8. Monthly kinds build a whole DARF for each of the
// 12 months and keep those that makeDarf accepts. Funds list 1 up to the number of donations, and
// the other kinds get the single number 0.
std::vector<int> darfNumbers(const DarfSource& s, const DarfRequest& q) {
  std::vector<int> out;
  if (takesQuota(q.kind)) {
    for (int n = 1; n <= s.calc->QTD_QUOTA && n <= 8; ++n) out.push_back(n);
  } else if (takesMonth(q.kind)) {
    for (int m = 1; m <= 12; ++m) {
      DarfRequest one = q;
      one.number = m;
      // Each trial runs the full makeDarf, charges included, so listing months costs twelve
      // builds.
      if (makeDarf(s, one).darf) out.push_back(m);
    }
  } else if (q.kind == DarfKind::ChildrenFund || q.kind == DarfKind::ElderlyFund) {
    const size_t n = donations(*s.data, q.kind).size();
    for (size_t i = 1; i <= n; ++i) out.push_back(int(i));
  } else {
    out.push_back(0);
  }
  return out;
}

DarfOutcome makeDarf(const DarfSource& s, const DarfRequest& q) {
  // Typed DARFs skip everything below, including the owner lookup, and the Typed case of the
  // switch is never reached.
  if (q.kind == DarfKind::Typed) return typedDarf(s, q);
  const tax::Edition& e = *s.edition;
  const ReturnData& data = *s.data;
  const tax::CalcResult& calc = *s.calc;
  const Date deadline = e.filingDeadline;
  const Date yearEnd = endOfYear(e.baseYear);
  // Last two digits of the base year, zero-padded, used after "/20" in the texts; a year ending in
  // 07 gives "07".
  const std::string baseYear2 = two(e.baseYear % 100);

  Darf d;
  d.kind = q.kind;
  d.number = q.number;
  d.QTD_QUOTA = calc.QTD_QUOTA;
  d.DF_PGTO = q.payment;
  // The two flags exclude each other: several quotas are either printed together or printed
  // separately with the interest left open.
  d.quotasTogether = q.several && q.quotasTogether;
  d.interestLeftOpen = q.kind == DarfKind::Quota && q.several && !q.quotasTogether;
  // Only monthly kinds can belong to a dependant; the others start with the holder, and capital
  // gains may switch to the seller below.
  auto who = person(data, takesMonth(q.kind) ? q.dependent : std::string());
  if (!who) return {std::nullopt, said("Esse dependente não tem rendimentos!")};
  // Zero is the "not set" value; recharge then falls back to the due date's month.
  int interestSince = 0;  // the month after which the Selic runs: the due month unless set

  switch (q.kind) {
    case DarfKind::Quota: {
      // This bound keeps the index q.number - 1 into quotaDueDates between 0 and 7, the same limit
      // darfNumbers uses.
      if (q.number < 1 || q.number > calc.QTD_QUOTA || q.number > 8) return {std::nullopt, said("Essa quota não existe !!")};
      d.IMPO_REAL = calc.i13(37);
      d.DF_CODIG = "0211";
      d.DF_PERIODO = yearEnd;
      d.DF_VCTO = s.quotaDueDates[q.number - 1];
      interestSince = tax::yearMonth(deadline);  // the quotas' Selic runs from the deadline
      d.DF_OUTR[1] = "Imposto devido... R$" + money(d.IMPO_REAL);
      // The below-minimum warning still produces the DARF; it only adds the two text lines.
      if (d.IMPO_REAL < e.darfMinimum) {
        d.DF_OUTR[2] = "VALOR INFERIOR R$ 10,00 - NAO PAGAR";
        d.DF_OUTR[3] = "SOME C/OUTROS DARFS DO MESMO CODIGO";
      }
      d.DF_OUTR[4] = "Pagto. da quota " + std::to_string(q.number) + " de " + std::to_string(calc.QTD_QUOTA) +
                     " do IRPF/20" + s.CANOATUAL;
      break;
    }
    case DarfKind::CarneLeao: {
      if (q.number < 1 || q.number > 12) return {std::nullopt, said("Mês inválido")};
      // A missing grid gives zero due and paid, which is refused at the zero check below, so g is
      // non-null wherever its columns are read in the text lines.
      const tax::LeaoGrid* g = q.dependent.empty() || q.dependent == data.cpf ? calc.leao.titular()
                                                                              : calc.leao.person(q.dependent);
      const int m = q.number;
      const Decimal due = g ? g->at(m, tax::kDue) : Decimal(), paid = g ? g->at(m, tax::kPaid) : Decimal();
      // Overpayment is clamped to zero. Due 300 and paid 350 give a principal of 0, and the
      // refusal says the month is already paid because paid is above zero.
      d.IMPO_REAL = max(due - paid, Decimal());
      if (d.IMPO_REAL.isZero())
        return {std::nullopt, said(paid > Decimal() ? "O Carnê Leão desse mês já está lançado como pago."
                                                    : "Não há carnê Leão a pagar nesse mês.")};
      d.DF_CODIG = "0190";
      d.DF_PERIODO = tax::ULT_DIA(m, e.baseYear, 1);
      d.DF_VCTO = tax::ULT_DIA(m, e.baseYear, 2);
      if (paid.isZero()) {
        // Income and income from abroad are added into one line.
        d.DF_OUTR[0] = "Rendimentos... R$ " + money(g->at(m, tax::kIncome) + g->at(m, tax::kAbroad));
        d.DF_OUTR[1] = "Livro Caixa... R$ " + money(g->at(m, tax::kCashBook));
        d.DF_OUTR[2] = "Deducoes...... R$ " + money(g->at(m, tax::kDeductions));
        d.DF_OUTR[3] = "Imposto....... R$ " + money(due);
        // The full name is trimmed here, while the difference line below keeps 7 padded letters so
        // the text fits in 35 characters.
        d.DF_OUTR[4] = "Carne Leao do mes de " + trimRight(month(m, 9)) + "/20" + baseYear2;
      } else {
        d.DF_OUTR[1] = "Valor Devido.. R$ " + money(due);
        d.DF_OUTR[2] = "V. Recolhido.. R$ " + money(paid);
        d.DF_OUTR[3] = "Diferenca..... R$ " + money(d.IMPO_REAL);
        d.DF_OUTR[4] = "Diferenca no C.Leao de " + month(m, 7) + "/20" + baseYear2;
      }
      break;
    }
    case DarfKind::CapitalGain: {
      auto records = gainRecords(data, q.gain);
      // No record means no gain with that number, so the first record is non-null below.
      if (records.empty()) return {std::nullopt, said("Não existe ganho com esse número")};
      const Record& first = *records.front();
      const std::string seller = first.str("CPFALIEN");
      // A gain registered under another CPF puts the DARF in that person's name, and that CPF must
      // be the holder's or a table-3 dependant's.
      if (!seller.empty() && seller != data.cpf) {
        who = person(data, seller);
        if (!who) return {std::nullopt, said("Ganho registrado com CPF não encontrado!")};
      }
      const Date sale = first.date("DATA_ALI");
      int m = q.number;
      // Example: an instalment sale with tax due in months 3 and 4, where month 3 is fully paid,
      // chooses month 4. Without any instalment due, the sale month stays, or 0 when there is no
      // sale date, which is refused just below.
      if (m == 0) {  // the month of the gain: the first instalment with tax still due, or the sale's
        m = sale.empty() ? 0 : sale.month();
        if (first.str("VEN_PRAZO") == "S")
          for (int k = 1; k <= 12; ++k)
            if (gainMonth(records, k).due > gainMonth(records, k).paid) { m = k; break; }
      }
      if (m < 1 || m > 12) return {std::nullopt, said("Não há DARF a pagar nesse ganho")};
      d.number = m;
      const GainMonth g = gainMonth(records, m);
      d.IMPO_REAL = max(g.due - g.paid, Decimal());
      if (d.IMPO_REAL.isZero())
        return {std::nullopt, said(!q.several ? (g.paid > Decimal() ? "O Imposto desse Ganho de Capital já está lançado como pago."
                                                                     : "Não há Ganho de Capital a pagar nesse mês.")
                                              : "No mês inicial precisa ter imposto a pagar!")};
      d.gainType = int(first.num("TIPO_BEM").toInt());
      // Only gain type 2 can be abroad, and that choice selects the code 8523 instead of 4600.
      d.movableAbroad = d.gainType == 2 && first.str("BEMBRASIL") != "S";
      // The sale year sets the due date and the year in the texts; without a sale date the base
      // year is used.
      d.saleYear = sale.empty() ? e.baseYear : sale.year();
      d.DF_CODIG = d.movableAbroad ? "8523" : "4600";
      d.DF_PERIODO = sale.empty() ? yearEnd : sale;
      const Record* imp01 = data.single(1);
      const bool finalReturn = imp01 && imp01->str("DecFinal") == "S";
      // A final return is due on the filing deadline; otherwise ULT_DIA gives the date for month m
      // of the sale year with the third argument 2.
      d.DF_VCTO = finalReturn ? deadline : tax::ULT_DIA(m, d.saleYear, 2);
      // The text shows the sale year only when it is later than the base year.
      const std::string year2 = d.saleYear > e.baseYear ? two(d.saleYear % 100) : baseYear2;
      d.DF_OUTR[0] = d.gainType == 1   ? "Ganho em Imovel"
                     : d.gainType == 2 ? (d.movableAbroad ? "Ganho em Movel no Exterior" : "Ganho em Movel no Brasil")
                     : d.gainType == 3 ? "Ganho em Participacao Societaria"
                                       : "";
      gainLines(d, g.base, g.due, g.paid, "GCAP nro " + two(q.gain) + " em " + month(m, 9) + "/20" + year2,
                "Pago menor G. Capital " + month(m, 8) + "/20" + year2);
      break;
    }
    case DarfKind::VariableIncome:
    case DarfKind::InvestmentFund: {
      if (q.number < 1 || q.number > 12) return {std::nullopt, said("Mês inválido")};
      bool any = false;
      // `any` tells "no variable-income rows at all" apart from "nothing to pay in this month".
      const GainMonth g = variableMonth(data, q.kind, q.number, &any);
      if (!any) return {std::nullopt, said("Esse contribuinte não tem Ganho em Renda Variável")};
      d.IMPO_REAL = max(g.due - g.paid, Decimal());
      if (d.IMPO_REAL.isZero())
        return {std::nullopt, said(g.paid > Decimal() ? "O Ganho em Renda Variável desse mês já está lançado como pago."
                                                      : "Não há Ganho em Renda Variável a pagar nesse mês.")};
      const bool funds = q.kind == DarfKind::InvestmentFund;
      // Both kinds share the code and dates; only the texts tell them apart.
      d.DF_CODIG = "6015";
      d.DF_PERIODO = tax::ULT_DIA(q.number, e.baseYear, 1);
      d.DF_VCTO = tax::ULT_DIA(q.number, e.baseYear, 2);
      gainLines(d, g.base, g.due, g.paid,
                std::string(funds ? "Ganho em Fundo Inves." : "Ganho em R. variavel ") + month(q.number, 9) + "/20" + baseYear2,
                std::string(funds ? "Pago menor Fundo Inves" : "Pago menor R.Variavel ") + month(q.number, 8) + "/20" +
                    baseYear2);
      break;
    }
    case DarfKind::LateFiling: {
      d.DF_CODIG = "5320";
      d.DF_PERIODO = yearEnd;
      // The filing fine falls due on the first quota's due date and counts the months late from
      // it.
      d.DF_VCTO = s.quotaDueDates[0];
      const int months = monthsBetween(d.DF_VCTO, q.payment);
      const Decimal base = calc.i13(23);
      // The fine itself is the principal, which is why recharge adds no further charges to this
      // kind.
      d.IMPO_REAL = lateFilingFine(e, base, months);
      if (d.IMPO_REAL.isZero()) return {std::nullopt, said("Não há multa por atraso na entrega nessa data.")};
      // The maximum, the minimum and the uncapped monthly amount are all printed, so the reader
      // can see which bound decided the fine.
      d.DF_OUTR[0] = "Multa maxima atraso " + money((base * e.lateFilingCap / Decimal(100)).round(2));
      d.DF_OUTR[1] = "Multa minima atraso          " + screen::TRANSFORM(Value(e.lateFilingMinimum), "@E 999.99");
      // "mes" plus two blanks has the same width as "meses", so the line's layout stays the same,
      // e.g. "01 mes  de atraso= ".
      d.DF_OUTR[2] = two(months) + " mes" + (months == 1 ? "  " : "es") + " de atraso= " +
                     money((base * e.lateFilingMonthlyRate * Decimal(months) / Decimal(100)).round(2));
      d.DF_OUTR[3] = "Valor da multa......" + money(d.IMPO_REAL);
      d.DF_OUTR[4] = "Multa pelo atraso na entrega       ";
      break;
    }
    case DarfKind::ChildrenFund:
    case DarfKind::ElderlyFund: {
      const bool children = q.kind == DarfKind::ChildrenFund;
      const std::string fund = children ? "ECA" : "Idoso";
      // Donation DARFs are refused for any payment after the filing deadline, with a four-line
      // explanation.
      if (q.payment > deadline)
        return {std::nullopt,
                {"O pagamento do Darf de doação para o " + fund + " só é permitido",
                 "até " + deadline.shown() + ". Caso tenha entregue a declaração com",
                 "essa doação e não tenha pago o Darf no prazo deve-se ", "retificar a declaração retirando-a. "}};
      auto given = donations(data, q.kind);
      if (given.empty()) return {std::nullopt, said("Não existe doação para o " + fund + " nesse CPF!")};
      // Numbers below 1 pick the first donation; numbers past the end are refused.
      const int n = q.number < 1 ? 1 : q.number;
      if (n > int(given.size())) return {std::nullopt, said("Não existe doação para o " + fund + " nesse CPF!")};
      const Record& r = *given[n - 1];
      d.number = n;
      // The amount still to pay is I6_4 minus I6_5, clamped at zero, and a zero result is refused
      // like a missing donation.
      d.IMPO_REAL = max(r.num("I6_4") - r.num("I6_5"), Decimal());
      if (d.IMPO_REAL.isZero()) return {std::nullopt, said("Não existe doação para o " + fund + " nesse CPF!")};
      d.DF_CODIG = children ? "3351" : "9090";
      d.DF_PERIODO = yearEnd;
      d.DF_VCTO = deadline;
      d.DF_OUTR[0] = children ? "Doacao Fundo Direito da Crianca" : "Doacao Fundos Conselho do Idoso";
      // The beneficiary text is folded to ASCII before the searches. Only the exact spellings
      // "Nacional"/"NACIONAL" and "Estadual"/"ESTADUAL" are matched; anything else is treated as
      // municipal.
      const std::string beneficiary = foldToAscii(r.str("I6_1"));
      if (beneficiary.find("Nacional") != std::string::npos || beneficiary.find("NACIONAL") != std::string::npos) {
        d.DF_OUTR[1] = "Fundo Nacional";
      } else if (beneficiary.find("Estadual") != std::string::npos || beneficiary.find("ESTADUAL") != std::string::npos) {
        // The two characters at offset 11 are appended, or nothing when the text is 11 characters
        // or shorter.
        d.DF_OUTR[1] = "Fundo Estadual - " + (beneficiary.size() > 11 ? beneficiary.substr(11, 2) : std::string());
      } else {
        d.DF_OUTR[1] = "Fundo Municipal";
        // The city starts 3 characters in for the children's fund and 6 for the elderly fund. Any
        // text after " - " and the two characters that follow it is cut, so "Town - AB extra"
        // keeps "Town - AB".
        const size_t from = children ? 3 : 6;
        std::string city = beneficiary.size() > from ? beneficiary.substr(from) : std::string();
        const size_t dash = city.find(" - ");
        d.DF_OUTR[2] = trimBlanks(dash == std::string::npos ? city : city.substr(0, dash + 5));
      }
      d.DF_OUTR[4] = "Declaracao Ajuste Anual";
      const std::string cnpj = entry::TIRA_PONTO(r.str("I6_2"));
      // The reference is set only when the CNPJ has exactly 14 digits after TIRA_PONTO; otherwise
      // it stays empty.
      if (cnpj.size() == 14) d.DF_REFER = cnpj + entry::DVFUNDO(cnpj);
      break;
    }
    case DarfKind::Typed: break;  // made by typedDarf
    case DarfKind::ForeignCash: {
      // Each record is clamped on its own, so one overpaid gain does not reduce another: due 100
      // with nothing paid, plus due 50 with 80 paid, gives 100, not 70.
      for (const auto& r : data.records(7))
        if (r.num("RVAR_NRO").isZero() && r.num("TIPO_BEM") == Decimal(5))
          d.IMPO_REAL += max(r.num("VAL_IMPOSV") - r.num("IMPPAGO"), Decimal());
      if (d.IMPO_REAL.isZero()) return {std::nullopt, said("Não há DARF a pagar nesse ganho")};
      d.DF_CODIG = "8960";
      d.DF_PERIODO = yearEnd;
      d.DF_VCTO = deadline;
      d.DF_OUTR[0] = "Ganho capital moeda especie";
      d.DF_OUTR[4] = "Declaracao Ajuste Anual";
      break;
    }
  }

  d.cpf = who->cpf;
  d.name = who->name.substr(0, 35);
  d.phone = who->phone;
  // Every text line, including those left empty, is padded or cut to exactly 35 characters.
  for (auto& l : d.DF_OUTR) l = line35(l);
  d.interestSince = interestSince;
  // The real request goes to settle here, so a due date typed in q still replaces the computed
  // one.
  settle(d, q, s);
  DarfOutcome out;
  out.darf = d;
  return out;
}

void recharge(Darf& d, const tax::Edition& e, const tax::SelicTable& selic) {
  // Charges are reset first, so late-filing DARFs end up with zero fine and interest.
  d.charges = {};
  if (d.kind != DarfKind::LateFiling) {
    // The Selic runs from interestSince when it is set; otherwise it runs from the due date's
    // month.
    d.charges = tax::lateCharges(e, d.IMPO_REAL, d.DF_VCTO, d.DF_PGTO,
                                 d.interestSince ? d.interestSince : tax::yearMonth(d.DF_VCTO), selic);
    // A first business day typed over the computed one counts the days late from it.
    if (d.DF_PGTO > d.DF_VCTO && !d.DDATAUTIL.empty() && d.DDATAUTIL != tax::PROX_DIA(d.DF_VCTO)) {
      // Days are counted from the typed first business day inclusive: if that day is the 10th and
      // the payment is on the 12th, 3 days give the percentage. A payment before it gives 0.
      d.charges.days = std::max(0L, long(d.DF_PGTO - d.DDATAUTIL) + 1);
      d.charges.finePercent = tax::lateFinePercent(e, d.charges.days);
      // This fine is truncated to two places, not rounded.
      d.charges.fine = (d.IMPO_REAL * d.charges.finePercent / Decimal(100)).truncate(2);
    }
  }
  // The total is rebuilt on every call, so it matches the current principal and charges.
  d.VAL_TOTAL = d.IMPO_REAL + d.charges.fine + d.charges.interest;
}

// Unlike settle, any typed first business day is dropped in favour of PROX_DIA of the new due
// date.
void changeDueDate(Darf& d, Date due, const tax::Edition& e, const tax::SelicTable& selic) {
  d.DF_VCTO = due;
  d.DDATAUTIL = tax::PROX_DIA(due);
  // Quotas keep the month set in makeDarf, so their Selic still runs from the filing deadline.
  if (d.kind != DarfKind::Quota) d.interestSince = tax::yearMonth(due);
  recharge(d, e, selic);
}

namespace {

// Sunday and Saturday move to the Monday, told in the system's words.
std::optional<DateCheck> weekend(Date typed) {
  // Weekday 0 is Sunday and 6 is Saturday, as the message shows; other days return nullopt, and
  // weekend days return a refusal carrying the Monday.
  if (typed.weekday() != 0 && typed.weekday() != 6) return std::nullopt;
  DateCheck c;
  c.accepted = false;
  c.date = tax::weekendToMonday(typed);
  c.message = {std::string("O dia lançado para pagamento é um ") + (typed.weekday() == 0 ? "Domingo" : "Sabado"),
               "será alterado para próximo dia útil!"};
  return c;
}

}  // namespace

DateCheck checkDueDate(Date typed) {
  // A refused check still carries a date: the typed one here, or the Monday for a weekend.
  if (typed.empty()) return {false, typed, {"Data inválida"}};
  if (auto w = weekend(typed)) return *w;
  return {true, typed, {}};
}

DateCheck checkPaymentDate(const Darf& d, Date typed) {
  if (typed.empty()) return {false, typed, {"Data inválida"}};
  if (auto w = weekend(typed)) return *w;
  // A payment after the due date but before its first business day is refused. It must be called
  // after DDATAUTIL has been set by settle or changeDueDate.
  if (typed > d.DF_VCTO && typed < d.DDATAUTIL)
    return {false, typed, {"O dia p/ pagamento deve ser maior ou igual a " + d.DDATAUTIL.shown()}};
  return {true, typed, {}};
}

// Every rule is checked, so all faults are reported together; the numbers in brackets refer to the
// form's boxes.
std::vector<std::string> typedDarfFaults(const TypedDarf& t, std::string* cpfCnpj) {
  std::vector<std::string> faults;
  // The text must have exactly n characters and all of them ASCII digits: "0190" passes, "190" and
  // "01a0" fail.
  auto digits = [](const std::string& text, size_t n) {
    return text.size() == n && text.find_first_not_of("0123456789") == std::string::npos;
  };
  if (t.DF_PERIODO.empty()) faults.push_back("Informe o período de apuração (02).");
  const entry::DocCheck doc = entry::CPFCGC(trimBlanks(t.CPF_CNPJ), true);
  if (!doc.ok) {
    // The generic line is added only when the validator gave no message of its own.
    if (doc.message.empty()) faults.push_back("CPF/CNPJ inválido (03): " + t.CPF_CNPJ);
    for (const auto& l : doc.message) faults.push_back(l);
  } else if (cpfCnpj) {
    *cpfCnpj = doc.value;
  }
  if (!digits(t.DF_CODIG, 4)) faults.push_back("O código da receita (04) deve ter 4 dígitos.");
  if (!t.DF_REFER.empty() && !digits(t.DF_REFER, 16))
    faults.push_back("O número de referência (05) deve ter 16 dígitos ou ficar em branco.");
  if (t.DF_VCTO.empty()) faults.push_back("Informe a data de vencimento (06).");
  if (t.IMPO_REAL <= Decimal()) faults.push_back("Informe o valor do principal (07).");
  return faults;
}

// Grids with an empty cpfDepen belong to the holder. Having both kinds asks the user, having only
// dependant grids picks the dependant, and having no grids at all picks the holder.
DarfOwner darfOwner(const tax::CalcResult& calc) {
  bool holder = false, dependant = false;
  for (const auto& g : calc.leao.grids) (g.cpfDepen.empty() ? holder : dependant) = true;
  if (holder && dependant) return DarfOwner::Ask;
  return dependant ? DarfOwner::Dependant : DarfOwner::Holder;
}

// Three checks run in order: a valid CPF, a registered dependant, and a Carnê-Leão grid for that
// dependant; the first that fails returns its message.
std::vector<std::string> dependantFaults(const ReturnData& data, const tax::CalcResult& calc, const std::string& cpf) {
  const std::string digits = entry::TIRA_PONTO(cpf);
  const entry::DocCheck check = entry::VAL_CPF(digits, true);
  if (!check.ok) return check.message.empty() ? std::vector<std::string>{"CPF inválido"} : check.message;
  bool known = false;
  // Both sides go through TIRA_PONTO, so a CPF stored with punctuation still matches.
  for (const auto& d : data.records(3)) known = known || entry::TIRA_PONTO(d.str("CPFDEPEN")) == digits;
  if (!known) return {"CPF não cadastrado como dependente"};
  for (const auto& g : calc.leao.grids)
    if (!g.cpfDepen.empty() && entry::TIRA_PONTO(g.cpfDepen) == digits) return {};
  return {"Esse dependente não tem rendimentos!"};
}

// All eight quota dates are required. The dollar rate must be in [0, 1000) with at most four
// decimals, so 5.12345 fails.
std::vector<std::string> dueDateFaults(const std::array<Date, 8>& due, Decimal dollar) {
  std::vector<std::string> faults;
  for (size_t i = 0; i < due.size(); ++i)
    if (due[i].empty()) faults.push_back("Informe a data de vencimento da " + std::to_string(i + 1) + "a quota.");
  if (dollar < Decimal() || dollar >= Decimal(1000) || dollar.round(4) != dollar)
    faults.push_back("Valor US$ inválido: até 999,9999.");
  return faults;
}

std::string jobName(const Darf& d, const std::string& CANOATUAL, int lastNumber) {
  std::string kind;
  switch (d.kind) {
    case DarfKind::Quota:
      // Example: number 2 with lastNumber 5 gives "Quotas 2 ate 5"; a lastNumber of 2 or less
      // gives "Quota 2".
      kind = lastNumber > d.number ? "Quotas " + std::to_string(d.number) + " ate " + std::to_string(lastNumber)
                                   : "Quota " + std::to_string(d.number);
      break;
    case DarfKind::CarneLeao: kind = "CLeao"; break;
    case DarfKind::CapitalGain: kind = "GCap"; break;
    case DarfKind::VariableIncome: kind = "RVar"; break;
    case DarfKind::InvestmentFund: kind = "FInves"; break;
    case DarfKind::LateFiling: kind = "Multa"; break;
    case DarfKind::ChildrenFund: kind = "ECA"; break;
    case DarfKind::ForeignCash: kind = "Moeda"; break;
    case DarfKind::ElderlyFund: kind = "Idoso"; break;
    case DarfKind::Typed: kind = reports::safeFileNamePart(d.DF_CODIG); break;
  }
  std::string period;
  if (d.kind == DarfKind::Quota) {
    period = " do IRPF20" + CANOATUAL;
  } else if (takesMonth(d.kind) && lastNumber > d.number) {
    period = " do mes " + two(d.number) + " ate " + two(lastNumber);
  } else {
    period = " - " + two(d.DF_PERIODO.month()) + "-" + std::to_string(d.DF_PERIODO.year());
  }
  // First and last word of the name, each reduced to letters, digits and blanks.
  const std::string name = trimBlanks(reports::safeFileNamePart(d.name));
  const size_t firstEnd = name.find(' ');
  // With no blank, substr to npos keeps the whole name and no last word is added; "A B C" becomes
  // "A C".
  std::string words = name.substr(0, firstEnd);
  if (firstEnd != std::string::npos) words += " " + name.substr(name.rfind(' ') + 1);
  return "Darf " + kind + period + (words.empty() ? "" : " - " + words);
}

SiteHandOver siteValues(const Darf& d, const ReturnData& data) {
  SiteHandOver h;
  // Fund donations return only the refusal and no values.
  if (d.kind == DarfKind::ChildrenFund || d.kind == DarfKind::ElderlyFund) {
    h.refusal = "O código para doação para o ECA ou IDOSO somente no IRPF";
    return h;
  }
  // toString(2) ends in a separator and two digits, and the separator is overwritten: "1234.50"
  // becomes "1234,50".
  auto plain = [](Decimal v) {  // two decimals, a decimal comma, no thousands separator
    std::string t = v.toString(2);
    t[t.size() - 3] = ',';
    return t;
  };
  const Record* reg = data.single(9);
  const Record* imp01 = data.single(1);
  const bool finalReturn = imp01 && imp01->str("DecFinal") == "S";
  const bool departure = imp01 && imp01->str("DecSaida") == "S";
  SiteValues v;
  // Typed DARFs keep the validated text, which may be a CNPJ; the others are masked as a CPF.
  v.cpf = d.kind == DarfKind::Typed ? d.cpf : exchange::cpfMask(d.cpf);
  v.birthDate = reg && d.cpf == data.cpf ? reg->date("NASCIMENTO").shown() : std::string();
  // A dependant's birth date comes from table 3; if several rows share the CPF, the last one wins.
  if (!reg || d.cpf != data.cpf) {
    for (const auto& dep : data.records(3))
      if (dep.str("CPFDEPEN") == d.cpf) v.birthDate = dep.date("DATADEPEN").shown();
  }
  v.observation = trimRight(d.DF_OUTR[4]);
  v.code = d.DF_CODIG;
  // A final return takes precedence over a departure return; any other return gets " - 01".
  if (d.DF_CODIG == "0211") v.code += finalReturn ? " - 02" : departure ? " - 03" : " - 01";
  if (d.DF_CODIG == "4600")
    v.code += finalReturn ? " - 05" : d.gainType == 1 ? " - 02" : d.gainType == 2 ? " - 03" : " - 04";
  if (d.DF_CODIG == "8523") v.code += " - 01";
  v.dueDate = d.DF_VCTO.shown();
  v.principal = plain(d.IMPO_REAL);
  v.fine = plain(d.charges.fine);
  v.interest = plain(d.charges.interest);
  v.total = plain(d.VAL_TOTAL);
  v.period = two(d.DF_PERIODO.month()) + "/" + std::to_string(d.DF_PERIODO.year());
  v.reference = d.DF_REFER;
  v.consolidation = d.DF_PGTO.shown();
  if (d.kind == DarfKind::CapitalGain) {
    // DF_PERIODO holds the sale date, or the year's end when the gain has no sale date.
    v.saleDate = d.DF_PERIODO.shown();
    v.gainFlag = d.gainType == 1 ? "00" : "01";
  }
  h.values = v;
  return h;
}

std::string siteText(const SiteValues& v) {
  // The fields are written in this fixed order as "Name: value" lines, empty values included.
  const std::pair<const char*, const std::string*> fields[] = {
      {"CPF", &v.cpf},           {"Nascimento", &v.birthDate},   {"Observacao", &v.observation},
      {"Codigo", &v.code},       {"Vencimento", &v.dueDate},     {"Principal", &v.principal},
      {"Multa", &v.fine},        {"Juros", &v.interest},         {"Total", &v.total},
      {"Periodo", &v.period},    {"Referencia", &v.reference},   {"Consolidacao", &v.consolidation},
      {"Quota", &v.quota},       {"Alienacao", &v.saleDate},     {"Ganho", &v.gainFlag}};
  std::string out;
  for (const auto& [name, value] : fields) out += std::string(name) + ": " + *value + "\n";
  return out;
}

}  // namespace tx::payments
