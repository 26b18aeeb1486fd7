// The DARF forms of the print selection (report type 5): kind, quota or month and payment date
// asked on screen, the contributors' DARFs into the job's print file.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "tx/entry/return_tables.h"
#include "tx/payments/darf_form.h"
#include "tx/reports/print_files.h"
#include "tx/screen/browse.h"
#include "tx/screen/windows.h"
#include "tx/shell/batch.h"
#include "tx/shell/batch_darf.h"
#include "tx/shell/edition.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

// The kinds of the menu "DARF CALCULADO", in its order.
const std::vector<std::pair<int, std::string>>& kindMenu() {
  static const std::vector<std::pair<int, std::string>> m = {
      {1, "0211 - Imposto de renda"},    {2, "0190 - Carnê Leão"},         {3, "4600 - Ganhos de Capital "},
      {4, "6015 - Renda Variável  "},    {5, "6015 - Fundo Investimento  "}, {6, "5320 - Multas"},
      {7, "3351 - Doação ao ECA "},      {11, "9090 - Doação ao Idoso "},  {8, "8960 - Moedas em Espécie "},
      {0, "Sair"}};
  return m;
}

// The kind chosen in the list; 0 for "Sair" or Esc.
int chooseKind() {
  std::vector<std::vector<Value>> rows;
  for (const auto& k : kindMenu()) rows.push_back({Value(k.second)});
  screen::VectorSource src(rows);
  const int top = 4, left = 22, width = 34, bottom = top + int(rows.size()) + 1;
  screen::Surface& sf = screen::display().surface();
  auto saved = sf.save(top, left, bottom, left + width - 1);
  sf.fill(top, left, bottom, left + width - 1, U' ', 0x1F);
  sf.write(top, left, "   Impressão de Darfes", 0x1F);
  screen::Browse list(src, top + 1, left, bottom, left + width - 1);
  list.columns.push_back({"", "", 0, width - 2});
  int chosen = 0;
  for (;;) {
    screen::Event e = list.run();
    if (e.key == screen::key::Esc) break;
    if (e.key == screen::key::Enter) {
      chosen = kindMenu()[size_t(std::clamp<long>(src.pos, 0, long(rows.size()) - 1))].first;
      break;
    }
  }
  sf.restore(top, left, bottom, left + width - 1, saved);
  return chosen;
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

}  // namespace

std::string DARF_JOB(const std::vector<std::string>& cpfs, int sheet, int copies) {
  const int kindNumber = chooseKind();
  auto kind = payments::darfKind(kindNumber);
  if (!kind) return "";
  payments::DarfRequest request;
  request.kind = *kind;
  if (*kind == payments::DarfKind::CapitalGain) {
    auto gain = ask("Qual ganho:", "", "99", 2);
    if (!gain || gain->empty()) return "";
    request.gain = std::atoi(gain->c_str());
  } else if (payments::takesQuota(*kind) || payments::takesMonth(*kind)) {
    auto n = payments::takesQuota(*kind) ? ask("Quota ou mês Inicial (quota):", "1", "9", 1)
                                         : ask("Quota ou mês Inicial (mês):", "", "99", 2);
    if (!n || n->empty()) return "";
    request.number = std::atoi(n->c_str());
  }
  std::optional<Date> pay;
  while (!pay) {
    auto typed = ask("Data Pgto.:", clock().today().shown(), "99/99/9999", 10);
    if (!typed) return "";
    pay = Date::fromShown(*typed);
    if (!pay || pay->empty()) {
      screen::AVISOSN("Data inválida: " + *typed, 8);
      pay.reset();
    } else if (pay->weekday() == 0 || pay->weekday() == 6) {
      screen::AVISOSN(std::vector<std::string>{std::string("O dia lançado para pagamento é um ") +
                                                   (pay->weekday() == 0 ? "Domingo" : "Sabado"),
                                               "será alterado para próximo dia útil!"},
                      0);
      pay = tax::weekendToMonday(*pay);
    }
  }
  request.payment = *pay;

  screen::MENS(0, "Processando.......");
  const tax::CalcParams params = programCalcParams();
  reports::PrintDevice device;
  std::string name;
  {
    entry::ReturnReader reader;
    for (const auto& cpf : cpfs) {
      ReturnData data = reader.read(cpf);
      if (!data.single(9)) continue;
      // A job of several contributors leaves out those who pay by automatic debit.
      if (cpfs.size() > 1 && data.single(9)->str("DEBITAUT") == "S") continue;
      tax::CalcParams p = params;
      p.paymentDate = request.payment;
      tax::CalcResult calc = tax::calculate(data, p);
      payments::DarfOutcome o = payments::makeDarf(darfSource(calc.data, calc, p), request);
      if (!o.darf) {
        if (cpfs.size() == 1) screen::AVISOSN(o.message, 8);
        continue;
      }
      const payments::Darf& d = *o.darf;
      if (d.charges.staleSelic)
        screen::AVISOSN(std::vector<std::string>{"Atenção! O cadastro da Selic está desatualizado.",
                                                 "Atualize, senão o valor do Juros estará errado!"},
                        0);
      if (name.empty()) name = payments::jobName(d, CANOATUAL);
      if (sheet == int(payments::DarfSheet::Site)) {
        payments::SiteHandOver h = payments::siteValues(d, calc.data);
        if (!h.values) {
          screen::AVISOSN(h.refusal, 8);
          continue;
        }
        std::vector<std::string> lines;
        std::string text = payments::siteText(*h.values);
        for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
          lines.push_back(text.substr(at, nl - at));
        screen::AVISOSN(lines, 0, {}, "Sicalc Web da Receita");
        continue;
      }
      payments::printDarf(device, d, tax::edition2022(), payments::DarfSheet(sheet), copies);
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

}  // namespace tx::shell
