// DARF payment forms of a return: which tax, its revenue code, period and due date, principal,
// late-payment fine and Selic interest, and the text lines of the form. Pure: computed from the
// return's records and its full computation, never from a screen or a table.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/store/return_data.h"
#include "tx/tax/calc.h"
#include "tx/tax/edition.h"
#include "tx/tax/late_payment.h"
#include "tx/tax/exercise.h"

namespace tx::payments {

// QUEDARF: the kinds of DARF of the DARF menu.
enum class DarfKind {
  Quota = 1,           // "0211 - Imposto de renda": a quota of the annual tax
  CarneLeao = 2,       // "0190 - Carnê Leão": the monthly tax on income from individuals
  CapitalGain = 3,     // "4600 - Ganhos de Capital" ("8523" movable assets abroad)
  VariableIncome = 4,  // "6015 - Renda Variável"
  InvestmentFund = 5,  // "6015 - Fundo Investimento"
  LateFiling = 6,      // "5320 - Multas": the fine for filing the return late
  ChildrenFund = 7,    // "3351 - Doação ao ECA"
  ForeignCash = 8,     // "8960 - Moedas em Espécie"
  Typed = 9,           // "Darf Qualquer": every box typed by the operator, fine and interest computed
  ElderlyFund = 11,    // "9090 - Doação ao Idoso"
};
std::optional<DarfKind> darfKind(int QUEDARF);
// Whether the kind takes a quota (1) or a month (2 ... 5) number.
bool takesQuota(DarfKind k);
bool takesMonth(DarfKind k);

// What the DARFs of one return are made of.
struct DarfSource {
  const tax::Edition* edition = &tax::edition2022();
  const ReturnData* data = nullptr;       // the return, after tax::calculate
  const tax::CalcResult* calc = nullptr;  // its computation
  std::array<Date, 8> quotaDueDates{};    // ADATVENC: VCTO1 ... VCTO8 of DEFINE
  tax::SelicTable selic;                  // UFIRM
  std::string CANOATUAL = tax::YearDigits<0>::text;
};

// "Darf Qualquer": what the operator types in the boxes. A box left empty takes the contributor's
// value (CPF, name, telephone).
struct TypedDarf {
  Date DF_PERIODO;                      // 02 period of assessment
  std::string CPF_CNPJ;                 // 03 a CPF or a CNPJ, with or without separators
  std::string DF_CODIG;                 // 04 revenue code, 4 digits
  std::string DF_REFER;                 // 05 reference number: blank or 16 digits
  std::string NOMQUAL, TELEFO;          // 01 name (35) and telephone
  Date DF_VCTO;                         // 06 due date
  Decimal IMPO_REAL;                    // 07 principal
  std::array<std::string, 5> DF_OUTR;   // the left column's text lines
};

// One DARF asked for.
struct DarfRequest {
  DarfKind kind = DarfKind::Quota;
  int number = 0;        // the quota (1 ... 8) or the month (1 ... 12); the payment of a donation
  int gain = 0;          // capital gains: the gain's number (BEM_NRO)
  std::string dependent; // carnê-leão, variable income: the dependant's CPF (empty: the holder)
  Date payment;          // DF_PGTO: the day it is paid
  bool several = false;        // QUANTDARF 2: one of several quotas or months printed together
  bool quotasTogether = true;  // CDARFUTU: several quotas paid in the same month
  Date due;                    // a due date typed over the computed one (empty: the computed one)
  TypedDarf typed;             // kind 9: the boxes as typed
};

struct Darf {
  DarfKind kind = DarfKind::Quota;
  int number = 0;                 // quota, month or donation
  int QTD_QUOTA = 0;
  std::string DF_CODIG;           // 04 revenue code
  Date DF_PERIODO;                // 02 period of assessment
  std::string DF_REFER;           // 05 reference number (16 digits or blank)
  Date DF_VCTO;                   // 06 due date
  Date DDATAUTIL;                 // first business day after the due date
  Date DF_PGTO;                   // payment date
  std::string cpf, name, phone;   // 03, 01: the holder or the dependant
  Decimal IMPO_REAL;              // 07 principal
  tax::LateCharges charges;       // 08 fine, 09 interest with their percentages
  Decimal VAL_TOTAL;              // 10 total
  std::array<std::string, 5> DF_OUTR;  // the left column's text lines, 35 characters each
  bool interestLeftOpen = false;  // several quotas not paid together: boxes 09 and 10 blank
  bool quotasTogether = false;    // CDARFUTU = "S"
  int saleYear = 0;               // capital gains: year of the sale
  int gainType = 0;               // capital gains: TIPO_BEM
  bool movableAbroad = false;     // capital gains: a movable asset abroad (code 8523)
  int interestSince = 0;          // yyyymm after which the Selic runs: the due month, for the
                                  // quotas the filing deadline's month

