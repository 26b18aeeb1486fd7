// PREPARA: one return sent to the official program, from the recomputation to the register.
#include "tx/exchange/export_return.h"

#include <cctype>

#include "tx/entry/return_tables.h"
#include "tx/exchange/declaration.h"
#include "tx/store/catalogue.h"
#include "tx/store/char_folding.h"
#include "tx/store/text.h"

namespace tx::exchange {
namespace {

std::string foldedUpper(std::string_view s) {
  return upperAscii(trimBlanks(foldToAscii(s)));
}

// Opens a shared table for reading, leaving an area the program already uses as it was.
template <typename F>
void scan(int number, F each) {
  const bool wasOpen = workAreas().table(number) != nullptr;
  if (!wasOpen && !ABERTURA(number)) return;
  Table* t = selectArea(number);
  t->setOrder(0);
  for (t->goTop(); !t->eof(); t->skip()) each(*t);
  if (!wasOpen) workAreas().close(number);
}

// The register's changes after a return was placed, under a record lock. False when the record
// could not be had.
bool writeRegister(const std::string& cpf, const RegisterChanges& c, const ExportSettings& s) {
  const bool wasOpen = workAreas().table(9) != nullptr;
  if (!wasOpen && !ABERTURA(9)) return false;
  Table* t = selectArea(9);
  t->setOrder(1);  // by CPF
  bool ok = false;
  if (t->seek(Value(cpf)) && REC_LOCK(5)) {
    Status st = t->put("DENTREGA", c.delivered);
    if (st && c.markDebit) st = t->put("DEBITAUT", std::string("S"));
    if (st && c.clearAreaCode) st = t->put("DDDTEL", std::string());
    if (st && s.ENV_STAT == 1) st = t->put("ESTATUS", Decimal(s.OPC_TRAN));
    Status u = t->unlock();
    ok = st && u;
  }
  if (!wasOpen) workAreas().close(9);
  return ok;
}

}  // namespace

ReferenceNames::ReferenceNames() {
  for (int number : {64, 94})
    scan(number, [&](Table& t) {
      std::string key = foldedUpper(t.str("NOMEMUNI")) + trimBlanks(t.str("UNIFED"));
      municipalities_.emplace(key, trimBlanks(t.str("NROMUNI")));  // the first table wins
    });
  scan(60, [&](Table& t) {
    countries_.emplace(trimBlanks(t.str("CODPAIS")), trimRight(t.str("NOMPAIS")));
  });
}

std::string ReferenceNames::municipality(const std::string& name, const std::string& uf) const {
  auto it = municipalities_.find(foldedUpper(name) + foldedUpper(uf));
  return it == municipalities_.end() ? std::string() : it->second;
}

std::string ReferenceNames::country(const std::string& code) const {
  auto it = countries_.find(trimBlanks(code));
  return it == countries_.end() ? std::string() : it->second;
}

ExportOutcome exportReturn(const ReturnData& data, const ExportSettings& settings,
                           const ReferenceNames& names) {
  ExportOutcome o;
  o.cpf = data.cpf;
  const Record* reg = data.single(9);
  if (!reg) {
    o.error = {"CPF " + data.cpf + " não está cadastrado"};
    return o;
  }
  if (settings.official.folder.empty()) {
    o.error = {"Preencha em Env Receita o Local onde está o programa da receita"};
    return o;
  }
  tax::CalcResult calc = tax::calculate(data, settings.params);
  auto confirmed = [&](std::vector<std::string> question, const char* refusal) {
    if (settings.confirm && settings.confirm(question)) return true;
    o.error = {refusal};
    return false;
  };
  if (calc.SALDO < Decimal() && !confirmed({"ATENÇÃO! Essa declaração NÃO DEVE ser transferida ",
                                            "nessas condições. Ela está com PROBLEMAS de CAIXA.",
                                            "            Continua assim mesmo ?            "},
                                           "Declaração com PROBLEMAS de CAIXA"))
    return o;
  if (!trimBlanks(reg->str("RECIBOATU")).empty() &&
      !confirmed({"ATENÇÃO! Essa declaração já  foi entregue na receita.  ",
                  "Se transferir novamente pode alterar dados já transmitidos",
                  "             Continua assim mesmo ?                "},
                 "Declaração já entregue na receita"))
    return o;

  DeclarationInput in;
  in.data = &calc.data;
  in.calc = &calc;
  in.edition = settings.params.edition;
  in.today = settings.params.today.empty() ? clock().today() : settings.params.today;
  in.secondsOfDay = clock().secondsOfDay();
  in.municipality = [&](const std::string& n, const std::string& uf) {
    return names.municipality(n, uf);
  };
  in.countryName = [&](const std::string& code) { return names.country(code); };
  in.askDebit = settings.askDebit;
  in.xmlNamespace = declarationNamespace(settings.official);
  Declaration doc = GERAR(in);
  o.messages = doc.messages;
  o.NROGAN = doc.NROGAN;
  if (!doc.ok()) {
    o.error = {"Os dados não foram transferidos para o programa da receita!"};
    return o;
  }
  Placement p = DISQUETE(settings.official, data.cpf, doc.xml);
  if (!p.ok) {
    o.error = p.error;
    return o;
  }
  o.ok = true;
  o.path = p.path;
  if (!writeRegister(data.cpf, doc.changes, settings))
    o.messages.push_back({"A declaração foi transferida, mas o cadastro do CPF " + data.cpf +
                          " não pôde ser atualizado"});
  return o;
}

ExportOutcome PREPARA(const std::string& cpf, const ExportSettings& settings,
                      const ReferenceNames& names) {
  ReturnData data;
  if (!entry::readReturn(cpf, data)) {
    ExportOutcome o;
    o.cpf = cpf;
    o.error = {"Não foi possível ler as tabelas da pasta " + storeContext().LOCARQ};
    return o;
  }
  if (!data.single(9)) {
    ExportOutcome o;
    o.cpf = cpf;
    o.error = {"CPF " + cpf + " não está cadastrado na pasta " + storeContext().LOCARQ};
    return o;
  }
  ExportOutcome o = exportReturn(data, settings, names);
  o.name = trimBlanks(data.single(9)->str("NOMECONTR"));
  return o;
}

}  // namespace tx::exchange
