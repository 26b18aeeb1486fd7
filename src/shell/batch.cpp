// The batch subcommands: loading and dumping returns as JSON, computing them.
#include "tx/shell/batch.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "tx/entry/document_numbers.h"
#include "tx/entry/return_tables.h"
#include "tx/entry/return_checks.h"
#include "tx/exchange/return_json.h"
#include "tx/payments/cash_book.h"
#include "tx/reports/page_render.h"
#include "tx/reports/print_files.h"
#include "tx/reports/print_job.h"
#include "tx/reports/printers.h"
#include "tx/shell/edition.h"
#include "tx/shell/startup.h"
#include "tx/store/catalogue.h"
#include "tx/store/code_lists.h"
#include "tx/entry/blank_return.h"
#include "tx/store/layouts.h"
#include "tx/store/operator.h"
#include "tx/store/return_save.h"
#include "tx/store/text.h"
#include "tx/tax/calc.h"

namespace tx::shell {
namespace {

std::string currentFolder() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string(".") : p.string();
}

// The operator of a batch run: nobody is there to answer. Notices and status-line messages go
// to the error stream in the system's words; every question gets its cancelling answer ("N",
// or Cancel), so a batch run never agrees to anything on the operator's behalf.
class BatchOperator final : public Operator {
 public:
  explicit BatchOperator(std::ostream& err) : err_(&err) {}
  void messageLine(std::string_view text) override {
    std::string t = trimBlanks(text);
    if (!t.empty() && t != lastLine_) *err_ << t << "\n";
    lastLine_ = t;
  }
  std::string notice(std::string_view title, const std::vector<std::string>& lines, Box box) override {
    std::string text = trimBlanks(title);
    for (const auto& l : lines) {
      std::string t = trimBlanks(l);
      if (t.empty()) continue;
      text += (text.empty() ? "" : " ") + t;
    }
    std::string answer = box == Box::YesNo ? "N" : "";
    if (box == Box::YesNo) text += " (resposta: Não)";
    if (box == Box::YesNoCancel) text += " (resposta: Cancelar)";
    *err_ << text << "\n";
    return answer;
  }
  void progress(std::string_view) override {}
  bool escPending() override { return false; }
  void pause(int ms) override { usleep(useconds_t(ms) * 1000); }

 private:
  std::ostream* err_;
  std::string lastLine_;
};

// Opens catalogue table `number` when its file exists (a read-only run creates nothing).
bool openExisting(int number, bool readOnly) {
  if (readOnly) {
    auto e = catalogueEntry(number);
    if (!e || findFile(e->folder, e->name + ".DBF").empty()) return false;
  }
  return ABERTURA(number);
}

// False, naming the first missing one on `err`, when the data folder lacks a return table.
bool returnTablesPresent(std::ostream& err) {
  for (int n = 1; n <= 21; ++n) {
    auto e = catalogueEntry(n);
    if (e && !findFile(e->folder, e->name + ".DBF").empty()) continue;
    err << "A pasta " << storeContext().LOCARQ << " não contém as tabelas de declarações ("
        << (e ? e->name : std::to_string(n)) << ".DBF não existe)\n";
    return false;
  }
  return true;
}

bool g_readOnly = false;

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

// Reads each of `cpfs` from the data folder's return tables (each table opened once) and hands
// the registered ones to `each`; a CPF without a register record is named on `err` and sets
// *missing. False (told on `err`) when the tables could not be read.
bool forEachRegisteredReturn(const std::vector<std::string>& cpfs, std::ostream& err, bool* missing,
                             const std::function<void(const std::string&, ReturnData&)>& each) {
  entry::ReturnReader reader;
  if (!reader.ok()) {
    err << "Não foi possível ler as tabelas da pasta " << storeContext().LOCARQ << "\n";
    return false;
  }
  for (const auto& c : cpfs) {
    ReturnData data = reader.read(c);
    if (!data.single(9)) {
      err << "CPF " << c << " não está cadastrado na pasta " << storeContext().LOCARQ << "\n";
      *missing = true;
      continue;
    }
    each(c, data);
  }
  return true;
}

}  // namespace

// What the computation needs from the program folder: the Selic table and the dollar rate.
tax::CalcParams programCalcParams() {
  tax::CalcParams p;
  if (openExisting(51, g_readOnly)) {
    Table* t = selectArea(51);
    t->setOrder(0);
    for (t->goTop(); !t->eof(); t->skip()) {
      std::string ym = trimRight(t->str("ANOMES"));
      if (ym.size() == 6 && ym.find_first_not_of("0123456789") == std::string::npos)
        p.selic[std::stoi(ym)] = t->num("TJM");
    }
    workAreas().close(51);
  }
  if (openExisting(43, g_readOnly)) {
    Table* t = selectArea(43);
    t->goTop();
    if (!t->eof()) p.dollarRate = t->num("VAL_DOLAR");
    workAreas().close(43);
  }
  return p;
}

