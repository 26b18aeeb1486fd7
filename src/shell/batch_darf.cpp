// tx2022 darf: a return's DARFs as JSON lines and, on request, printed as a text file or a PDF.
#include "tx/shell/batch_darf.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

#include "tx/entry/return_tables.h"
#include "tx/exchange/return_json.h"
#include "tx/payments/darf.h"
#include "tx/payments/darf_form.h"
#include "tx/reports/page_render.h"
#include "tx/reports/print_files.h"
#include "tx/shell/batch.h"
#include "tx/shell/edition.h"
#include "tx/store/catalogue.h"
#include "tx/store/operator.h"

namespace tx::shell {
namespace {

constexpr int DEFINE = 43;

// "3" or "2-4" within 1 ... `last`.
std::optional<std::pair<int, int>> numberRange(const std::string& text, int last) {
  const size_t dash = text.find('-');
  auto number = [](const std::string& t) -> int {
    if (t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(t);
  };
  const int a = number(text.substr(0, dash)), b = dash == std::string::npos ? a : number(text.substr(dash + 1));
  if (a < 1 || b < a || b > last) return std::nullopt;
  return std::make_pair(a, b);
}

// kind 9: the typed boxes from a JSON object; the reason when it cannot be read.
std::optional<payments::TypedDarf> typedBoxes(const std::string& file, std::string* why) {
  std::string text;
  if (file == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      *why = file + ": não foi possível ler o arquivo";
      return std::nullopt;
    }
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *why = file + ": JSON inválido (esperado um objeto)";
    return std::nullopt;
  }
  payments::TypedDarf t;
  auto textOf = [&](const char* key, std::string& into) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
      *why = std::string("\"") + key + "\" deve ser um texto";
      return false;
    }
    into = j[key].get<std::string>();
    return true;
  };
  auto dateOf = [&](const char* key, Date& into) {
    std::string s;
    if (!textOf(key, s)) return false;
    if (s.empty()) return true;
    auto d = exchange::dateFromIso(s);
    if (!d) {
      *why = std::string("\"") + key + "\" inválida: " + s + " (AAAA-MM-DD)";
      return false;
    }
    into = *d;
    return true;
  };
  std::string principal;
  if (j.contains("principal") && j["principal"].is_number()) principal = j["principal"].dump();
  else if (!textOf("principal", principal)) return std::nullopt;
  if (!principal.empty()) {
    auto v = Decimal::parse(principal);
    if (!v) {
      *why = "\"principal\" inválido: " + principal;
      return std::nullopt;
    }
    t.IMPO_REAL = *v;
  }
  if (!dateOf("period", t.DF_PERIODO) || !dateOf("due", t.DF_VCTO) || !textOf("cpfCnpj", t.CPF_CNPJ) ||
      !textOf("code", t.DF_CODIG) || !textOf("reference", t.DF_REFER) || !textOf("name", t.NOMQUAL) ||
      !textOf("phone", t.TELEFO))
    return std::nullopt;
  if (j.contains("lines")) {
    if (!j["lines"].is_array() || j["lines"].size() > 5) {
      *why = "\"lines\" deve ser uma lista de até 5 textos";
      return std::nullopt;
    }
    for (size_t i = 0; i < j["lines"].size(); ++i) {
      if (!j["lines"][i].is_string()) {
        *why = "\"lines\" deve ser uma lista de até 5 textos";
        return std::nullopt;
      }
      t.DF_OUTR[i] = j["lines"][i].get<std::string>();
    }
  }
  return t;
}

std::string money(Decimal v) { return v.toString(2); }
std::string day(Date d) { return exchange::jsonString(exchange::isoDate(d)); }

