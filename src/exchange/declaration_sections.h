// Private: the state shared by the writers of the document's sections, and the element helper
// that writes attributes in the document's value forms.
#pragma once

#include <array>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tx/exchange/declaration.h"
#include "tx/exchange/value_forms.h"

namespace tx::exchange::detail {

// An element being written: attributes in the order they are added.
class Element {
 public:
  explicit Element(pugi::xml_node node) : node_(node) {}
  Element child(const char* name) { return Element(node_.append_child(name)); }
  pugi::xml_node node() const { return node_; }

  Element& A(const char* name, Decimal v) { return put(name, CONVNRO(v, NumberForm::Amount)); }
  Element& I(const char* name, Decimal v) { return put(name, CONVNRO(v, NumberForm::Integer)); }
  Element& N(const char* name, Decimal v) { return put(name, CONVNRO(v, NumberForm::Plain)); }
  Element& M(const char* name, Decimal v) { return put(name, CONVNRO(v, NumberForm::Months)); }
  Element& R(const char* name, Decimal v) { return put(name, CONVNRO(v, NumberForm::Rate)); }
  Element& T(const char* name, std::string_view text) {
    return put(name, POEASPAS(text, TextForm::Transliterated));
  }
  Element& S(const char* name, std::string_view text) {
    return put(name, POEASPAS(text, TextForm::Stored));
  }
  Element& C(const char* name, std::string_view cpf) { return put(name, cpfMask(cpf)); }
  Element& D(const char* name, Date d) { return put(name, dateForm(d)); }
  // A literal value ("0,00", "serpro...").
  Element& L(const char* name, std::string_view value) { return put(name, std::string(value)); }

 private:
  // Every value leaves as printable ASCII; pugixml escapes what XML needs.
  Element& put(const char* name, const std::string& value) {
    node_.append_attribute(name).set_value(plainAscii(value).c_str());
    return *this;
  }
  pugi::xml_node node_;
};

// A person of the return other than an heir (MATDEP).
struct Person {
  int number = 0;
  std::string name, cpf, nit;
  int code = 0;
};

// Step 3 of GERAR: sums of the income from legal entities.
struct CompanySums {
  Decimal income, withheld, socialSecurity, thirteenth, thirteenthWithheld;
  std::string largestPayer;  // CNPJ of the largest income
  Decimal largest;
  bool anyLargest = false;
};

// Monthly income from individuals of one person (or all dependants together): months 1-12 and
// 13 the year.
struct MonthlyIncome {
  using Column = std::array<Decimal, 14>;
  Column work, rents, other, socialSecurity, abroad, cashBook, leaoDue, paid, dependants, alimony;
  bool any() const;
};

// The first pass over the payments.
struct PaymentSums {
  int count = 0;
  Decimal education, medical, alimony, alimonyDeed, pension, funpresp, sponsor;
  Decimal childrenGross, childrenNet, elderlyGross, elderlyNet, incentive, electoral;
  int childrenCount = 0, elderlyCount = 0, incentiveCount = 0;
};

// Everything the sections share while the document is written.
struct Sheet {
  const DeclarationInput& in;
  const ReturnData& data;
  const tax::CalcResult& calc;
  const Record& reg;  // IMP09
  const Record& tot;  // IMP01
  Declaration& out;

  std::string cpf, CCPF, CEXTER, dateTime;
  std::vector<Person> MATDEP;
  int NQT_DEPEND = 0;
  int NDEP = 0;  // alimony recipients written (the counter the income from individuals shows)
  CompanySums titular, dependants;  // kinds "J" and "D"
  Decimal pension13, pensionWithheld13Titular, pensionWithheld13Dependants, pensionWithheldTitular,
      pensionWithheldDependants, pensionSocialTitular, pensionSocialDependants;
  Decimal judicialDepositsDependants;
  PaymentSums pay;

  Sheet(const DeclarationInput& i, const Record& r, const Record& t, Declaration& o)
      : in(i), data(*i.data), calc(*i.calc), reg(r), tot(t), out(o) {}

  Decimal I13(int n) const { return calc.i13(n); }
  Decimal I3(int n) const { return calc.i3(n); }
  Decimal I4(int n) const { return calc.i4(n); }
  const Person* person(int number) const;
  void notice(std::vector<std::string> lines) { out.messages.push_back(std::move(lines)); }
};

// Identification attributes shared by copiaIdentificador, identificadorDec and
// identificadorDeclaracao (IDENTIF).
void IDENTIF(Element e, const Sheet& s);

// The sections, in the order the document holds them.
void writeTaxpayer(Element classe, Sheet& s);            // contribuinte
void writePeople(Element classe, Sheet& s);              // dependentes, alimentandos
void writeCompanyIncome(Element classe, Sheet& s);       // rendPJ, rendPJComExigibilidade
void writeIndividualIncome(Element classe, Sheet& s);    // rendPFTitular, rendPFDependente
void writeAccumulatedIncome(Element classe, Sheet& s);   // rendAcm
void writeExemptAndExclusive(Element classe, Sheet& s);  // rendIsentos, rendTributacaoExclusiva
void writePayments(Element classe, Sheet& s);  // impostoPago, herdeiros, pagamentos, doacoes
void writeWealth(Element classe, Sheet& s);    // bens, dividas
void writeEstate(Element classe, Sheet& s);    // espolio
void writeSummary(Element classe, Sheet& s);   // resumo ... saida
void writeVariableIncome(Element classe,
                         Sheet& s);         // rendaVariavel ... fundosInvestimentosDependente
bool writeRural(Element classe, Sheet& s);  // atividadeRural
bool writeCapitalGains(Element classe, Sheet& s);  // gcap

// The capital-gains section: the frame every item repeats (permanence dates, the declarant's
// country), the purchasers of an alienation, and the items of movables, shares and currency.
struct GainFrame {
  std::string cpf, country;
  Date from, to;
};
GainFrame gainFrame(const Sheet& s);
// The `adquirentes` list of an alienation; false when its names and numbers do not pair.
bool writePurchasers(Element parent, const Record& alienation);
struct OtherGainParents {
  Element movables, shares, currency;  // bensMoveis, pSocietarias, especie
};
// GCAP_MOVEL, GCAP_PARTSOC and GCAP_ESPECIE over the return's alienations of kinds 2, 3 and 5;
// false when one of them stops the export.
bool writeOtherGainItems(const OtherGainParents& to, Sheet& s, const GainFrame& f);

// The integer of a numeric field.
inline int intOf(Decimal d) {
  return int(d.toInt());
}

}  // namespace tx::exchange::detail

namespace tx::exchange::detail {
// Children's and elderly funds (colecaoEstatutoCriancaAdolescente, colecaoEstatutoIdoso).
void writeFunds(Element parent, Sheet& s);
// Electoral donations (doacoesEleitorais).
void writeElectoral(Element parent, Sheet& s);
}  // namespace tx::exchange::detail