std::map<std::string, std::string> countryNames() {
  std::map<std::string, std::string> names;
  // A program folder without the installed country list prints blank names.
  if (findFile(storeContext().ARQDEF, "TABPAIS.DBF").empty() || !ABERTURA(60)) return names;
  Table* t = selectArea(60);
  t->setOrder(0);
  for (t->goTop(); !t->eof(); t->skip()) names[trimRight(t->str("CODPAIS"))] = trimRight(t->str("NOMPAIS"));
  workAreas().close(60);
  return names;
}

bool prepareBatch(const BatchOptions& o, std::ostream& err) {
  static BatchOperator batchOperator(err);
  setOperator(&batchOperator);
  g_readOnly = o.readOnly;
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
  if (!o.readOnly) std::filesystem::create_directories(program, ec);
  if (!folderExists(program)) {
    err << "Pasta do programa " << program << " não encontrada\n";
    return false;
  }
  ctx.ARQDEF = withSlash(program);
  ctx.LOCTRAB = ctx.ARQDEF;
  std::string why;
  if (!o.readOnly && !installCodeLists(ctx.ARQDEF, nullptr, &why)) {
    err << why << "\n";
    return false;
  }

  std::string data;
  if (o.dataDir) {
    data = *o.dataDir;
  } else if (openExisting(42, o.readOnly)) {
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
  // A save this terminal left unfinished is finished before anything reads the tables.
  if (Status s = finishUnfinishedSave(); !s) {
    err << s.message << "\n";
    return false;
  }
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

  // A return is checked as the entry screens check it: refused whole, or normalised.
  for (auto& p : parsed)
    if (p.ok()) p.error = entry::checkReturn(p.data);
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

std::optional<ReturnData> readRegisteredReturn(const std::string& cpf, std::ostream& err) {
  if (!validCpfText(cpf)) {
    err << "CPF " << cpf << " deve ter 11 dígitos\n";
    return std::nullopt;
  }
  if (!returnTablesPresent(err)) return std::nullopt;
  ReturnData data;
  if (!entry::readReturn(cpf, data)) {
    err << "Não foi possível ler as tabelas da pasta " << storeContext().LOCARQ << "\n";
    return std::nullopt;
  }
  if (!data.single(9)) {
    err << "CPF " << cpf << " não está cadastrado na pasta " << storeContext().LOCARQ << "\n";
    return std::nullopt;
  }
  return data;
}

int batchDump(const std::string& cpf, std::ostream& out, std::ostream& err) {
  auto data = readRegisteredReturn(cpf, err);
  if (!data) return 1;
  out << exchange::writeReturn(*data, clock()) << "\n";
  return 0;
}

int batchCalc(const std::string& cpf, bool all, bool save, std::ostream& out, std::ostream& err) {
  if (!all && !validCpfText(cpf)) {
    err << "CPF " << cpf << " deve ter 11 dígitos\n";
    return 1;
  }
  if (!returnTablesPresent(err)) return 1;
  tax::CalcParams params = programCalcParams();
  std::vector<std::string> cpfs = all ? entry::registerCpfs() : std::vector<std::string>{cpf};
  // --save: the totals of each return, and the return as it was read (a return saved by another
  // terminal after this read is left as that terminal saved it)
  std::vector<ReturnData> totals, asRead;
  bool missing = false;
  if (!forEachRegisteredReturn(cpfs, err, &missing, [&](const std::string& c, ReturnData& data) {
        if (save) asRead.push_back(data);
        tax::CalcResult r = tax::calculate(data, params);
        out << calcLine(c, r) << "\n";
        if (!save) return;
        const Record* imp01 = r.data.single(1);
        Record rec = imp01 ? *imp01 : entry::blankRecord(1, clock());
        tax::writeTotals(r, rec);
        ReturnData t;
        t.cpf = c;
        t.tables[1] = {rec};
        totals.push_back(std::move(t));
      }))
    return 1;
  int status = missing ? 1 : 0;
  if (save && !totals.empty()) {
    for (const auto& o : entry::writeReturns(totals, {1}, &asRead)) {
      if (o.error.empty()) continue;
      err << "ERRO " << o.cpf << ": " << o.error << "\n";
      status = 1;
    }
  }
  return status;
}

namespace {

// "1-4,9" -> 1 2 3 4 9; nullopt for anything else.
std::optional<std::vector<int>> pageList(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    size_t dash = part.find('-');
    auto number = [](const std::string& t) -> int {
      if (t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string::npos) return -1;
      return std::stoi(t);
    };
    int a = number(part.substr(0, dash)), b = dash == std::string::npos ? a : number(part.substr(dash + 1));
    if (a < 1 || b < a) return std::nullopt;
    for (int p = a; p <= b; ++p) out.push_back(p);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string timeText(long seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
  return buf;
}

}  // namespace

reports::JobSettings programJobSettings() {
  reports::JobSettings js;
  js.NUSU = storeContext().NUSU;
  js.CANOATUAL = CANOATUAL;
  js.CANOANTER = CANOANTER;
  js.CANOANTES = CANOANTES;
  js.today = clock().today();
  js.timeText = timeText(clock().secondsOfDay());
  js.LOCTRAB = storeContext().LOCTRAB;
  return js;
}

int batchPrint(const PrintRequest& q, std::ostream& out, std::ostream& err) {
  if (!q.all && !validCpfText(q.cpf)) {
    err << "CPF " << q.cpf << " deve ter 11 dígitos\n";
    return 1;
  }
  if (q.what < 1 || q.what > 16) {
    err << "--what deve ser de 1 a 16\n";
    return 1;
  }
  if (q.txt.empty() && q.pdf.empty() && q.printer.empty()) {
    err << "Informe --txt, --pdf ou --printer\n";
    return 1;
  }
  reports::JobSettings js = programJobSettings();
  js.QUEIMP = q.what;
  js.QUEPAG = q.set;
  js.QUECON = q.all ? 3 : 1;
  js.NRO_VIAS = q.copies < 1 || q.copies > 9 ? 1 : q.copies;
  js.NROLINHAS = q.lines < 50 || q.lines > 66 ? 60 : q.lines;
  if (!q.pages.empty()) {
    auto pages = pageList(q.pages);
    if (!pages) {
      err << "--pages inválido: " << q.pages << "\n";
      return 1;
    }
    js.pages = *pages;
  }

  tax::CalcParams params = programCalcParams();
  const auto countries = countryNames();
  std::vector<std::string> cpfs = q.all ? entry::registerCpfs() : std::vector<std::string>{q.cpf};
  reports::PrintJob job(js);
  // Page 10: the cash book (report types 4 and 10), the whole year.
  job.producers[10] = [](reports::DeclarationPrinter& p) { payments::LIVRO_CAIXA(p, {}); };
  bool missing = false;
  int status = 0;
  if (!forEachRegisteredReturn(cpfs, err, &missing, [&](const std::string&, ReturnData& data) {
        tax::CalcResult r = tax::calculate(data, params);
        if (std::string e = job.addContributor({&r.data, &r, &countries}); !e.empty()) {
          err << e << "\n";
          status = 1;
        }
      }))
    return 1;
  if (missing) status = 1;
  if (std::string e = job.writeJobFile(); !e.empty()) {
    err << job.jobFilePath() << ": " << e << "\n";
    return 1;
  }
  std::string bytes = job.printFile();
  if (!reports::dropTrailingFormFeed(bytes)) {
    err << "Nada para imprimir!!\n";
    return 1;
  }
  auto pages = reports::paginate(bytes);
  const std::string name = reports::jobName(q.what, CANOATUAL, q.all ? std::string("TODOS") : q.cpf);
  std::string line = "{\"pages\":" + std::to_string(pages.size());
  if (!q.txt.empty()) {
    if (std::string e = reports::writePrivateFile(q.txt, bytes); !e.empty()) {
      err << q.txt << ": " << e << "\n";
      return 1;
    }
    line += ",\"txt\":" + exchange::jsonString(q.txt);
  }
  if (!q.pdf.empty()) {
    if (std::string e = reports::renderPdf(pages, q.pdf, name); !e.empty()) {
      err << e << "\n";
      return 1;
    }
    line += ",\"pdf\":" + exchange::jsonString(q.pdf);
  }
  if (!q.printer.empty()) {
    reports::SendOutcome sent = reports::sendPrintFile(q.printer, storeContext().LOCTRAB, name);
    if (!sent.error.empty()) {
      err << sent.error << "\n";
      return 1;
    }
    line += ",\"printer\":" + exchange::jsonString(q.printer);
  }
  out << line << "}\n";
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
  // One replacement, memo texts and all: other terminals read the old list or the new one.
  Status s = selectArea(number)->replaceRecords(rows.rows);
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