std::string darfLine(const payments::Darf& d, const payments::SiteHandOver& site, const tax::Edition& e) {
  using exchange::jsonString;
  std::string l = "{\"CPF\":" + jsonString(d.cpf) + ",\"kind\":" + std::to_string(int(d.kind));
  if (payments::takesQuota(d.kind)) l += ",\"quota\":" + std::to_string(d.number) + ",\"QTD_QUOTA\":" + std::to_string(d.QTD_QUOTA);
  else if (payments::takesMonth(d.kind)) l += ",\"month\":" + std::to_string(d.number);
  else if (d.number > 0) l += ",\"number\":" + std::to_string(d.number);
  l += ",\"name\":" + jsonString(d.name) + ",\"code\":" + jsonString(d.DF_CODIG) + ",\"period\":" + day(d.DF_PERIODO);
  l += ",\"reference\":" + jsonString(d.DF_REFER) + ",\"due\":" + day(d.DF_VCTO);
  l += ",\"firstBusinessDay\":" + day(d.DDATAUTIL) + ",\"payment\":" + day(d.DF_PGTO);
  l += ",\"daysLate\":" + std::to_string(d.charges.days);
  l += ",\"principal\":" + money(d.IMPO_REAL) + ",\"finePercent\":" + money(d.charges.finePercent);
  l += ",\"fine\":" + money(d.charges.fine) + ",\"interestPercent\":" + money(d.charges.interestPercent);
  l += ",\"interest\":" + money(d.charges.interest) + ",\"total\":" + money(d.VAL_TOTAL);
  l += ",\"lines\":[";
  for (size_t i = 0; i < d.DF_OUTR.size(); ++i) l += (i ? "," : "") + jsonString(d.DF_OUTR[i]);
  l += "],\"validity\":" + jsonString("Valido p/ pagamento " + d.validity());
  const auto notes = d.notes(e);
  l += ",\"notes\":[" + jsonString(notes[0]) + "," + jsonString(notes[1]) + "]";
  l += std::string(",\"selicStale\":") + (d.charges.staleSelic ? "true" : "false");
  if (site.values) {
    const auto& v = *site.values;
    l += ",\"site\":{\"cpf\":" + jsonString(v.cpf) + ",\"birthDate\":" + jsonString(v.birthDate) +
         ",\"observation\":" + jsonString(v.observation) + ",\"code\":" + jsonString(v.code) +
         ",\"dueDate\":" + jsonString(v.dueDate) + ",\"principal\":" + jsonString(v.principal) +
         ",\"fine\":" + jsonString(v.fine) + ",\"interest\":" + jsonString(v.interest) +
         ",\"total\":" + jsonString(v.total) + ",\"period\":" + jsonString(v.period) +
         ",\"reference\":" + jsonString(v.reference) + ",\"consolidation\":" + jsonString(v.consolidation) +
         ",\"quota\":" + jsonString(v.quota) + ",\"saleDate\":" + jsonString(v.saleDate) +
         ",\"gainFlag\":" + jsonString(v.gainFlag) + "}";
  } else {
    l += ",\"site\":null,\"siteRefusal\":" + jsonString(site.refusal);
  }
  return l + "}";
}

}  // namespace

DarfDueDates readDarfDueDates() {
  DarfDueDates d;
  if (ABERTURA(DEFINE)) {
    Table* t = selectArea(DEFINE);
    t->goTop();
    if (!t->eof()) {
      for (int i = 0; i < 8; ++i) d.due[size_t(i)] = t->date("VCTO" + std::to_string(i + 1));
      d.dollar = t->num("VAL_DOLAR");
    }
    workAreas().close(DEFINE);
  }
  return d;
}

std::string saveDarfDueDates(const DarfDueDates& dates) {
  if (auto faults = payments::dueDateFaults(dates.due, dates.dollar); !faults.empty()) return faults.front();
  if (!ABERTURA(DEFINE)) return "DEFINE não pôde ser aberto";
  Table* t = selectArea(DEFINE);
  t->goTop();
  std::string why;
  if (t->eof()) {
    why = "DEFINE está vazio";
  } else if (!REC_LOCK(5)) {
    why = "DEFINE está em uso por outro terminal";
  } else {
    Record r = t->record();
    for (int i = 0; i < 8; ++i) r.set("VCTO" + std::to_string(i + 1), dates.due[size_t(i)]);
    r.set("VAL_DOLAR", dates.dollar);
    Status put = t->putRecord(r);
    Status unlocked = t->unlock();
    if (!put) why = put.message;
    else if (!unlocked) why = unlocked.message;
  }
  workAreas().close(DEFINE);
  return why;
}

