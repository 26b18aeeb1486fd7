// The batch subcommands: loading and dumping returns as JSON, computing them.
#include "tx/shell/batch.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tx/entry/document_numbers.h"
#include "tx/entry/return_tables.h"
#include "tx/exchange/return_json.h"
#include "tx/shell/edition.h"
#include "tx/shell/startup.h"
#include "tx/store/catalogue.h"
#include "tx/store/code_lists.h"
#include "tx/store/layouts.h"
#include "tx/tax/calc.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

std::string withSlash(std::string p) {
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

std::string currentFolder() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string(".") : p.string();
}

// What the computation needs from the program folder: the Selic table and the dollar rate.
tax::CalcParams calcParams() {
  tax::CalcParams p;
  if (ABERTURA(51)) {
    Table* t = selectArea(51);
    t->setOrder(0);
    for (t->goTop(); !t->eof(); t->skip()) {
      std::string ym = trimRight(t->str("ANOMES"));
      if (ym.size() == 6 && ym.find_first_not_of("0123456789") == std::string::npos)
        p.selic[std::stoi(ym)] = t->num("TJM");
    }
    workAreas().close(51);
  }
  if (ABERTURA(43)) {
    Table* t = selectArea(43);
    t->goTop();
    if (!t->eof()) p.dollarRate = t->num("VAL_DOLAR");
    workAreas().close(43);
  }
  return p;
}

std::string calcLine(const std::string& cpf, const tax::CalcResult& r) {
  std::string line = "{\"CPF\":" + exchange::jsonString(cpf);
  line += ",\"USAPADRAO\":" + exchange::jsonString(r.USAPADRAO);
  line += ",\"DESPADRAO\":" + r.DESPADRAO.toString(2);
  line += ",\"IMPPGRE\":" + r.IMPPGRE.toString(2);
  line += ",\"QTD_QUOTA\":" + std::to_string(r.QTD_QUOTA);
  for (const auto& [name, value] : r.summaryLines()) line += ",\"" + name + "\":" + value.toString(2);
  line += "}";
  return line;
}

