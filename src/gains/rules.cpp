// The legal constants of capital gains and variable income for base year 2021, with their acts.
#include "tx/gains/rules.h"

namespace tx::gains {
namespace {

Decimal D(const char* s) { return *Decimal::parse(s); }
Date day(int d, int m, int y) { return *Date::ymd(y, m, d); }

GainRules build() {
  GainRules r;
  r.progressiveFrom = day(1, 1, 2017);
  r.bands = {{{D("5000000"), D("0.15")},
              {D("10000000"), D("0.175")},
              {D("30000000"), D("0.20")},
              {Decimal(), D("0.225")}}};
  r.flatRate = D("0.15");
  r.realEstateFundRate = D("0.20");
  r.fr1Monthly = D("1.0060");
  r.fr2Monthly = D("1.0035");
  r.factorsCountFrom = day(1, 1, 1996);
  r.fr1From = day(14, 10, 2005);
  r.fr1Until = day(30, 11, 2005);
  r.smallValue = D("35000");
  r.smallValueShares = D("20000");
  r.singlePropertyLimit = D("440000");
  r.currencyExemptDollars = D("5000");
  r.commonRate = D("0.15");
  r.dayTradeRate = D("0.20");
  r.fundRate = D("0.20");
  return r;
}

}  // namespace

const GainRules& gainRules() {
  static const GainRules r = build();
  return r;
}

const std::vector<RuleInfo>& gainRuleSources() {
  static const std::vector<RuleInfo> list = {
      {"FAIXAS_GCAP", "15 % até 5.000.000; 17,5 % até 10.000.000; 20 % até 30.000.000; 22,5 % acima",
       day(1, 1, 2017), "Lei 8.981/1995 art. 21, redação da Lei 13.259/2016"},
      {"ALIQ_GCAP", "15 % (20 % quotas de FII) antes de 2017", day(1, 1, 1995),
       "Lei 8.981/1995 art. 21; Lei 8.668/1993 art. 18"},
      {"RED_7713", "5 % por ano de aquisição até 1988; 100 % até 1969", day(1, 1, 1989),
       "Lei 7.713/1988 art. 18"},
      {"FR1_FR2", "1/1,0060 ao mês até 11/2005; 1/1,0035 ao mês depois; contados de 01/01/1996",
       day(14, 10, 2005), "Lei 11.196/2005 art. 40"},
      {"PEQ_VALOR", "35.000,00 no mês; 20.000,00 para ações", day(1, 1, 2006),
       "Lei 9.250/1995 art. 22, redação da Lei 11.196/2005 art. 38"},
      {"UNICO_IMOVEL", "440.000,00", day(1, 1, 1996), "Lei 9.250/1995 art. 23"},
      {"APLIC_180_DIAS", "proporcional ao valor aplicado em imóvel residencial em 180 dias",
       day(16, 6, 2005), "Lei 11.196/2005 art. 39"},
      {"MOEDA_ESPECIE", "isento quando as alienações do ano somam até US$ 5.000,00", day(1, 1, 2000),
       "MP 2.158-35/2001 art. 24 § 2º"},
      {"RENDA_VARIAVEL", "15 % operações comuns; 20 % day trade; 20 % fundos imobiliários",
       day(1, 1, 2005), "Lei 11.033/2004 art. 2º; Lei 8.668/1993 art. 18"},
  };
  return list;
}

}  // namespace tx::gains