int batchDarfDates(const DarfDatesCommand& c, std::ostream& out, std::ostream& err) {
  DarfDueDates dates = readDarfDueDates();
  bool change = false;
  for (const auto& item : c.set) {
    const size_t eq = item.find('=');
    const std::string n = item.substr(0, eq);
    std::optional<Date> d = eq == std::string::npos ? std::nullopt : exchange::dateFromIso(item.substr(eq + 1));
    if (n.size() != 1 || n[0] < '1' || n[0] > '8' || !d || d->empty()) {
      err << "--set inválido: " << item << " (N=AAAA-MM-DD, N de 1 a 8)\n";
      return 1;
    }
    dates.due[size_t(n[0] - '1')] = *d;
    change = true;
  }
  if (!c.dollar.empty()) {
    auto v = Decimal::parse(c.dollar);
    if (!v) {
      err << "--dollar inválido: " << c.dollar << "\n";
      return 1;
    }
    dates.dollar = *v;
    change = true;
  }
  if (change) {
    if (std::string why = saveDarfDueDates(dates); !why.empty()) {
      err << why << "\n";
      return 1;
    }
    dates = readDarfDueDates();
  }
  out << "{\"due\":[";
  for (size_t i = 0; i < dates.due.size(); ++i) out << (i ? "," : "") << day(dates.due[i]);
  out << "],\"dollar\":" << dates.dollar.toString(4) << "}\n";
  return 0;
}

payments::DarfSource darfSource(const ReturnData& data, const tax::CalcResult& calc, const tax::CalcParams& params) {
  payments::DarfSource source;
  source.edition = params.edition;
  source.data = &data;
  source.calc = &calc;
  source.quotaDueDates = readDarfDueDates().due;
  source.selic = params.selic;
  source.CANOATUAL = CANOATUAL;
  return source;
}

