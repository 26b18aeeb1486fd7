// GERAR: the document of one return, section by section in the order the official program
// reads them.
#include <sstream>

#include "declaration_sections.h"
#include "tx/store/text.h"

namespace tx::exchange {
namespace detail {

bool MonthlyIncome::any() const {
  for (const Column* c : {&work, &rents, &other, &socialSecurity, &abroad, &cashBook, &leaoDue,
                          &paid, &dependants, &alimony})
    if ((*c)[13] > Decimal()) return true;
  return false;
}

const Person* Sheet::person(int number) const {
  for (const auto& p : MATDEP)
    if (p.number == number) return &p;
  return nullptr;
}

void IDENTIF(Element e, const Sheet& s) {
  const Record& r = s.reg;
  std::string result = "IAR";
  if (s.I13(38).isZero()) result = s.I13(36).isZero() ? "SSI" : "IAP";
  std::string kind = "A";
  if (s.tot.str("DECFINAL") == "S")
    kind = "E";
  else if (s.tot.str("DECSAIDA") == "S")
    kind = "S";
  e.L("cpf", s.CCPF)
      .L("dataUltimoAcesso", s.dateTime)
      .L("declaracaoRetificadora", r.str("RETIFICA") == "S" ? "1" : "0")
      .L("enderecoDiferente", r.str("NOVOEND") == "S" ? "1" : "0")
      .L("exercicio", std::to_string(s.in.edition->exercise))
      .L("inNovaDeclaracao", "0")
      .L("inUtilizouAPP", "0")
      .L("inUtilizouAssistidaFontePagadora", "0")
      .L("inUtilizouAssistidaPlanoSaude", "0")
      .L("inUtilizouOnLine", "0")
      .L("inUtilizouPGD", "1")
      .L("inUtilizouRascunho", "0")
      .L("inUtilizouSalvarRecuperarOnLine", "0")
      .T("nome", r.str("NOMECONTR"))
      .S("numReciboDecRetif", r.str("NRORECIBO"))
      .L("numReciboTransmitido", "0000000000")
      .S("numeroReciboDecAnterior", r.str("RECIBOANT"))
      .L("prepreenchida", "0")
      .L("resultadoDeclaracao", result)
      .L("tipoDeclaracao", s.calc.USAPADRAO == "S" ? "1" : "0")
      .L("tipoDeclaracaoAES", kind)
      .L("tpIniciada", "1")
      .L("transmitida", "0")
      .L("versaoBeta", "N");
}

namespace {

// MATDEP and NQT_DEPEND (step 2), the sums of the income from legal entities (step 3).
void prepare(Sheet& s) {
  for (const Record& p : s.data.records(3)) {
    int code = intOf(p.num("CODIDEPEN"));
    if (code == 100) continue;
    s.MATDEP.push_back({intOf(p.num("NRODEPEN")), trimRight(p.str("NOMEDEPEN")),
                        trimRight(p.str("CPFDEPEN")), trimRight(p.str("NITDEPEN")), code});
    if (code < 97) ++s.NQT_DEPEND;
  }
  for (const Record& r : s.data.records(2)) {
    std::string kind = r.str("I1_1");
    if (kind != "J" && kind != "D") continue;
    CompanySums& k = kind == "J" ? s.titular : s.dependants;
    k.income += r.num("I1_4");
    if (r.num("I1_18") > Decimal()) {
      s.pension13 += r.num("I1_7");
      (kind == "J" ? s.pensionWithheld13Titular : s.pensionWithheld13Dependants) += r.num("I1_39");
      (kind == "J" ? s.pensionWithheldTitular : s.pensionWithheldDependants) += r.num("I1_5");
      (kind == "J" ? s.pensionSocialTitular : s.pensionSocialDependants) += r.num("I1_6");
    } else {
      k.withheld += r.num("I1_5");
      k.socialSecurity += r.num("I1_6");
      k.thirteenth += r.num("I1_7");
      k.thirteenthWithheld += r.num("I1_39");
    }
    if (!k.anyLargest || r.num("I1_4") > k.largest) {
      k.anyLargest = true;
      k.largest = r.num("I1_4");
      k.largestPayer = trimRight(r.str("I1_3"));
    }
  }
}

}  // namespace
}  // namespace detail

Declaration GERAR(const DeclarationInput& in) {
  using namespace detail;
  Declaration out;
  const Record* reg = in.data ? in.data->single(9) : nullptr;
  const Record* tot = in.data ? in.data->single(1) : nullptr;
  if (!reg || !tot || !in.calc) {
    out.error = "Declaração sem registro de identificação";
    return out;
  }
  Sheet s(in, *reg, *tot, out);
  s.cpf = in.data->cpf;
  s.CCPF = cpfMask(s.cpf);
  s.CEXTER = reg->str("EBRASIL") == "N" ? "1" : "0";
  s.dateTime = dateTimeForm(in.today, in.secondsOfDay);
  prepare(s);

  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  Element classe(doc.append_child("classe"));
  if (!in.xmlNamespace.empty()) classe.L("xmlns", in.xmlNamespace);
  classe.L("classeJava", "serpro.ppgd.irpf.DeclaracaoIRPF")
      .L("dataHoraSalvamento", s.dateTime);

  writeTaxpayer(classe, s);
  writePeople(classe, s);
  writeCompanyIncome(classe, s);
  writeIndividualIncome(classe, s);
  writeAccumulatedIncome(classe, s);
  writeExemptAndExclusive(classe, s);
  writePayments(classe, s);
  writeWealth(classe, s);
  writeEstate(classe, s);
  writeSummary(classe, s);
  writeVariableIncome(classe, s);
  if (!writeRural(classe, s) || !writeCapitalGains(classe, s)) {
    if (out.error.empty())
      out.error = "Os dados não foram transferidos para o programa da receita!";
    return out;
  }
  IDENTIF(classe.child("copiaIdentificador"), s);

  std::ostringstream text;
  doc.save(text, "", pugi::format_raw, pugi::encoding_utf8);
  out.xml = text.str();
  return out;
}

}  // namespace tx::exchange
