// The income from individuals month by month written as the taxpayer's income records.
#include "import_monthly.h"

#include "import_fields.h"

namespace tx::exchange::detail {

const MonthlyColumns kDeclarationColumns = {{{"F", "A", "Rendimento de Alugueis"},
                                             {"F", "O", "Outros Rendimentos"},
                                             {"L", "", "Despesas livro caixa"},
                                             {"E", "", "Rendimentos do Exterior"},
                                             {"P", "", "Previdencia Social"},
                                             {"I", "", "Receita Federal"}}};

const char* const kMonthNames[12] = {"Janeiro", "Fevereiro", "Marco",    "Abril",   "Maio",     "Junho",
                                     "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

void writeMonthlyIncome(ReturnData& data, const std::string& dependant, const MonthlyColumns& columns,
                        const MonthlyAmounts& amounts, int baseYear) {
  const bool titular = dependant.empty();
  for (size_t c = 3; c < 6; ++c) {
    Decimal total;
    for (Decimal d : amounts[c]) total += d;
    if (total.isZero()) continue;
    Record& r = data.add(2);
    put(r, "I1_1", columns[c].kind);
    put(r, "I1_41", columns[c].classification);
    put(r, "I1_2", columns[c].description);
    put(r, "I1_4", total);
    put(r, "I1_8", dependant);
    put(r, "I1_11", yesNo(titular));
    for (int m = 0; m < 12; ++m) put(r, "I1_4" + two(m + 1), amounts[c][size_t(m)]);
  }
  for (size_t c = 0; c < 3; ++c)
    for (int m = 0; m < 12; ++m) {
      const Decimal v = amounts[c][size_t(m)];
      if (v.isZero()) continue;
      Record& r = data.add(2);
      put(r, "I1_1", columns[c].kind);
      put(r, "I1_41", columns[c].classification);
      put(r, "I1_2", std::string(columns[c].description) + " em " + kMonthNames[m]);
      put(r, "I1_4", v);
      put(r, "DT_LC", *Date::ymd(baseYear, m + 1, 1));
      // Cash-book expenses are debits; income is credit.
      put(r, "TIPOCR", std::string(columns[c].kind) == "L" ? "D" : "C");
      put(r, "I1_4" + two(m + 1), v);
      put(r, "I1_8", dependant);
      put(r, "I1_11", yesNo(titular));
    }
}

void addWorkIncome(ReturnData& data, const std::string& dependant, Date received, const std::string& payer,
                   const std::string& beneficiary, Decimal value) {
  const int month = received.month();
  Record& r = data.add(2);
  put(r, "I1_1", "F");
  put(r, "I1_2", std::string("Trabalho em ") + kMonthNames[month - 1]);
  put(r, "I1_3", payer);
  put(r, "I1_4", value);
  put(r, "DT_LC", received);
  put(r, "TIPOCR", "C");
  put(r, "I1_4" + two(month), value);
  put(r, "I1_8", dependant);
  put(r, "I1_11", yesNo(dependant.empty()));
  put(r, "I1_40", beneficiary == payer ? std::string() : beneficiary);
  put(r, "I1_41", "T");
}

}  // namespace tx::exchange::detail