int batchDarf(const DarfCommand& c, std::ostream& out, std::ostream& err) {
  const tax::Edition& e = tax::edition2022();
  if (c.cpf.size() != 11 || c.cpf.find_first_not_of("0123456789") != std::string::npos) {
    err << "CPF " << c.cpf << " deve ter 11 dígitos\n";
    return 1;
  }
  auto kind = payments::darfKind(c.kind);
  if (!kind) {
    err << "--kind deve ser 1 a 9 ou 11\n";
    return 1;
  }
  if (c.sheet != 1 && c.sheet != 3) {
    err << "--sheet deve ser 1 (folha comum) ou 3 (formulário)\n";
    return 1;
  }
  Date payment = clock().today();
  if (!c.payDate.empty()) {
    const std::string& p = c.payDate;
    std::optional<Date> d = exchange::dateFromIso(p);
    if (!d) {
      err << "--pay-date inválida: " << p << " (AAAA-MM-DD)\n";
      return 1;
    }
    payment = *d;
  }
  if (payment.weekday() == 0 || payment.weekday() == 6) {
    err << "O dia lançado para pagamento é um " << (payment.weekday() == 0 ? "Domingo" : "Sabado")
        << " será alterado para próximo dia útil!\n";
    payment = tax::weekendToMonday(payment);
  }

  Date due;
  if (!c.due.empty()) {
    std::optional<Date> d = exchange::dateFromIso(c.due);
    if (!d || d->empty()) {
      err << "--due inválida: " << c.due << " (AAAA-MM-DD)\n";
      return 1;
    }
    payments::DateCheck check = payments::checkDueDate(*d);
    for (const auto& l : check.message) err << l << "\n";
    due = check.date;
  }
  payments::TypedDarf typed;
  if (*kind == payments::DarfKind::Typed) {
    if (c.typed.empty()) {
      err << "--kind 9 pede --typed ARQUIVO (JSON com os campos do DARF)\n";
      return 1;
    }
    std::string why;
    auto t = typedBoxes(c.typed, &why);
    if (!t) {
      err << why << "\n";
      return 1;
    }
    typed = *t;
  }

  auto read = readRegisteredReturn(c.cpf, err);
  if (!read) return 1;
  ReturnData& data = *read;
  tax::CalcParams params = programCalcParams();
  params.paymentDate = payment;
  tax::CalcResult calc = tax::calculate(data, params);

  const payments::DarfSource source = darfSource(calc.data, calc, params);

  payments::DarfRequest request;
  request.kind = *kind;
  request.gain = c.gain;
  request.dependent = c.dependent;
  request.payment = payment;
  request.due = due;
  request.typed = typed;
  std::vector<int> numbers;
  const std::string& range = payments::takesQuota(*kind) ? c.quota : c.month;
  if (!range.empty() && (payments::takesQuota(*kind) || payments::takesMonth(*kind))) {
    auto r = numberRange(range, payments::takesQuota(*kind) ? 8 : 12);
    if (!r) {
      err << (payments::takesQuota(*kind) ? "--quota" : "--month") << " inválido: " << range << "\n";
      return 1;
    }
    for (int n = r->first; n <= r->second; ++n) numbers.push_back(n);
  } else if (*kind == payments::DarfKind::CapitalGain) {
    numbers.push_back(0);  // the gain's own month
  } else {
    numbers = payments::darfNumbers(source, request);
    if (numbers.empty() && payments::takesQuota(*kind)) {
      err << "Essa quota não existe !!\n";
      return 1;
    }
    // A fund without donations: the first one asked for says so.
    if (numbers.empty() && (*kind == payments::DarfKind::ChildrenFund || *kind == payments::DarfKind::ElderlyFund))
      numbers.push_back(1);
  }
  request.several = numbers.size() > 1;
  request.quotasTogether = !c.separate;

  std::vector<payments::Darf> darfs;
  int status = 0;
  bool staleTold = false;
  for (int n : numbers) {
    request.number = n;
    payments::DarfOutcome o = payments::makeDarf(source, request);
    if (!o.darf) {
      // Several months: a month without tax to pay is left out; one DARF asked for says why.
      if (!request.several || payments::takesQuota(*kind) || numbers.size() == 1) {
        for (const auto& l : o.message) err << l << "\n";
        status = 1;
      }
      continue;
    }
    const payments::Darf& d = *o.darf;
    if (d.DF_PGTO > d.DF_VCTO && d.DF_PGTO < d.DDATAUTIL) {
      err << "O dia p/ pagamento deve ser maior ou igual a " << d.DDATAUTIL.shown() << "\n";
      return 1;
    }
    if (d.charges.staleSelic && !staleTold) {
      err << "Atenção! O cadastro da Selic está desatualizado.\nAtualize, senão o valor do Juros estará errado!\n";
      staleTold = true;
    }
    out << darfLine(d, payments::siteValues(d, calc.data), e) << "\n";
    darfs.push_back(d);
  }
  if (darfs.empty()) {
    if (status == 0) err << "Nada para imprimir!!\n";
    return 1;
  }

  if (c.txt.empty() && c.pdf.empty()) return status;
  reports::PrintDevice device;
  for (const auto& d : darfs)
    payments::printDarf(device, d, e, payments::DarfSheet(c.sheet), c.copies < 1 || c.copies > 9 ? 2 : c.copies);
  std::string bytes = device.take();
  if (!reports::dropTrailingFormFeed(bytes)) {
    err << "Nada para imprimir!!\n";
    return 1;
  }
  const std::string jobFile = storeContext().LOCTRAB + reports::JOB_FILE;
  if (std::string why = reports::writePrivateFile(jobFile, bytes); !why.empty()) err << jobFile << ": " << why << "\n";
  if (!c.txt.empty()) {
    if (std::string why = reports::writePrivateFile(c.txt, bytes); !why.empty()) {
      err << c.txt << ": " << why << "\n";
      return 1;
    }
  }
  if (!c.pdf.empty()) {
    const int last = darfs.size() > 1 ? darfs.back().number : 0;
    if (std::string why = reports::renderPdf(reports::paginate(bytes), c.pdf, payments::jobName(darfs.front(), CANOATUAL, last));
        !why.empty()) {
      err << why << "\n";
      return 1;
    }
  }
  return status;
}

}  // namespace tx::shell
