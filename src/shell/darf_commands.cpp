// The DARF forms of the print selection (report type 5): the DARF menu, the questions of each
// kind, the DARF window with its editable boxes, the contributors' DARFs into the job's print file;
// "Altera data Darf" stores the quotas' due dates.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "tx/entry/document_numbers.h"
#include "tx/entry/return_tables.h"
#include "tx/exchange/value_forms.h"
#include "tx/payments/darf_form.h"
#include "tx/reports/print_files.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/frames.h"
#include "tx/screen/get.h"
#include "tx/screen/picture.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/shell/batch_darf.h"
#include "tx/shell/edition.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

// The kinds of the DARF menu, in its order: "DARF CALCULADO", then "DARF A FAZER" (a DARF typed
// whole) and, for one contributor, "Altera data Darf".
constexpr int kChangeDates = 10;
std::vector<std::pair<int, std::string>> kindMenu(bool individual) {
  std::vector<std::pair<int, std::string>> m = {
      {1, "0211 - Imposto de renda"},    {2, "0190 - Carnê Leão"},         {3, "4600 - Ganhos de Capital "},
      {4, "6015 - Renda Variável  "},    {5, "6015 - Fundo Investimento  "}, {6, "5320 - Multas"},
      {7, "3351 - Doação ao ECA "},      {11, "9090 - Doação ao Idoso "},  {8, "8960 - Moedas em Espécie "},
      {9, "Darf Qualquer"}};
  if (individual) m.push_back({kChangeDates, "Altera data Darf"});
  m.push_back({0, "Sair"});
  return m;
}

// The kind chosen in the list; 0 for "Sair" or Esc.
int chooseKind(bool individual) {
  const auto menu = kindMenu(individual);
  std::vector<std::string> texts;
  for (const auto& k : menu) texts.push_back(k.second);
  const int i = screen::chooseInList("   Impressão de Darfes", texts, 4, 22, 34);
  return i < 0 ? 0 : menu[size_t(i)].first;
}

// A one-field prompt; nullopt on Esc.
std::optional<std::string> ask(const std::string& prompt, const std::string& start, const std::string& picture,
                               int width) {
  Value v = start;
  screen::MensArgs a;
  a.var = &v;
  a.width = width;
  a.picture = picture;
  a.column = "C";
  a.title = "Darfes";
  screen::MENS(4, prompt, a);
  if (screen::vars().ULTTECLA == screen::key::Esc) return std::nullopt;
  return trimBlanks(std::get<std::string>(v));
}

// A number from `low` to `high` asked until it is one; nullopt on Esc.
std::optional<int> askNumber(const std::string& prompt, int low, int high) {
  const bool twoDigits = high > 9;
  for (;;) {
    auto typed = ask(prompt, "", twoDigits ? "99" : "9", twoDigits ? 2 : 1);
    if (!typed) return std::nullopt;
    const int n = typed->empty() ? 0 : std::atoi(typed->c_str());
    if (n >= low && n <= high) return n;
    screen::AVISOSN("Informe de " + std::to_string(low) + " a " + std::to_string(high), 8);
  }
}

// "Altera data Darf": the quotas' due dates and the dollar rate, stored in DEFINE.
void changeDueDates() {
  DarfDueDates dates = readDarfDueDates();
  std::vector<Value> vars;
  vars.push_back(Value(dates.dollar));
  for (const Date& d : dates.due) vars.push_back(Value(d));
  const int w = screen::showFrame("quotas");
  const screen::FrameDef* f = screen::findFrame("quotas");
  screen::display().surface().write(f->top - 1, f->left, " Data vencimento do DARF ", uint8_t(screen::colors().COR_TEL2));
  std::vector<screen::Get> gets(vars.size());
  gets[0].row = f->top + 1;
  gets[0].col = f->left + 1;
  gets[0].var = &vars[0];
  gets[0].picture = "@E 999.9999";
  for (size_t i = 1; i < gets.size(); ++i) {
    gets[i].row = f->top + 1 + int(i);
    gets[i].col = f->left + 11;
    gets[i].var = &vars[i];
  }
  for (;;) {
    if (screen::READ(gets) == screen::ReadExit::Escaped) break;
    DarfDueDates typed;
    typed.dollar = std::get<Decimal>(vars[0]);
    for (size_t i = 0; i < typed.due.size(); ++i) typed.due[i] = std::get<Date>(vars[i + 1]);
    if (auto faults = payments::dueDateFaults(typed.due, typed.dollar); !faults.empty()) {
      screen::AVISOSN(faults, 8);
      continue;
    }
    if (std::string why = saveDarfDueDates(typed); !why.empty()) {
      screen::AVISOSN(why, 8);
      continue;
    }
    ProgramState& s = programState();
    for (size_t i = 0; i < typed.due.size(); ++i) s.ADATVENC[i] = typed.due[i];
    s.NVALDOLAR = typed.dollar;
    s.CVALDOLAR = typed.dollar.toString(4);
    break;
  }
  screen::FECHAJAN(w);
}

