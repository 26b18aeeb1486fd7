// The constants of exercise 2022 (base year 2021): tax tables, deduction limits, deadlines.
#include "tx/tax/edition.h"

namespace tx::tax {
namespace {

Decimal D(const char* s) { return *Decimal::parse(s); }
Date day(int y, int m, int d) { return *Date::ymd(y, m, d); }

Edition build() {
  Edition e;
  e.exercise = 2022;
  e.baseYear = 2021;
  const Date from = day(2021, 1, 1);

  e.annual.exemptUpTo = D("22847.76");
  e.annual.brackets = {{{D("33919.80"), D("0.075"), D("1713.58")},
                        {D("45012.60"), D("0.15"), D("4257.57")},
                        {D("55976.16"), D("0.225"), D("7633.51")},
                        {Decimal(), D("0.275"), D("10432.32")}}};
  e.monthly.exemptUpTo = D("1903.99");
  e.monthly.brackets = {{{D("2826.66"), D("0.075"), D("142.80")},
                         {D("3751.06"), D("0.15"), D("354.80")},
                         {D("4664.68"), D("0.225"), D("636.13")},
                         {Decimal(), D("0.275"), D("869.36")}}};
  e.rraDeductions = {D("142.79850"), D("354.79725"), D("636.12600"), D("869.36000")};

  e.dependantYear = D("2275.08");
  e.dependantMonth = D("189.59");
  e.educationCap = D("3561.50");
  e.simplifiedRate = D("0.20");
  e.simplifiedCap = D("16754.34");
  e.over65Month = D("1903.98");
  e.over65Year = D("22847.76");
  e.pensionCapRate = D("0.12");
  e.incentiveRate = D("0.06");
  e.directFundRate = D("0.03");
  e.onePercentRate = D("0.01");
  e.cashAlertDefault = 10;

  e.filingDeadline = day(2022, 5, 31);
  e.lastSingleQuotaDebit = day(2022, 5, 10);
  e.minimumQuota = D("50.00");
  e.maxQuotas = 8;
  e.simplifiedCapTaxFloor = D("8127.07");
  e.monthlyDollarRates = {D("4.0943"), D("4.1616"), D("4.3157"), D("4.7355"), D("5.2573"), D("5.8223"),
                          D("5.1877"), D("5.3485"), D("5.3846"), D("5.2722"), D("5.6166"), D("5.4848")};
  e.domesticEmployerShare = D("0.314286");
  e.lateDailyFineRate = D("0.33");
  e.lateFineCap = D("20");
  e.lateFilingMonthlyRate = D("1");
  e.lateFilingMinimum = D("165.74");
  e.lateFilingCap = D("20");
  e.darfMinimum = D("10.00");
  e.childrenNationalFund = "19091798000152";
  e.elderlyNationalFund = "19091758000100";

  auto money = [](Decimal v) { return v.toString(2); };
  e.described = {
      {"NBASEAN1..4", "22847.76; 33919.80; 45012.60; 55976.16", from, "limites das faixas da tabela anual"},
      {"NDEDUAN1..4", "1713.58; 4257.57; 7633.51; 10432.32", from, "parcela a deduzir das faixas 2 a 5 (anual)"},
      {"ALIQUOTAS", "0; 7.5; 15; 22.5; 27.5 %", from, "alíquotas das faixas 1 a 5"},
      {"NBASEME1..4", "1903.99; 2826.66; 3751.06; 4664.68", from, "limites da tabela mensal (carnê-leão, ano parcial)"},
      {"NDEDUME1..4", "142.80; 354.80; 636.13; 869.36", from, "parcela a deduzir da tabela mensal"},
      {"NDEDURRA1..4", "142.79850; 354.79725; 636.12600; 869.36000", from, "parcela a deduzir dos rendimentos acumulados"},
      {"NVALDEPANO", money(e.dependantYear), from, "dedução anual por dependente"},
      {"NVALDEPEN", money(e.dependantMonth), from, "dedução mensal por dependente (carnê-leão)"},
      {"NVALESCOL", money(e.educationCap), from, "limite de instrução por pessoa"},
      {"NDESCPRAD", "20 %, até " + money(e.simplifiedCap), from, "desconto simplificado"},
      {"NVALAPOSE", money(e.over65Month), from, "parcela isenta mensal de aposentadoria, maior de 65 anos"},
      {"NVALAPOSA", money(e.over65Year), from, "parcela isenta anual de aposentadoria, maior de 65 anos"},
      {"PREVCOMPL", "12 %", from, "limite da previdência complementar sobre o rendimento tributável"},
      {"INCENTIVO", "6 %; 3 % por fundo; 1 % códigos 45 e 46", from, "limites das deduções de incentivo sobre o imposto devido"},
      {"INDALERTA", "10 %", from, "percentual de alerta do caixa"},
      {"DENTREGA", e.filingDeadline.shown(), from, "prazo de entrega da declaração"},
      {"DDIADEBA", e.lastSingleQuotaDebit.shown(), from, "último dia para débito automático de quota única"},
      {"QUOTAMIN", money(e.minimumQuota), from, "valor mínimo da quota; até 8 quotas"},
      {"DOLARMES", "4.0943; 4.1616; 4.3157; 4.7355; 5.2573; 5.8223; 5.1877; 5.3485; 5.3846; 5.2722; 5.6166; 5.4848",
       from, "cotação do dólar de janeiro a dezembro nos valores mensais"},
      {"PATRONAL", "0.314286", from, "parte patronal do INSS do empregado doméstico nos valores mensais"},
      {"MULTAMORA", "0.33 % ao dia, até 20 %", from, "multa de mora do DARF pago em atraso"},
      {"MULTAENTR", "1 % ao mês do imposto devido; mínimo " + money(e.lateFilingMinimum) + ", até 20 %", from,
       "multa por atraso na entrega da declaração"},
      {"DARFMIN", money(e.darfMinimum), from, "DARF de valor inferior não é pago"},
  };
  return e;
}

}  // namespace

const Edition& edition2022() {
  static const Edition e = build();
  return e;
}

}  // namespace tx::tax
