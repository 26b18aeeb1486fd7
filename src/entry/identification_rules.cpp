// The checks and derived values of the identification and return-data pages.
#include "tx/entry/identification_rules.h"

#include <array>

#include "tx/store/text.h"
#include "tx/tax/edition.h"
#include "tx/tax/quotas.h"

namespace tx::entry {

namespace {

FieldCheck refuse(std::vector<std::string> lines) { return {false, std::move(lines)}; }

std::string answer(std::string_view v) { return upperAscii(trimBlanks(v)); }

bool inYear(Date d, int year) { return !d.empty() && d.year() == year; }

std::string twoDigits(int year) {
  std::string s = std::to_string(year % 100);
  return s.size() == 1 ? "0" + s : s;
}

void blank(Record& r, std::string_view field) {
  const Layout* l = r.layout();
  if (!l) return;
  int i = l->find(field);
  if (i >= 0) r.at(i) = blankValue(l->fields[size_t(i)]);
}

void completeWithOneQuota(Record& imp09, Record& imp01) {
  for (Record* r : {&imp09, &imp01}) {
    r->set("USAPADRAO", std::string("N"));
    r->set("QTD_QUOTA", Decimal(1));
  }
}

}  // namespace

FieldCheck SNAO(std::string_view v) {
  std::string a = answer(v);
  if (a == "S" || a == "N") return {};
  return refuse({"Digite S de sim ou N de Não"});
}

FieldCheck MENSSIMNAO(std::string_view v, std::string_view words) {
  std::string a = answer(v);
  if (a == "S" || a == "N") return {};
  return refuse({"Informe com 'S'(Sim) ou 'N'(Não) " + std::string(words)});
}

FieldCheck CHECKEMAIL(std::string_view email) {
  const std::string e = trimBlanks(email);
  if (e.empty()) return {};
  const FieldCheck bad = refuse({"Email invalido"});
  const size_t at = e.find('@');
  if (at == std::string::npos) return bad;
  const std::string name = e.substr(0, at);
  const std::string after = e.substr(at + 1);
  const size_t dot = after.find('.');
  if (dot == std::string::npos) return bad;
  const std::string domain = after.substr(0, dot), rest = after.substr(dot + 1);
  if (name.size() <= 2 || domain.size() <= 2 || rest.size() <= 1) return bad;
  static constexpr std::string_view kForbidden = " *&%$#@!^~+=?|\\/<>,;";
  for (const std::string* part : {&name, &domain, &rest})
    if (part->find_first_of(kForbidden) != std::string::npos) return bad;
  return {};
}

FieldCheck tipoRelCheck(int n) {
  if (n >= 0 && n <= 5) return {};
  return refuse({"1 - Comunhão Universal de Bens", "2 - Comunhão Parcial de Bens  ", "3 - Separação de Bens         ",
                 "4 - União Estável             ", "5 - Parti. Final nos Aquestos "});
}

FieldCheck tipoContaCheck(int n) {
  if (n >= 1 && n <= 4) return {};
  return refuse({"1 - Conta corrente", "2 - Conta Poupança", "3 - Conta pagamento", "4 - PIX"});
}

FieldCheck emptyBankCheck(int kind, std::string_view bank) {
  if (!trimBlanks(bank).empty() || kind == 0 || kind == 4) return {};
  return refuse({"Informe o número do banco"});
}

FieldCheck agencyCheck(int kind, std::string_view agency) {
  if (!trimBlanks(agency).empty() || kind == 0 || kind == 4) return {};
  return refuse({"Informe a Agência!"});
}

FieldCheck ufCheck(std::string_view uf) {
  static constexpr std::array<std::string_view, 28> kStates = {
      "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
      "PB", "PR", "PE", "PI", "RN", "RS", "RJ", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};
  const std::string u = answer(uf);
  for (std::string_view s : kStates)
    if (u == s) return {};
  return refuse({"UF inválida"});
}

std::vector<std::string> bankNotAllowed(bool debit) {
  return {debit ? "Esse banco não está autorizado para débito automático!"
                : "Esse banco não está autorizado para depósito em conta",
          "A lista apresentada a seguir são os autorizados.", "Se outro banco desejado não estiver na lista faça a",
          "opção por PIX se a chave for o próprio CPF"};
}

bool bankForDebit(bool taxToPay, std::string_view DEBITAUT) { return taxToPay && answer(DEBITAUT) == "S"; }

AccountPicture PICBANCO(std::string_view bank, std::string_view account) {
  AccountPicture p{"@r !!!!!!!!!!!!!-!!", std::string(account)};
  if (trimBlanks(bank) != "104") return p;
  const std::string head = std::string(account.substr(0, std::min<size_t>(3, account.size())));
  if (head == "001" || head == "013") {
    p.picture = "@r !!!--!!!!!!!!-!";
    if (trimRight(account).size() == 14) p.account = std::string(account.substr(0, 3)) + std::string(account.substr(5, 9));
  } else if (head == "000" || head == "128" || head == "   " || account.empty()) {
    p.picture = "@r !!!!!!!!!!!!-!";
  }
  return p;
}

const std::vector<std::string>& caixaAccountHelp() {
  static const std::vector<std::string> lines = {
      "A conta da caixa pode ser preenchida de 2 modos:",
      "Se os 3 primeiros dígitos for a operaçao coloque",
      "os três primeiros dígitos e zeros antes do nro da conta.",
      "Não tendo essa operação (001) ou (013) ",
      "digite todos os números da conta, inclusive os zeros. ",
      "exemplos: (número de conta ficticio)            ",
      " '013--00012345-6' - conta com cod. de operação ",
      " '0009866543210'   - conta sem cod. de operação "};
  return lines;
}

Age ageAt(Date birth, Date when) {
  if (birth.empty() || when.empty() || when < birth) return {};
  int months = (when.year() - birth.year()) * 12 + (when.month() - birth.month());
  if (when.day() < birth.day()) --months;
  return {months / 12, months % 12};
}

bool debitEnterable(int quotas, Date today, Date delivered) {
  if (quotas <= 0) return false;
  return tax::VEJA_UMA_QUOTA(tax::edition2022(), "S", quotas, today, delivered).message.empty();
}

FieldCheck RETIFICA(Record& imp09, std::string_view value, std::string_view CANOATUAL,
                    const std::function<bool(const std::string&)>& askNew) {
  FieldCheck c = MENSSIMNAO(value, "");
  if (!c.ok || answer(value) != "S") return c;
  const bool current = !trimBlanks(imp09.str("RECIBOATU")).empty();
  const bool toRectify = !trimBlanks(imp09.str("NRORECIBO")).empty();
  if (current) {
    if (toRectify && !askNew("Uma nova retificadora?")) return {};
    imp09.set("NRORECIBO", imp09.str("RECIBOATU"));
    imp09.set("RECIBOATU", std::string());
    imp09.set("DENTREGA", Date());
    return {};
  }
  if (!toRectify)
    return {true,
            {"Para ser uma retificadora é necessário ter o campo",
             "Último recibo de 20" + std::string(CANOATUAL) + " preenchido"}};
  return {};
}

FieldCheck setAddressAbroad(Record& imp09, std::string_view field, std::string_view value) {
  FieldCheck c = MENSSIMNAO(value, "Se Brasil ou Exterior");
  if (!c.ok) return c;
  const std::string a = answer(value), other = a == "S" ? "N" : "S";
  const bool brazil = field == "EBRASIL";
  imp09.set(brazil ? "EBRASIL" : "EXTERIOR", a);
  imp09.set(brazil ? "EXTERIOR" : "EBRASIL", other);
  return c;
}

void spouseTotal(Record& imp09, Record& imp01) {
  Decimal t = imp09.num("I13_1C") + imp09.num("I13_2C") + imp09.num("I13_3C") + imp09.num("I13_5C") -
              imp09.num("I13_4C");
  imp09.set("I9_2", t);
  imp09.set("I9_3", t);
  imp01.set("I13_43", t);
}

void clearSpouseAmounts(Record& imp09, Record& imp01) {
  for (const char* f : {"I13_1C", "I13_2C", "I13_3C", "I13_4C", "I13_5C"}) imp09.set(f, Decimal());
  spouseTotal(imp09, imp01);
}

FieldCheck spouseFetchAnswer(std::string_view v) {
  if (answer(v) == "S" || answer(v) == "N") return {};
  return refuse({"Digite (S)im ou N)ão caso deseje transportar automáticamente os",
                 "valores da declaração do conjuge. Lembre-se que só deve ser ",
                 "respondido com S(sim) na declaração do conjuge contiver bens em comum."});
}

FieldCheck spouseManualAnswer(Record& imp09, Record& imp01, std::string_view v) {
  FieldCheck c = SNAO(v);
  if (!c.ok) return c;
  if (answer(v) == "S")
    return {true,
            {"Atenção! Somente deve-se lançar valores aqui se essa    ",
             "declaração for a que contiver os bens em comuns do casal.",
             "Isso feito errado é motivo para glosar uma declaração!   "}};
  clearSpouseAmounts(imp09, imp01);
  return c;
}

bool fetchesSpouse(const Record& imp09) {
  return !trimBlanks(imp09.str("CPFCONJU")).empty() && answer(imp09.str("I9_4")) == "S";
}

bool spouseAlsoFetches(const Record& spouse) { return answer(spouse.str("I9_4")) == "S"; }

const std::vector<std::string>& spouseAlsoFetchesQuestion() {
  static const std::vector<std::string> q = {"Na declaração do conjuge já está  marcada para buscar",
                                             "essas informações. Somente na declaração daquele que ",
                                             "estiver declarado os bens em comum pode estar marcado",
                                             "Deseja que o programa retire a marca da outra declaração?"};
  return q;
}

const std::vector<std::string>& spouseNotFound() {
  static const std::vector<std::string> m = {"ATENÇÃO!CPF do conjuge não foi localizado nenhuma pasta."};
  return m;
}

FieldCheck takeSpouseValues(Record& imp09, Record& imp01, const Record& spouse) {
  if (trimBlanks(spouse.str("USAPADRAO")).empty()) {
    clearSpouseAmounts(imp09, imp01);
    return {true,
            {"A declaração do conjuge não foi feita ou ainda ", "não foi definido o tipo do formulário. Verique!"}};
  }
  imp09.set("I13_1C", spouse.num("I13_20"));
  imp09.set("I13_2C", spouse.num("I13_44"));
  imp09.set("I13_3C", spouse.num("I13_45"));
  imp09.set("I13_4C", spouse.num("I13_35"));
  imp09.set("I13_5C", spouse.num("EXGSUSP"));
  spouseTotal(imp09, imp01);
  return {};
}

void stopSpouseFetching(Record& spouse) {
  spouse.set("I9_4", std::string("N"));
  for (const char* f : {"I13_1C", "I13_2C", "I13_3C", "I13_4C", "I13_5C", "I9_2", "I9_3"}) spouse.set(f, Decimal());
}

void finalReturnSet(Record& imp09, Record& imp01) {
  clearSpouseAmounts(imp09, imp01);
  imp09.set("I9_4", std::string("N"));
  imp09.set("I9_5", std::string("N"));
}

void judicialAnswered(Record& imp09, Record& imp01) {
  for (const char* f : {"CDPRO", "OCUPACAO", "EMAIL", "TITULO"}) blank(imp09, f);
  imp01.set("DecSaida", std::string("N"));
  blank(imp01, "DataSaida");
  completeWithOneQuota(imp09, imp01);
}

FieldCheck decisionDateCheck(Date partition, Date decision, int baseYear, bool over) {
  if (decision.empty()) return {};
  if (!partition.empty() && decision < partition)
    return refuse({"A data da decisão em julgado deve",
                   over ? "ser superior a data da sobrepartilha." : "ser superior a data da partilha."});
  if (!inYear(decision, baseYear))
    return refuse({"A data da decisão em julgado deve", "ser no ano da declaração 20" + twoDigits(baseYear)});
  return {};
}

FieldCheck deedDateCheck(Date deed, int baseYear, bool over) {
  if (deed.empty() || inYear(deed, baseYear)) return {};
  return refuse({over ? "A data da lavratura da sobrepartilha deve" : "A data da lavratura da partilha deve",
                 "ser no ano da declaração 20" + twoDigits(baseYear)});
}

FieldCheck leaveEstatePage(const Record& imp01) {
  if (answer(imp01.str("DecFinal")) != "S" || answer(imp01.str("Indsobre")) != "S" ||
      answer(imp01.str("IndPeS")) != "S" || answer(imp01.str("IndSfim")) != "S")
    return {};
  struct Need {
    const char* judicial;
    const char* decision;
    const char* deed;
    const char* whose;
  };
  for (const Need& n : {Need{"DecJudi2", "Datadecis2", "DataLavra2", "sobrepartilha"},
                        Need{"DecJudi", "Datadecis", "DataLavra", "partilha"}}) {
    const bool judicial = answer(imp01.str(n.judicial)) == "S";
    if (!imp01.date(judicial ? n.decision : n.deed).empty()) continue;
    return refuse({std::string(judicial ? "Informe a data da decisão judicial da " : "Informe a data da lavratura da ") +
                   n.whose + ".Sem a data o cálculo estará errado"});
  }
  return {};
}

bool asksCancelFinal(const Record& imp01) {
  return answer(imp01.str("DecFinal")) != "S" && trimBlanks(imp01.str("CpfInvent")) == "00000000000";
}

FieldCheck inventoryAnswer(std::string_view v) {
  FieldCheck c = SNAO(v);
  if (!c.ok) return c;
  if (answer(v) == "S") return {true, {"Retire o(s) nome(s) do(s) herdeiro(s) no bem", "que ainda está para inventariar"}};
  return {true, {"Recoloque o(s) nome(S) do(s) herdeiro(s) no bem", "que estava para inventariar e foram retirados"}};
}

FieldCheck halfOwnerCheck(std::string_view v, std::string_view CPFCONJU) {
  FieldCheck c = SNAO(v);
  if (!c.ok) return c;
  if (answer(v) == "S" && trimBlanks(CPFCONJU).empty())
    return refuse({"Não foi encontrado o CPF do(a) Meeiro(a) na tela de identificação!(F6)"});
  return c;
}

EstateBlocks estateBlocks(const Record& imp01) {
  const bool final = answer(imp01.str("DecFinal")) == "S";
  const bool over = answer(imp01.str("Indsobre")) == "S";
  const bool sameYear = final && over && answer(imp01.str("IndPeS")) == "S";
  return {final && (!over || sameYear), over};
}

void clearEstate(Record& imp01) {
  static const char* kFields[] = {"DecFinal", "AnoObito", "IndSfim", "Indsobre", "IndPeS", "Morte2", "InvConj",
                                  "Meeiro",   "DecSaida", "DataSaida"};
  for (const char* f : kFields) blank(imp01, f);
  static const char* kBlock[] = {"CpfInvent", "NomInvent", "EndInvent", "DataParti", "Datadecis", "nroProces",
                                 "VaraCivil", "Comarca",   "UFProces",  "DecJudi",   "DataLavra", "NomeCarto",
                                 "CnpjCarto", "MuniCarto", "Livrcarto", "FolhCarto"};
  for (const char* f : kBlock) {
    blank(imp01, f);
    blank(imp01, std::string(f) + "2");
  }
}

void departureSet(Record& imp09, Record& imp01, std::string_view value) {
  if (answer(value) == "S") {
    imp01.set("DecSaida", std::string("S"));
    imp01.set("DecFinal", std::string("N"));
    completeWithOneQuota(imp09, imp01);
  } else {
    imp01.set("DecSaida", std::string("N"));
    blank(imp01, "DataSaida");
    blank(imp01, "DataParti");
  }
}

FieldCheck departureDateCheck(Date d, int baseYear) {
  if (d.empty() || inYear(d, baseYear)) return {};
  return refuse({"O programa destina-se apenas a saída Definitiva ocorrida em 20" + twoDigits(baseYear)});
}

FieldCheck residentDateCheck(Date resident, Date departure, int baseYear) {
  if (resident.empty()) return {};
  if (FieldCheck c = departureDateCheck(resident, baseYear); !c.ok) return c;
  if (!departure.empty() && departure < resident) return refuse({"A data de residente deve ser anterior a de saída"});
  return {};
}

FieldCheck leaveDeparturePage(const Record& imp01) {
  if (answer(imp01.str("DecSaida")) == "S" && imp01.date("DataSaida").empty())
    return refuse({"Informe a data de saída. Sem ela o cálculo estará errado"});
  return {};
}

}  // namespace tx::entry