// One contributor's return and its computation with the payment date of the job.
struct Contributor {
  ReturnData data;
  tax::CalcResult calc;
  tax::CalcParams params;
  payments::DarfSource source;
};
std::optional<Contributor> contributor(entry::ReturnReader& reader, const std::string& cpf, Date payment) {
  Contributor c;
  c.data = reader.read(cpf);
  if (!c.data.single(9)) return std::nullopt;
  c.params = programCalcParams();
  c.params.paymentDate = payment;
  c.calc = tax::calculate(c.data, c.params);
  return c;
}
// The DARF source of a contributor: the quotas' dates changed in this run count over DEFINE's.
payments::DarfSource sourceOf(const Contributor& c) {
  payments::DarfSource s = darfSource(c.calc.data, c.calc, c.params);
  for (size_t i = 0; i < s.quotaDueDates.size(); ++i)
    if (!programState().ADATVENC[i].empty()) s.quotaDueDates[i] = programState().ADATVENC[i];
  return s;
}

// "@EZ 9,999,999,999.99" right-aligned in the right column of the form.
std::string amount(Decimal v) {
  std::string t = screen::TRANSFORM(Value(v.round(2)), "@E 9,999,999,999.99");
  return t.size() >= 17 ? t : std::string(17 - t.size(), ' ') + t;
}
std::string percent(Decimal v) {
  return v.isZero() ? std::string(6, ' ') : screen::TRANSFORM(Value(v), "@EZ 99.99") + "%";
}

// The DARF window ("Darfes"): the form's boxes, the dates and, for a typed DARF, every box open
// to editing; fine and interest follow each date. Gives the DARF confirmed with "Sim", nullopt
// when cancelled.
class DarfWindow {
 public:
  DarfWindow(payments::Darf d, const payments::DarfSource& source, int first, int last, bool several)
      : d_(std::move(d)), source_(source), first_(first), last_(last), several_(several) {}

  std::optional<payments::Darf> run() {
    f_ = screen::findFrame("darf");
    if (!f_) return std::nullopt;
    const int w = screen::showFrame("darf");
    if (d_.kind == payments::DarfKind::CapitalGain) write(0, 2, " D A R F   Qual ganho ");
    else write(0, 2, " Darfes ");
    loadBoxes();
    std::vector<screen::Get> gets = fields();
    std::optional<payments::Darf> out;
    for (;;) {
      paint();
      if (screen::READ(gets) == screen::ReadExit::Escaped) break;
      if (typed()) {
        if (!rebuild()) continue;
      }
      const std::string answer = screen::AVISOSN("Confirma a alteração ?", 3, {"Sim", "Não", "Cancela"});
      if (answer == "N") continue;
      if (answer == "S") out = d_;
      break;
    }
    screen::FECHAJAN(w);
    return out;
  }

 private:
  bool typed() const { return d_.kind == payments::DarfKind::Typed; }
  int row(int frameRow) const { return f_->top + frameRow; }
  void write(int frameRow, int col, const std::string& text) {
    screen::display().surface().write(row(frameRow), f_->left + col, text, uint8_t(screen::colors().COR_TEL1));
  }

  void loadBoxes() {
    period_ = Value(d_.DF_PERIODO);
    doc_ = Value(d_.cpf);
    code_ = Value(d_.DF_CODIG);
    reference_ = Value(d_.DF_REFER);
    principal_ = Value(d_.IMPO_REAL);
    name_ = Value(d_.name);
    phone_ = Value(d_.phone);
    for (size_t i = 0; i < lines_.size(); ++i) lines_[i] = Value(trimRight(d_.DF_OUTR[i]));
    pay_ = Value(d_.DF_PGTO);
    due_ = Value(d_.DF_VCTO);
    firstDay_ = Value(d_.DDATAUTIL);
  }

