// One full recomputation (CALC) of a realistic return: the screens run it after every change.
#include <benchmark/benchmark.h>

#include "tx/store/return_data.h"
#include "tx/tax/calc.h"

namespace {

using tx::Decimal;
using tx::Record;

Decimal D(const char* s) { return *Decimal::parse(s); }

tx::ReturnData realisticReturn() {
  tx::ReturnData d;
  d.cpf = "12345678909";
  Record& reg = d.add(9);
  reg.set("USAPADRAO", std::string("N"));
  reg.set("SO_SIMPLES", std::string("N"));
  Record& tot = d.add(1);
  tot.set("CAL_AUTO", Decimal(1));
  tot.set("SO_REC", true);
  tot.set("INDALERTA", Decimal(10));
  for (int i = 0; i < 4; ++i) {
    Record& r = d.add(2);
    r.set("I1_1", std::string(i == 3 ? "D" : "J"));
    r.set("I1_11", std::string(i == 3 ? "N" : "S"));
    r.set("I1_4", D("42000.00"));
    r.set("I1_5", D("4100.00"));
    r.set("I1_6", D("4600.00"));
    r.set("I1_7", D("3500.00"));
    r.set("I1_38", D("812.40"));
    r.set("I1_15", D("1500.00"));
  }
  Record& rra = d.add(2);
  rra.set("I1_1", std::string("A"));
  rra.set("I1_11", std::string("S"));
  rra.set("TIPOCR", std::string("N"));
  rra.set("I1_4", D("38000.00"));
  rra.set("I1_21", D("14"));
  rra.set("I1_36", std::string("05"));
  for (const char* kind : {"F", "F", "I", "P"}) {
    Record& r = d.add(2);
    r.set("I1_1", std::string(kind));
    r.set("I1_11", std::string("S"));
    for (int m = 1; m <= 12; ++m) r.set(tx::tax::monthField("I1_4", m), D(kind[0] == 'F' ? "2500.00" : "150.00"));
    r.set("I1_4", D(kind[0] == 'F' ? "30000.00" : "1800.00"));
  }
  for (int i = 1; i <= 3; ++i) {
    Record& p = d.add(3);
    p.set("NRODEPEN", Decimal(i));
    p.set("CODIDEPEN", Decimal(i == 3 ? 98 : 21));
    p.set("CPFDEPEN", std::string("1114447773") + char('0' + i));
  }
  const int codes[] = {1, 1, 2, 10, 10, 11, 12, 21, 26, 30, 36, 37, 39, 41, 45, 51, 70, 90, 98, 99};
  int n = 0;
  for (int c : codes) {
    Record& p = d.add(6);
    p.set("I6_3", Decimal(c));
    p.set("I6_4", D("1750.00"));
    p.set("I6_6", Decimal(n++ % 3));
  }
  for (int i = 1; i <= 25; ++i) {
    Record& a = d.add(4);
    a.set("I7_0", Decimal(i));
    a.set("I7_3", D("48000.00"));
    a.set("I7_4", D("51000.00"));
  }
  for (int i = 1; i <= 4; ++i) {
    Record& a = d.add(5);
    a.set("I8_0", Decimal(i));
    a.set("I8_3", D("12000.00"));
    a.set("I8_4", D("9000.00"));
    a.set("I8_7", D("3000.00"));
  }
  return d;
}

void BM_Calc(benchmark::State& state) {
  tx::ReturnData data = realisticReturn();
  tx::tax::CalcParams p;
  p.today = *tx::Date::ymd(2022, 4, 15);
  p.paymentDate = p.today;
  for (int m = 1; m <= 12; ++m) p.selic[202100 + m] = D("0.50");
  for (auto _ : state) {
    tx::tax::CalcResult r = tx::tax::calculate(data, p);
    benchmark::DoNotOptimize(r.IMPPGRE);
  }
}
BENCHMARK(BM_Calc);

}  // namespace
