// tx2022 simulate: the simulations of the tax screen over a registered return, as JSON.
#include <optional>
#include <ostream>
#include <tuple>

#include "tx/exchange/return_json.h"
#include "tx/shell/batch.h"
#include "tx/tax/tax_screen.h"

namespace tx::shell {

int batchSimulate(const SimulateRequest& q, std::ostream& out, std::ostream& err) {
  tax::SimulationAsk ask;
  for (auto [text, target, name] : {std::tuple{&q.balance, &ask.balance, "--balance"},
                                    std::tuple{&q.deduction, &ask.deduction, "--deduction"},
                                    std::tuple{&q.income, &ask.income, "--income"}}) {
    if (text->empty()) continue;
    std::optional<Decimal> d = Decimal::parse(*text);
    if (!d) {
      err << name << " inválido: " << *text << "\n";
      return 1;
    }
    *target = d->round(2);
  }
  auto data = readRegisteredReturn(q.cpf, err);
  if (!data) return 1;
  const tax::CalcParams params = programCalcParams();
  const tax::CalcResult r = tax::calculate(*data, params);
  const tax::SimulationAnswer a = tax::SIMUL(*params.edition, r, ask);

  std::string line = "{\"CPF\":" + exchange::jsonString(q.cpf);
  line += ",\"USAPADRAO\":" + exchange::jsonString(r.USAPADRAO);
  line += ",\"IMPPGRE\":" + r.IMPPGRE.toString(2);
  line += ",\"I13_35\":" + r.i13(35).toString(2);
  auto number = [&](const char* name, const std::optional<Decimal>& v) {
    if (v) line += ",\"" + std::string(name) + "\":" + v->toString(2);
  };
  number("NSIMPOSTO", ask.balance);
  number("renda", a.incomeForBalance);
  number("NSDEDUCAO", ask.deduction);
  number("saldo_com_deducao", a.balanceAfterDeduction);
  number("NSRECEITA", ask.income);
  number("desconto", a.discountOfIncome);
  number("imposto", a.taxOfIncome);
  line += "}";
  out << line << "\n";
  int status = 0;
  for (const auto* refusal : {&a.refusal, &a.deductionRefusal}) {
    if (refusal->empty()) continue;
    for (const auto& l : *refusal) err << l << "\n";
    status = 1;
  }
  return status;
}

}  // namespace tx::shell