  // Kind 9: the DARF again from its boxes; false (told) while a box is unsound.
  bool rebuild(bool tell = true) {
    payments::DarfRequest q;
    q.kind = payments::DarfKind::Typed;
    q.payment = d_.DF_PGTO;
    q.typed.DF_PERIODO = std::get<Date>(period_);
    q.typed.CPF_CNPJ = std::get<std::string>(doc_);
    q.typed.DF_CODIG = trimBlanks(std::get<std::string>(code_));
    q.typed.DF_REFER = trimBlanks(std::get<std::string>(reference_));
    q.typed.IMPO_REAL = std::get<Decimal>(principal_);
    q.typed.NOMQUAL = trimBlanks(std::get<std::string>(name_));
    q.typed.TELEFO = trimBlanks(std::get<std::string>(phone_));
    q.typed.DF_VCTO = std::get<Date>(due_);
    for (size_t i = 0; i < lines_.size(); ++i) q.typed.DF_OUTR[i] = std::get<std::string>(lines_[i]);
    payments::DarfOutcome o = payments::makeDarf(source_, q);
    if (!o.darf) {
      if (tell) screen::AVISOSN(o.message, 8);
      return false;
    }
    d_ = *o.darf;
    firstDay_ = Value(d_.DDATAUTIL);
    return true;
  }

  // Weekend dates move to the Monday and the box is edited again.
  static bool tell(const payments::DateCheck& c, Value& v) {
    if (c.accepted) return true;
    screen::AVISOSN(c.message, c.message.size() > 1 ? 0 : 8);
    v = Value(c.date);
    return false;
  }

  std::vector<screen::Get> fields() {
    std::vector<screen::Get> g;
    auto add = [&](int frameRow, int col, Value* v, std::string picture, int width = 0) -> screen::Get& {
      screen::Get x;
      x.row = row(frameRow);
      x.col = f_->left + col;
      x.var = v;
      x.picture = std::move(picture);
      x.width = width;
      g.push_back(x);
      return g.back();
    };
    auto refresh = [this](Value&) {
      if (typed()) rebuild(false);
      paint();
      return true;
    };
    if (typed()) {
      add(1, 64, &period_, "").valid = refresh;
      add(3, 60, &doc_, "@S18", 18).valid = [this](Value& v) {
        const entry::DocCheck c = entry::CPFCGC(trimBlanks(std::get<std::string>(v)), true);
        if (!c.ok) {
          screen::AVISOSN(c.message.empty() ? std::vector<std::string>{"CPF/CNPJ inválido"} : c.message, 8);
          return false;
        }
        v = Value(trimBlanks(c.value));
        rebuild(false);
        paint();
        return true;
      };
      add(5, 64, &code_, "@R 9999", 4).valid = refresh;
      add(7, 61, &reference_, "@R 9999999999999999", 16).valid = refresh;
    }
    add(3, 26, &pay_, "").valid = [this](Value& v) {
      if (!tell(payments::checkPaymentDate(d_, std::get<Date>(v)), v)) return false;
      d_.DF_PGTO = std::get<Date>(v);
      if (typed()) rebuild(false);
      payments::recharge(d_, *source_.edition, source_.selic);
      paint();
      return true;
    };
    add(9, 64, &due_, "").valid = [this](Value& v) {
      if (!tell(payments::checkDueDate(std::get<Date>(v)), v)) return false;
      const Date due = std::get<Date>(v);
      // A quota's date changed here holds for the rest of the run.
      if (d_.kind == payments::DarfKind::Quota && d_.number >= 1 && d_.number <= 8)
        programState().ADATVENC[d_.number - 1] = due;
      payments::changeDueDate(d_, due, *source_.edition, source_.selic);
      if (typed()) rebuild(false);
      firstDay_ = Value(d_.DDATAUTIL);
      paint();
      return true;
    };
    add(6, 26, &firstDay_, "").when = [this] { return d_.DF_PGTO > d_.DF_VCTO; };
    g.back().valid = [this](Value& v) {
      if (std::get<Date>(v).empty()) return false;
      d_.DDATAUTIL = std::get<Date>(v);
      payments::recharge(d_, *source_.edition, source_.selic);
      paint();
      return true;
    };
    if (typed()) {
      add(11, 61, &principal_, "@E 9,999,999,999.99").valid = refresh;
      add(9, 1, &name_, "@S35", 35).valid = refresh;
      add(10, 1, &phone_, "@S15", 15).valid = refresh;
      for (size_t i = 0; i < lines_.size(); ++i) add(11 + int(i), 1, &lines_[i], "@S35", 35).valid = refresh;
    }
    return g;
  }