  bool belowMinimum(const tax::Edition& e) const { return VAL_TOTAL < e.darfMinimum; }
  // "Valido p/ pagamento " + this: "ate dd/mm/yyyy" or "dia dd/mm/yyyy".
  std::string validity() const;
  // The two note lines under the validity (blank when none).
  std::array<std::string, 2> notes(const tax::Edition& e) const;
};

// BUS_IMPO + PREENCHE + CALCJU: the DARF, or the system's words saying why there is none
// ("Essa quota não existe !!", "Não há carnê Leão a pagar nesse mês." ...).
struct DarfOutcome {
  std::optional<Darf> darf;
  std::vector<std::string> message;
};
DarfOutcome makeDarf(const DarfSource& source, const DarfRequest& request);

// CALCJU again after a date box changed: the fine counted from DDATAUTIL (the first business day
// after the due date, which the operator may type over when the DARF is late), the Selic interest,
// the total. The late-filing fine (kind 6) is itself the principal and carries neither.
void recharge(Darf& d, const tax::Edition& e, const tax::SelicTable& selic);

// A due date typed over the DARF's: the first business day after it follows, the interest of a
// monthly tax runs from its month (a quota's from the deadline's), fine and interest recomputed.
void changeDueDate(Darf& d, Date due, const tax::Edition& e, const tax::SelicTable& selic);

// VALI_DATA: the check of a date typed in the due-date or payment-date box. A date on a weekend is
// moved to the Monday and told; a payment after the due date but before the first business day
// after it is refused. `date` is the value the box takes; `accepted` false keeps the cursor there.
struct DateCheck {
  bool accepted = true;
  Date date;
  std::vector<std::string> message;
};
DateCheck checkDueDate(Date typed);
DateCheck checkPaymentDate(const Darf& d, Date typed);

// The checks of a typed DARF's boxes (kind 9), in the order of the form; empty when every box is
// sound. `cpfCnpj` receives the number with its separators.
std::vector<std::string> typedDarfFaults(const TypedDarf& t, std::string* cpfCnpj = nullptr);

// "Altera data Darf": the quotas' due dates (VCTO1 ... VCTO8) and the dollar rate (VAL_DOLAR) of
// the office's settings, checked before they are stored. Empty when sound.
std::vector<std::string> dueDateFaults(const std::array<Date, 8>& due, Decimal dollar);

// Whose DARF of a monthly tax (carnê-leão, variable income, funds) in a job of one contributor,
// by the persons of the monthly table: the holder's rows only, the dependants' only, or both (the
// operator answers "Responda com Sim para Darf do Titular" / " Não para Darf do Dependente.").
enum class DarfOwner { Holder, Dependant, Ask };
DarfOwner darfOwner(const tax::CalcResult& calc);
// The CPF typed in the box "CPF do Dependente": a sound CPF, one of the return's dependants, with
// rows in the monthly table ("Esse dependente não tem rendimentos!"). Empty when accepted.
std::vector<std::string> dependantFaults(const ReturnData& data, const tax::CalcResult& calc, const std::string& cpf);

// The numbers a kind has DARFs for in this return: the quotas 1 ... QTD_QUOTA, the months with
// tax left to pay, the donations of the fund; {0} for kinds of one DARF.
std::vector<int> darfNumbers(const DarfSource& source, const DarfRequest& request);

// The late-filing fine (kind 6) of a return whose tax due is `taxDue`, filed `monthsLate` months
// late: 1 % of the tax due a month, at least 165.74, at most 20 % of the tax due.
Decimal lateFilingFine(const tax::Edition& e, Decimal taxDue, int monthsLate);

// FAZONOME: the job name of a contributor's DARFs, "Darf Quota 3 do IRPF2022 - ANA SILVA";
// the name's words keep only letters, digits and blanks, so no path can come out of it.
std::string jobName(const Darf& d, const std::string& CANOATUAL, int lastNumber = 0);

// The texts handed to the payment site (sheet type 2) in its field order; refused for the funds'
// donations with "O código para doação para o ECA ou IDOSO somente no IRPF".
struct SiteValues {
  std::string cpf, birthDate, observation, code, dueDate, principal, fine, interest, total, period,
      reference, consolidation, quota = "0", saleDate, gainFlag;
};
struct SiteHandOver {
  std::optional<SiteValues> values;
  std::string refusal;
};
SiteHandOver siteValues(const Darf& d, const ReturnData& data);
// The hand-over as text, one "field: value" line each.
std::string siteText(const SiteValues& v);

}  // namespace tx::payments