bool validCpfText(const std::string& cpf) {
  return cpf.size() == 11 && cpf.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool prepareBatch(const BatchOptions& o, std::ostream& err) {
  auto terminal = twoDigits(o.terminal);
  if (!terminal) {
    err << "Número de terminal inválido: " << o.terminal << "\n";
    return false;
  }
  StoreContext& ctx = storeContext();
  ctx.CANOATUAL = CANOATUAL;
  ctx.CANOANTER = CANOANTER;
  ctx.NUSU = *terminal;
  ctx.MOS_MENS = false;

  std::string program;
  if (o.programDir) {
    program = *o.programDir;
  } else {
    std::string env = std::string("DTX20") + CANOATUAL;
    ProgramFolder pf = resolveProgramFolder(getenv(env.c_str()), currentFolder(), getenv("XDG_DATA_HOME"), getenv("HOME"));
    if (!pf.warning.empty()) err << pf.warning << "\n";
    program = pf.path;
  }
  std::error_code ec;
  std::filesystem::create_directories(program, ec);
  if (!folderExists(program)) {
    err << "Pasta do programa " << program << " não encontrada\n";
    return false;
  }
  ctx.ARQDEF = withSlash(program);
  ctx.LOCTRAB = ctx.ARQDEF;
  std::string why;
  if (!installCodeLists(ctx.ARQDEF, nullptr, &why)) {
    err << why << "\n";
    return false;
  }

  std::string data;
  if (o.dataDir) {
    data = *o.dataDir;
  } else if (ABERTURA(42)) {
    Table* config = selectArea(42);
    if (config->seek(ctx.NUSU)) data = trimRight(config->str("ROTADOANO"));
    workAreas().close(42);
  }
  if (data.empty()) data = program;
  if (!folderExists(data)) {
    err << "A Pasta " << data << " não foi encontrada!\n";
    return false;
  }
  ctx.LOCARQ = withSlash(data);
  return true;
}

int batchLoad(const std::string& file, std::ostream& out, std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "Arquivo " << file << " não existe!\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = exchange::parseReturns(text.str(), clock());

  std::vector<ReturnData> good;
  for (auto& p : parsed)
    if (p.ok()) good.push_back(p.data);
  auto written = entry::writeReturns(good);

  int status = 0;
  size_t w = 0;
  for (size_t i = 0; i < parsed.size(); ++i) {
    const std::string cpf = parsed[i].data.cpf.empty() ? "?" : parsed[i].data.cpf;
    if (!parsed[i].ok()) {
      out << "ERRO " << cpf << " declaração " << (i + 1) << ": " << parsed[i].error << "\n";
      status = 1;
      continue;
    }
    const auto& o = written[w++];
    if (!o.error.empty()) {
      out << "ERRO " << cpf << ": " << o.error << "\n";
      status = 1;
    } else {
      out << "OK " << cpf << "\n";
    }
  }
  return status;
}

int batchDump(const std::string& cpf, std::ostream& out, std::ostream& err) {
  if (!validCpfText(cpf)) {
    err << "CPF " << cpf << " deve ter 11 dígitos\n";
    return 1;
  }
  ReturnData data;
  if (!entry::readReturn(cpf, data)) {
    err << "Não foi possível ler as tabelas da pasta " << storeContext().LOCARQ << "\n";
    return 1;
  }
  if (!data.single(9)) {
    err << "CPF " << cpf << " não está cadastrado na pasta " << storeContext().LOCARQ << "\n";
    return 1;
  }
  out << exchange::writeReturn(data, clock()) << "\n";
  return 0;
}

int batchCalc(const std::string& cpf, bool all, bool save, std::ostream& out, std::ostream& err) {
  if (!all && !validCpfText(cpf)) {
    err << "CPF " << cpf << " deve ter 11 dígitos\n";
    return 1;
  }
  tax::CalcParams params = calcParams();
  std::vector<std::string> cpfs = all ? entry::registerCpfs() : std::vector<std::string>{cpf};
  std::vector<ReturnData> toSave;
  int status = 0;
  {
    entry::ReturnReader reader;
    if (!reader.ok()) {
      err << "Não foi possível ler as tabelas da pasta " << storeContext().LOCARQ << "\n";
      return 1;
    }
    for (const auto& c : cpfs) {
      ReturnData data = reader.read(c);
      if (!data.single(9)) {
        err << "CPF " << c << " não está cadastrado na pasta " << storeContext().LOCARQ << "\n";
        status = 1;
        continue;
      }
      tax::CalcResult r = tax::calculate(data, params);
      out << calcLine(c, r) << "\n";
      if (save) {
        tax::writeBack(r, data);
        toSave.push_back(std::move(data));
      }
    }
  }
  if (save && !toSave.empty()) {
    for (const auto& o : entry::writeReturns(toSave)) {
      if (o.error.empty()) continue;
      err << "ERRO " << o.cpf << ": " << o.error << "\n";
      status = 1;
    }
  }
  return status;
}

int batchCodes(const std::string& table, const std::string& file, std::ostream& out, std::ostream& err) {
  const auto& lists = installedCodeLists();
  const Layout* layout = layoutNamed(table);
  bool installed = false;
  for (const auto& name : lists) installed = installed || (layout && name == layout->name);
  int number = 0;
  for (const auto& l : allLayouts())
    if (layout && &l.layout == layout) number = l.number;
  if (!installed || number == 0) {
    err << "Tabela " << table << " não é uma tabela de códigos\n";
    return 1;
  }
  CodeListResult rows = loadCodeListFile(file, *layout);
  if (!rows.ok) {
    err << rows.message << "\n";
    return 1;
  }
  // The code lists are shared tables: the whole table is locked for the change.
  if (!ABERTURA(number) || !FIL_LOCK(5)) {
    err << layout->name << ".DBF não está disponível\n";
    return 1;
  }
  Table* t = selectArea(number);
  Status s = t->zap();
  for (size_t i = 0; s && i < rows.rows.size(); ++i) {
    s = t->tryAppend();
    if (s) s = t->putRecord(rows.rows[i]);
    Status u = t->unlock();
    if (s) s = u;
  }
  workAreas().close(number);
  if (!s) {
    err << s.message << "\n";
    return 1;
  }
  out << layout->name << ": " << rows.rows.size() << " registros\n";
  return 0;
}

int batchUpdateCodes(std::ostream& out, std::ostream& err) {
  const CodeListUpdate u = updateCodeLists(storeContext().ARQDEF);
  auto line = [&](const std::string& table, const char* result, const std::string& reason = "") {
    nlohmann::json j{{"table", table}, {"result", result}};
    if (!reason.empty()) j["reason"] = reason;
    out << j.dump() << "\n";
  };
  for (const auto& t : u.replaced) line(t, "replaced");
  for (const auto& t : u.created) line(t, "created");
  for (const auto& t : u.kept) line(t, "kept", "alterada neste escritório");
  for (const auto& f : u.failed) {
    const auto colon = f.find(": ");
    line(f.substr(0, colon), "failed", colon == std::string::npos ? "" : f.substr(colon + 2));
    err << f << "\n";
  }
  return u.failed.empty() ? 0 : 1;
}

int batchCheckDoc(const std::string& kind, const std::string& value, std::ostream& out, std::ostream& err) {
  entry::KindCheck k = entry::checkDocument(kind, value);
  if (!k.known) {
    err << "Tipo de documento desconhecido: " << kind << " (cpf, caepf, cnpj, cpfcnpj, nit, nirf, renavam, recibo)\n";
    return 2;
  }
  if (!k.check.ok) {
    // A refusal without words (an empty number) still says why.
    if (k.check.message.empty()) err << "Número não informado\n";
    for (const auto& line : k.check.message) err << line << "\n";
    return 1;
  }
  out << trimRight(k.stored) << "\n";
  return 0;
}

}  // namespace tx::shell