  // The values of the boxes as the DARF stands.
  void paint() {
    auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    write(1, 64, d_.DF_PERIODO.shown());
    write(3, 60, (d_.kind == payments::DarfKind::Typed ? d_.cpf : exchange::cpfMask(d_.cpf)) +
                     std::string(18 - std::min<size_t>(18, (d_.kind == payments::DarfKind::Typed ? d_.cpf : exchange::cpfMask(d_.cpf)).size()), ' '));
    write(5, 64, d_.DF_CODIG + std::string(4 - std::min<size_t>(4, d_.DF_CODIG.size()), ' '));
    write(7, 61, d_.DF_REFER + std::string(16 - std::min<size_t>(16, d_.DF_REFER.size()), ' '));
    if (first_ > 0) write(3, 1, two(first_));
    if (several_) write(5, 1, two(last_));
    write(3, 26, d_.DF_PGTO.shown());
    write(6, 26, d_.DDATAUTIL.shown());
    write(9, 1, screen::TRANSFORM(Value(d_.name), "@S35"));
    write(10, 1, d_.phone.empty() ? std::string(15, ' ') : screen::TRANSFORM(Value(d_.phone), "@R 99999-9999"));
    write(9, 64, d_.DF_VCTO.shown());
    for (size_t i = 0; i < d_.DF_OUTR.size(); ++i) write(11 + int(i), 1, screen::TRANSFORM(Value(d_.DF_OUTR[i]), "@S35"));
    write(11, 60, amount(d_.IMPO_REAL));
    write(13, 52, percent(d_.charges.finePercent));
    write(13, 60, amount(d_.charges.fine));
    write(15, 52, percent(d_.charges.interestPercent));
    write(15, 60, d_.interestLeftOpen ? std::string(17, ' ') : amount(d_.charges.interest));
    write(17, 60, d_.interestLeftOpen ? std::string(17, ' ') : amount(d_.VAL_TOTAL));
    write(16, 1, screen::TRANSFORM(Value("Valido p/ pagamento " + d_.validity()), "@S35"));
    const auto notes = d_.notes(*source_.edition);
    write(17, 1, screen::TRANSFORM(Value(notes[0]), "@S35"));
    write(18, 1, screen::TRANSFORM(Value(notes[1]), "@S35"));
    screen::display().present();
  }

  payments::Darf d_;
  const payments::DarfSource& source_;
  int first_, last_;
  bool several_;
  const screen::FrameDef* f_ = nullptr;
  Value period_, doc_, code_, reference_, principal_, name_, phone_, pay_, due_, firstDay_;
  std::array<Value, 5> lines_;
};

// The person of a monthly tax's DARF in a job of one contributor: "" the holder, else the
// dependant's CPF as the return keeps it; nullopt when the operator leaves.
std::optional<std::string> askOwner(const Contributor& c) {
  const payments::DarfOwner owner = payments::darfOwner(c.calc);
  bool dependant = owner == payments::DarfOwner::Dependant;
  if (owner == payments::DarfOwner::Ask)
    dependant = screen::AVISOSN(std::vector<std::string>{"Responda com Sim para Darf do Titular",
                                                         " Não para Darf do Dependente."},
                                2) != "S";
  if (!dependant) return std::string();
  for (;;) {
    auto typed = ask("CPF do Dependente", "", "@R 999.999.999-99", 11);
    if (!typed) return std::nullopt;
    if (auto faults = payments::dependantFaults(c.data, c.calc, *typed); !faults.empty()) {
      screen::AVISOSN(faults, 8);
      continue;
    }
    for (const auto& r : c.data.records(3))
      if (entry::TIRA_PONTO(r.str("CPFDEPEN")) == entry::TIRA_PONTO(*typed)) return r.str("CPFDEPEN");
  }
}

