// The full recomputation of one return (CALC): summary lines, model, tax, quotas, cash check.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/tax/carne_leao.h"
#include "tx/tax/edition.h"
#include "tx/tax/return_data.h"

namespace tx::tax {

// What lies outside the return: the edition, today, the Selic table, the dollar rate.
struct CalcParams {
  const Edition* edition = &edition2022();
  Date today;                       // empty: tx::clock().today()
  Date paymentDate;                 // DF_PAGTO; empty: last business day of today's month
  std::map<int, Decimal> selic;     // UFIRM: yyyymm -> TJM (% of the month)
  Decimal dollarRate;               // rural activity abroad: reais per dollar
  bool taxScreenCurrent = false;    // the tax screen is showing: the abroad-limit notice is wanted
};

// Texts the screens show beside the values, each one tagged with what it concerns.
enum class Notice {
  FinalWithoutDate,     // "Na declaração final o cálculo do Imposto" ...
  DepartureWithoutDate, // "Na declaração de saída o cálculo do Imposto" ...
  BetterSimplified,     // bottom line of the complete screen
  BetterComplete,       // "  ATENÇAO!!  " / " Melhor opção" ... on the simplified screen
  AbroadLimit,          // "O imposto pago no exterior ..." (tax screen only)
  MixedRraOptions,      // "Atenção! Todos os lançamentos devem ter a mesma opção de tributação"
  FinalSingleQuota,     // " ATENÇÃO! Não é permitido o" / "parcelamento em declaração final"
  SingleQuotaDebit,     // "Não é permitido débito automático com uma quota após " + date
  CashProblem,          // "PROBLEMA NO CAIXA!" or its simplified-screen form
};

struct Message {
  Notice what;
  std::vector<std::string> lines;
};

// The result of one rural activity (Brazil or abroad), as CALC2 leaves it in its IMP15 record.
struct RuralActivityResult {
  bool brazil = true;
  Decimal I4R_01, I4R_02, I4R_03, I4R_04, I4R_05, I4R_06, I4R_07;  // revenue ... taxable result
  Decimal I5_08;       // loss left to carry forward
  Decimal I6_10;       // non-taxable result
  Decimal lossOfYear;  // loss of the year to carry forward
};

// Every line of the summary of a return and the values the screens and printouts show.
struct CalcResult {
  std::array<Decimal, 52> I13{};  // I13[1] ... I13[51]
  std::array<Decimal, 25> I3{};   // I3[1] ... I3[24]
  std::array<Decimal, 13> I4{};   // I4[1] ... I4[12]

  std::string USAPADRAO = "S";    // "S" simplified, "N" complete
  Decimal DESPADRAO;              // simplified discount
  Decimal IMPPGRE;                // I13_26 - I13_35 (positive: to pay)
  int QTD_QUOTA = 0;
  std::string DEBITAUT;           // after the single-quota rule
  int taxMonths = 12;             // months of the table used (final and departure returns)
  bool partialYear = false;       // final or departure return: the monthly table x taxMonths

  // Pools of the payment totals (FDE_TUDO) and of the income totals (FI1_T).
  Decimal I13_11T, I13_13T, I13_14D, I13_22C, I13_22T, I13_22P;
  Decimal NFUNPRESP, NADVOGADO, NALUGUEL, NADMINS, NCORRETOR, NDOABENS, NAJUSTE, NPARTIDO, NOUTROS;
  Decimal DESPDECLA, DESPSIMP;
  Decimal NPREVTIT, NPREVDEP, CARNEINSS, CARNEDEPEN, EXGSUSP;
  Decimal dependantsExempt, dependantsExclusive;  // part of I13_44 / I13_45 of dependants
  Decimal otherValues;                            // kind "V" rows
  Decimal rraWithheldTitular, rraWithheldDependants;  // withheld on exclusively taxed RRA
  Decimal domesticEmployee;                       // payments of code 50 (employee + E-Social)
  std::string CGCPAGADOR;                         // main payer of the titular
  int N_DEPEN = 0;                                // dependants (codes below 98)
  int DESPALIM = 0;                               // alimony recipients (98, 99)

  // Carnê-leão (Part of the income from individuals).
  CarneLeao leao;

  // Wealth variation and the rural activity.
  Decimal I10_1, I10_2, EMPREST;
  Decimal AMORUR, EMPRUR, PREJRUR;
  std::vector<RuralActivityResult> rural;

  // What the capital-gain table gives the summary (SOMA_NTRIB, CALC_GRV): recomputed from its
  // records when the return has any, else the values stored in the totals record.
  struct GainLines {
    bool computed = false;
    Decimal I3_04GCPVC, I3_04UNICC, I3_04REDUC, I3_04EXTRC;
    Decimal LUCRRVA, PREJRVA, ENTRADGP, ISENTNAO, VALFUTUR, CUSTOANO, CUSTOANT, TOTCORRET;
  } gains;

  // Cash consistency (VE_SALDO).
  Decimal RECEITA, DESPESA, SALDO, INDGAS;
  bool cashProblem = false;

  // Effective rate and the label of the balance.
  Decimal effectiveRate;
  std::string balanceLabel;

  std::vector<Message> messages;

  // The return as computed: a copy of the input with the values the computation owns brought up
  // to date (see calculate). writeBack stores it.
  ReturnData data;

  Decimal i13(int n) const { return I13[n]; }
  Decimal i3(int n) const { return I3[n]; }
  Decimal i4(int n) const { return I4[n]; }
  bool complete() const { return USAPADRAO == "N"; }
  bool has(Notice n) const;
  // "I13_01" ... "I13_51", "I3_01" ... "I3_24", "I4_01" ... "I4_12", in that order.
  std::vector<std::pair<std::string, Decimal>> summaryLines() const;
};

// The full recomputation (CALC(7)) preceded by every total of the return; cheap enough (tens of
// microseconds) for a screen to run after every edit. Changes nothing in `data`: the values the
// computation owns inside the records (the tax of each accumulated-income row, the
// non-deductible part of incentive donations in the complete model, the numbering of persons,
// the carnê-leão grids and the rural results) come back refreshed in `CalcResult::data`. No
// summary line is written into any record: see writeTotals and writeBack.
[[nodiscard]] CalcResult calculate(const ReturnData& data, const CalcParams& params = {});

// Stores the summary into an IMP01 record, as a final save does.
void writeTotals(const CalcResult& r, Record& imp01);
// Stores the register's copies of the summary (model, balance, quotas, cash check) into IMP09.
void writeRegister(const CalcResult& r, Record& imp09);
// The computed return (`r.data`) with both, into `data`; a return without an IMP01 record gets one.
void writeBack(const CalcResult& r, ReturnData& data);

}  // namespace tx::tax