// The first and last quota or month, one or several as the operator chooses; nullopt on Esc.
struct Range {
  int first = 0, last = 0;
  bool together = true;  // CDARFUTU
};
std::optional<Range> askRange(payments::DarfKind kind) {
  const bool quota = payments::takesQuota(kind);
  const int high = quota ? 8 : 12;
  const std::string choice =
      screen::AVISOSN(std::vector<std::string>{quota ? "0211 - Imposto de renda" : "Darfes"}, 6,
                      quota ? std::vector<std::string>{"Só uma Quota  ", "Várias Quotas "}
                            : std::vector<std::string>{"Só um Mês  ", "Vários Meses "});
  if (choice != "1" && choice != "2") return std::nullopt;
  Range r;
  auto first = askNumber("Quota ou mês Inicial", 1, high);
  if (!first) return std::nullopt;
  r.first = r.last = *first;
  if (choice == "2") {
    auto last = askNumber("Quota ou mês Final", r.first, high);
    if (!last) return std::nullopt;
    r.last = *last;
  }
  if (quota && r.last > r.first) {
    const std::string n = std::to_string(r.last - r.first + 1);
    r.together = screen::AVISOSN(std::vector<std::string>{"Ao imprimir os " + n + " Darfes como serão as quotas futuras?",
                                                          "Responder SIM se for pagar as " + n + " quotas no mesmo mês ",
                                                          "Responder NAO se for imprimir apenas o valor das quotas.    "},
                                 2) == "S";
  }
  return r;
}

// The DARF of the window: the first of the range with something to pay; the message when none.
payments::DarfOutcome firstDarf(const payments::DarfSource& s, payments::DarfRequest q, const Range& r) {
  payments::DarfOutcome first;
  for (int n = r.first; n <= r.last; ++n) {
    q.number = n;
    payments::DarfOutcome o = payments::makeDarf(s, q);
    if (o.darf) return o;
    if (n == r.first) first = o;
  }
  return first;
}

// Every contributor's DARFs of the job into its print file (the site's values shown for sheet 2):
// the DARF confirmed on screen as it was left, the others of the range and of the other
// contributors made alike. Returns the job's name, empty when nothing is to be sent.
std::string printJob(const std::vector<std::string>& cpfs, const std::string& shownCpf, payments::DarfRequest request,
                     const Range& range, const payments::Darf& shown, int sheet, int copies) {
  screen::MENS(0, "Processando.......");
  reports::PrintDevice device;
  std::string name;
  const int last = range.last > range.first ? range.last : 0;
  auto put = [&](const payments::Darf& d, const ReturnData& data) {
    if (name.empty()) name = payments::jobName(d, CANOATUAL, last);
    if (sheet == int(payments::DarfSheet::Site)) {
      payments::SiteHandOver h = payments::siteValues(d, data);
      if (!h.values) {
        screen::AVISOSN(h.refusal, 8);
        return;
      }
      std::vector<std::string> lines;
      std::string text = payments::siteText(*h.values);
      for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
      screen::AVISOSN(lines, 0, {}, "Sicalc Web da Receita");
      return;
    }
    payments::printDarf(device, d, tax::edition2022(), payments::DarfSheet(sheet), copies);
  };
  {
    entry::ReturnReader reader;
    for (size_t i = 0; i < cpfs.size(); ++i) {
      std::optional<Contributor> c = contributor(reader, cpfs[i], request.payment);
      if (!c) continue;
      // A job of several contributors leaves out those who pay by automatic debit.
      if (cpfs.size() > 1 && c->data.single(9)->str("DEBITAUT") == "S") continue;
      const bool onScreen = c->data.cpf == shownCpf;
      if (shown.kind == payments::DarfKind::Typed) {
        if (!onScreen) continue;
        put(shown, c->data);
        break;  // a typed DARF is one form
      }
      const payments::DarfSource source = sourceOf(*c);
      std::vector<int> numbers;
      if (range.first > 0) {
        for (int n = range.first; n <= range.last; ++n) numbers.push_back(n);
      } else if (shown.kind == payments::DarfKind::ChildrenFund || shown.kind == payments::DarfKind::ElderlyFund) {
        numbers = payments::darfNumbers(source, request);  // one DARF per donation
      } else {
        numbers.push_back(shown.number);
      }
      for (int n : numbers) {
        if (onScreen && n == shown.number) {
          put(shown, c->data);
          continue;
        }
        request.number = n;
        payments::DarfOutcome o = payments::makeDarf(source, request);
        if (o.darf) put(*o.darf, c->data);
      }
    }
  }
  screen::MENS(0, "");
  if (device.empty()) return "";
  std::string bytes = device.take();
  const std::string path = storeContext().LOCTRAB + reports::JOB_FILE;
  if (std::string why = reports::writePrivateFile(path, bytes); !why.empty()) {
    screen::AVISOSN(path + ": " + why, 8);
    return "";
  }
  return name;
}

}  // namespace

std::string DARF_JOB(const std::vector<std::string>& cpfs, int sheet, int copies) {
  if (cpfs.empty()) return "";
  const bool individual = cpfs.size() == 1;
  const Date today = clock().today();
  entry::ReturnReader reader;
  for (;;) {
    const int kindNumber = chooseKind(individual);
    if (kindNumber == kChangeDates) {
      changeDueDates();
      continue;
    }
    auto kind = payments::darfKind(kindNumber);
    if (!kind) return "";
    payments::DarfRequest request;
    request.kind = *kind;
    request.payment = today;
    // The DARF on screen is the first contributor's (in a job of several, the first not paying by
    // automatic debit).
    std::optional<Contributor> who;
    for (const auto& cpf : cpfs) {
      who = contributor(reader, cpf, today);
      if (who && (individual || who->data.single(9)->str("DEBITAUT") != "S")) break;
      who.reset();
    }
    if (!who) {
      screen::AVISOSN("Nada para imprimir!!", 8);
      return "";
    }
    const payments::DarfSource source = sourceOf(*who);
    const bool monthly = *kind == payments::DarfKind::CarneLeao || *kind == payments::DarfKind::VariableIncome ||
                         *kind == payments::DarfKind::InvestmentFund;
    if (individual && monthly) {
      auto owner = askOwner(*who);
      if (!owner) continue;
      request.dependent = *owner;
      request.payment = tax::ULT_DIA(today.month(), today.year(), 1);
    }
    Range range;
    if (*kind == payments::DarfKind::CapitalGain) {
      bool chosen = false;
      while (!chosen) {
        auto gain = ask("Qual ganho:", "", "99", 2);
        if (!gain || gain->empty()) break;
        request.gain = std::atoi(gain->c_str());
        payments::DarfOutcome o = payments::makeDarf(source, request);
        if (!o.darf && !o.message.empty() && o.message.front() == "Não existe ganho com esse número") {
          screen::AVISOSN(o.message, 8);
          continue;
        }
        chosen = true;
      }
      if (!chosen) continue;
    } else if (payments::takesQuota(*kind) || payments::takesMonth(*kind)) {
      auto r = askRange(*kind);
      if (!r) continue;
      range = *r;
    }
    request.several = range.last > range.first;
    request.quotasTogether = range.together;

    payments::DarfOutcome o;
    if (*kind == payments::DarfKind::Typed) {
      // The boxes start empty but for the contributor's CPF, name and telephone.
      payments::Darf blank;
      blank.kind = payments::DarfKind::Typed;
      blank.DF_PGTO = request.payment;
      const Record* reg = who->data.single(9);
      blank.cpf = exchange::cpfMask(who->data.cpf);
      blank.name = reg->str("NOMECONTR").substr(0, 35);
      blank.phone = reg->str("TELEFO");
      o.darf = blank;
    } else {
      o = firstDarf(source, request, range);
    }
    if (!o.darf) {
      screen::AVISOSN(o.message, 8);
      if (*kind == payments::DarfKind::ChildrenFund || *kind == payments::DarfKind::ElderlyFund) return "";
      continue;
    }
    if (o.darf->charges.staleSelic)
      screen::AVISOSN(std::vector<std::string>{"Atenção! O cadastro da Selic está desatualizado.",
                                               "Atualize, senão o valor do Juros estará errado!"},
                      0);
    DarfWindow window(*o.darf, source, range.first, range.last, request.several);
    std::optional<payments::Darf> shown = window.run();
    if (!shown) continue;
    request.payment = shown->DF_PGTO;
    return printJob(cpfs, who->data.cpf, request, range, *shown, sheet, copies);
  }
}

}  // namespace tx::shell
