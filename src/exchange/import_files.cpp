// The import on disk: the official program's folders searched (any case), one file imported into
// the data folder with the save of returns, and the transmitted returns looked up by CPF
// (BUSCAREC) and summarised by year (BUSCAESTA).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "tx/entry/return_tables.h"
#include "tx/exchange/carne_leao_file.h"
#include "tx/exchange/import_return.h"
#include "tx/store/catalogue.h"
#include "tx/store/maintenance.h"
#include "tx/store/codepage.h"
#include "tx/store/text.h"
#include "tx/tax/edition.h"

namespace tx::exchange {
namespace {

namespace fs = std::filesystem;

bool readBytes(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// The entries of a folder whose upper-cased name satisfies `want`, by name.
std::vector<fs::path> entries(const std::string& folder, const std::function<bool(const std::string&)>& want) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::error_code fe;
    if (!e.is_regular_file(fe)) continue;
    if (want(upperAscii(e.path().filename().string()))) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The sub-folder of `parent` named `name` in any case ("" when there is none).
std::string caselessFolder(const std::string& parent, const std::string& name) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(parent, ec)) {
    std::error_code fe;
    if (e.is_directory(fe) && upperAscii(e.path().filename().string()) == upperAscii(name)) return e.path().string();
  }
  return {};
}

bool hasExtension(const std::string& upperName, const char* ext) {
  const std::string e = std::string(".") + ext;
  return upperName.size() > e.size() && upperName.compare(upperName.size() - e.size(), e.size(), e) == 0;
}

// The receipt file beside a declaration file: same name, extension .REC in any case.
std::string receiptBeside(const fs::path& declaration) {
  const std::string stem = upperAscii(declaration.stem().string());
  auto found = entries(declaration.parent_path().empty() ? "." : declaration.parent_path().string(),
                       [&](const std::string& n) { return n == stem + ".REC"; });
  return found.empty() ? std::string() : found.front().string();
}

// The characters `from`-`to` (1-based) of a text, cut at its end.
std::string part(const std::string& s, size_t from, size_t to) {
  if (from > s.size()) return {};
  return s.substr(from - 1, std::min(s.size(), to) - (from - 1));
}

std::string readError(const std::string& path) { return "Erro de leitura " + path; }

}  // namespace

std::string transmittedFolder(const std::string& ROTAJAVA, int exercise, std::string* why) {
  auto fail = [&](std::vector<std::string> lines) {
    if (why) {
      why->clear();
      for (const auto& l : lines) *why += (why->empty() ? "" : " ") + l;
    }
    return std::string();
  };
  const std::string rota = trimBlanks(ROTAJAVA);
  if (rota.empty()) return fail({"Preencha em Env Receita o Local onde está o programa da receita"});
  const std::string up = upperAscii(rota);
  // The component "APLICACAO": the program's folder lies before it.
  size_t at = std::string::npos;
  for (size_t p = up.find("APLICACAO"); p != std::string::npos; p = up.find("APLICACAO", p + 1))
    if ((p == 0 || up[p - 1] == '/' || up[p - 1] == '\\') &&
        (p + 9 == up.size() || up[p + 9] == '/' || up[p + 9] == '\\')) {
      at = p;
      break;
    }
  if (at == std::string::npos || at == 0)
    return fail({"Na pasta " + rota + " não existe nenhuma declaração transmitida!",
                 "Confira a pasta local do programa da Receita!"});
  std::string program = rota.substr(0, at - 1);
  if (exercise != 0) {
    // The year of the program's own folder (".../IRPF2022"), its last component only.
    const size_t slash = program.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t year = std::string::npos;
    for (size_t p = start; p + 4 <= program.size(); ++p)
      if (program.compare(p, 2, "20") == 0 && std::isdigit(static_cast<unsigned char>(program[p + 2])) &&
          std::isdigit(static_cast<unsigned char>(program[p + 3])))
        year = p;
    if (year == std::string::npos)
      return fail({"Na pasta " + rota + " não existe nenhuma declaração transmitida!",
                   "Confira a pasta local do programa da Receita!"});
    program.replace(year, 4, std::to_string(exercise));
  }
  std::string found = caselessFolder(program, "TRANSMITIDAS");
  return found.empty() ? program + "/TRANSMITIDAS" : found;
}

std::vector<Candidate> listCandidates(const std::string& folder, ImportMode mode, int exercise,
                                      std::vector<std::string>* skipped) {
  const int base = exercise - 1;
  std::vector<Candidate> list;
  std::vector<fs::path> files;
  for (const char* ext : {"DBK", "DEC", "BAK"})
    for (auto& p : entries(folder, [&](const std::string& n) { return hasExtension(n, ext); })) files.push_back(p);
  auto skip = [&](const fs::path& p, const std::string& why) {
    if (skipped) skipped->push_back(p.filename().string() + ": " + why);
  };
  const bool pre = mode == ImportMode::PreFilled;
  for (const auto& p : files) {
    const std::string name = p.filename().string();
    if (pre && upperAscii(part(name, 13, 24)) != "IRPF-PP-" + std::to_string(base)) continue;
    std::string bytes;
    if (!readBytes(p.string(), bytes)) {
      skip(p, "Erro de leitura");
      continue;
    }
    std::vector<std::string> lines = officialLines(std::string_view(bytes).substr(0, 1 << 16));
    if (lines.empty()) {
      skip(p, "arquivo vazio");
      continue;
    }
    const std::string& head = lines[0];
    const std::string yearText = pre ? part(head, 20, 23) : part(head, 9, 12);
    const int year = yearText.size() == 4 && yearText.find_first_not_of("0123456789") == std::string::npos
                         ? std::stoi(yearText)
                         : 0;
    if (year != base && year != exercise) {
      skip(p, "declaração de outro exercício");
      continue;
    }
    Candidate c;
    c.path = p.string();
    c.file = name;
    c.year = year;
    const std::string code = part(head, 17, 20);
    if (pre) c.origin = "Pre" + part(name, 18, 19);
    else if (code == "2421") c.origin = "Final" + part(name, 30, 34);
    else if (code == "2420") c.origin = "Saida" + part(name, 30, 34);
    else c.origin = part(head, 1, 5) + part(name, 30, 34);
    c.origin += std::to_string(year % 100);
    const size_t idLine = pre ? 2 : 1;
    if (lines.size() <= idLine || lines[idLine].substr(0, 2) != "16") {
      skip(p, "Leiaute diferente do esperado.Não é possível converter");
      continue;
    }
    const std::string& id = lines[idLine];
    c.cpf = trimBlanks(part(id, 3, 13));
    c.name = cp850ToUtf8(trimRight(part(id, 14, 66)));
    c.rectification = part(id, 389, 389) == "S";
    list.push_back(std::move(c));
  }
  // A rectification takes the place of the first return of the same CPF and year.
  std::erase_if(list, [&](const Candidate& c) {
    if (c.rectification || part(c.origin, 6, 10) != "ORIGI") return false;
    for (const auto& other : list)
      if (other.rectification && other.cpf == c.cpf && other.year == c.year) {
        if (skipped) skipped->push_back(c.file + ": substituída pela retificadora " + other.file);
        return true;
      }
    return false;
  });
  std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.name < b.name; });
  return list;
}

FileImport importFile(const std::string& path, ImportMode mode, const ImportHelpers& helpers, const Clock& clock,
                      bool createMissing) {
  FileImport out;
  out.file = path;
  std::string bytes;
  if (!readBytes(path, bytes)) {
    out.error = readError(path);
    return out;
  }
  const fs::path p(path);
  const std::string upperName = upperAscii(p.filename().string());
  const int exercise = tax::edition2022().exercise;

  // The return in the folder, and whether another terminal has it open.
  auto existingReturn = [&](const std::string& cpf, ReturnData& data) -> bool {
    entry::ReturnReader reader;
    if (!reader.ok()) {
      out.error = "Não foi possível ler as tabelas da pasta " + storeContext().LOCARQ;
      return false;
    }
    data = reader.read(cpf);
    if (const Record* reg = data.single(9)) {
      const std::string at = trimRight(reg->str("NUSUAT"));
      if (!at.empty() && at != storeContext().NUSU) {
        out.error = "Declaração em uso no terminal " + at + ": não importada";
        return false;
      }
    }
    return true;
  };
  auto save = [&](const ReturnData& data, std::vector<int> tables) {
    auto written = entry::writeReturns({data}, std::move(tables));
    if (!written.empty() && !written[0].error.empty()) {
      out.error = written[0].error;
      return;
    }
    out.ok = true;
  };

  if (mode == ImportMode::CarneLeao) {
    const int baseYear = tax::edition2022().baseYear;
    CarneLeaoFile f = readCarneLeaoFile(bytes, p.filename().string(), baseYear);
    if (!f.ok()) {
      out.error = f.problem().message();
      return out;
    }
    out.cpf = f.cpf;
    ReturnData data;
    if (!existingReturn(f.cpf, data)) return out;
    if (!data.single(9)) {
      out.error = "O contribuinte " + f.taxpayer +
                  " não foi localizado em nenhum das pastas logo não será  possível gravar o livro caixa";
      return out;
    }
    applyCarneLeao(f, data, baseYear);
    save(data, {1, 2, 9});
    return out;
  }
  if (hasExtension(upperName, "REC")) {
    ReceiptFile r = readReceiptFile(bytes, p.filename().string());
    if (!r.ok()) {
      out.error = r.problem().message();
      return out;
    }
    out.cpf = r.cpf;
    ReturnData data;
    if (!existingReturn(r.cpf, data)) return out;
    if (!data.single(9)) {
      out.error = "O contribuinte " + r.cpf + " não foi localizado nesta pasta: não será possível gravar o recibo";
      return out;
    }
    applyReceipt(r, exercise, data);
    save(data, {9, 11});
    return out;
  }
  if (!hasExtension(upperName, "DEC") && !hasExtension(upperName, "DBK") && !hasExtension(upperName, "BAK")) {
    out.error = "O arquivo não é uma declaração (.DEC, .DBK, .BAK) nem um recibo (.REC)";
    return out;
  }
  if (trimBlanks(bytes).empty()) {
    out.error = "arquivo vazio";
    return out;
  }
  DeclarationFile f = readDeclarationFile(bytes, p.filename().string(), mode == ImportMode::PreFilled);
  if (!f.ok()) {
    out.error = f.problem().message();
    return out;
  }
  out.cpf = f.header.cpf;
  std::optional<ReceiptFile> receipt;
  const bool currentFile = mode == ImportMode::PreFilled || f.header.year == exercise;
  if (const std::string rec = receiptBeside(p); !rec.empty() && currentFile && mode != ImportMode::PreFilled) {
    std::string rb;
    if (!readBytes(rec, rb)) {
      out.error = readError(rec);
      return out;
    }
    receipt = readReceiptFile(rb, fs::path(rec).filename().string());
    if (!receipt->ok()) {
      out.error = receipt->problem().message();
      return out;
    }
  }
  ReturnData existing;
  if (!existingReturn(f.header.cpf, existing)) return out;

  if (mode == ImportMode::Receipts) {
    if (!existing.single(9)) {
      out.error = "O contribuinte " + f.header.name + " não foi localizado nesta pasta: não será possível gravar "
                  "o número do recibo";
      return out;
    }
    Record& reg = *existing.single(9);
    if (currentFile) {
      reg.set("RECIBOATU", f.header.receiptRectified);
      reg.set("RECIBOANT", f.header.receiptPrevious);
      reg.set("NRORECIBO", f.header.receipt);
      if (receipt) applyReceipt(*receipt, exercise, existing);
    } else {
      reg.set("RECIBOANT", f.header.receipt);
    }
    save(existing, {9, 11});
    return out;
  }
  if (!existing.single(9) && !createMissing) {
    out.error = "O contribuinte não foi localizado nesta pasta (--create cria o cadastro)";
    return out;
  }
  ImportRequest q;
  q.file = &f;
  q.receipt = receipt ? &*receipt : nullptr;
  q.existing = existing.single(9) ? &existing : nullptr;
  q.mode = mode;
  q.clock = &clock;
  q.helpers = helpers;
  std::vector<std::string> notices;
  q.helpers.tell = [&](const std::vector<std::string>& lines) {
    std::string joined;
    for (const auto& l : lines) joined += (joined.empty() ? "" : " ") + trimBlanks(l);
    out.notices.push_back(joined);
    if (helpers.tell) helpers.tell(lines);
  };
  ImportResult built = buildImportedReturn(q);
  if (built.problem) {
    out.error = built.problem->message();
    return out;
  }
  if (!built.refusal.empty()) {
    out.error = built.refusal;
    return out;
  }
  save(built.data, built.tables);
  // Assets carried from last year get their group and code from their old code.
  if (out.ok && mode == ImportMode::Full && !built.currentExercise) AJUSTABENS();
  return out;
}

ImportHelpers referenceHelpers() {
  auto table = [](int number, const char* key, const char* value) {
    auto m = std::make_shared<std::map<std::string, std::string>>();
    const bool wasOpen = workAreas().table(number) != nullptr;
    if (wasOpen || ABERTURA(number)) {
      Table* t = selectArea(number);
      t->setOrder(0);
      for (t->goTop(); !t->eof(); t->skip()) m->emplace(trimBlanks(t->str(key)), trimRight(t->str(value)));
      if (!wasOpen) workAreas().close(number);
    }
    return m;
  };
  ImportHelpers h;
  auto occupations = table(58, "CDPRO", "OCUPACAO");
  auto natures = table(59, "CODAT", "DESCRAT");
  auto banks = table(55, "NUMBAN", "NOMEBAN");
  auto bankCnpjs = table(55, "CNPJBAN", "NOMEBAN");
  auto assetExpenses = table(46, "GRUBEM", "DESPBEM");
  auto find = [](const std::shared_ptr<std::map<std::string, std::string>>& m, const std::string& k) {
    auto it = m->find(trimBlanks(k));
    return it == m->end() ? std::string() : it->second;
  };
  h.occupation = [=](const std::string& c) { return find(occupations, c); };
  h.nature = [=](const std::string& c) { return find(natures, c); };
  h.assetExpense = [=](const std::string& c) { return find(assetExpenses, c); };
  h.bankName = [=](const std::string& number, const std::string& cnpj) {
    std::string byCnpj = cnpj.empty() ? std::string() : find(bankCnpjs, cnpj);
    return byCnpj.empty() ? find(banks, number) : byCnpj;
  };
  // The dollar rate of the settings (DEFINE), for the rural results abroad.
  Decimal dollar;
  const bool defineOpen = workAreas().table(43) != nullptr;
  if (defineOpen || ABERTURA(43)) {
    Table* t = selectArea(43);
    t->goTop();
    if (!t->eof()) dollar = t->num("VAL_DOLAR");
    if (!defineOpen) workAreas().close(43);
  }
  h.dollarRate = [dollar] { return dollar; };
  return h;
}

ReceiptLookup BUSCAREC(const std::string& cpf, int mode, const std::string& ROTAJAVA, int exercise) {
  ReceiptLookup r;
  r.cpf = cpf;
  if (trimBlanks(ROTAJAVA).empty()) return r;  // nothing to look at
  const std::string folder = transmittedFolder(ROTAJAVA, mode == 2 ? exercise - 2 : 0, &r.error);
  if (folder.empty()) return r;
  auto files = entries(folder, [&](const std::string& n) { return n.rfind(cpf, 0) == 0 && hasExtension(n, "DEC"); });
  if (files.empty()) return r;
  r.file = files.front().string();
  std::string bytes;
  if (!readBytes(r.file, bytes)) {
    r.error = readError(r.file);
    return r;
  }
  DeclarationFile f = readDeclarationFile(bytes, files.front().filename().string());
  if (!f.ok()) {
    r.error = f.problem().message();
    return r;
  }
  r.found = true;
  if (mode == 2) {
    r.RECIBOANT = f.header.receiptTwoBack;
    return r;
  }
  r.NRORECIBO = f.header.receipt;
  r.RECIBOATU = f.header.receiptRectified;
  r.RECIBOANT = f.header.receiptPrevious;
  if (const std::string rec = receiptBeside(files.front()); !rec.empty()) {
    std::string rb;
    if (!readBytes(rec, rb)) {
      r.error = readError(rec);
      return r;
    }
    ReceiptFile receipt = readReceiptFile(rb, fs::path(rec).filename().string());
    if (!receipt.ok()) {
      r.error = receipt.problem().message();
      return r;
    }
    r.DENTREGA = receipt.delivered;
    if (receipt.hasStatus) {
      r.RETIFICA = receipt.rectifications > 0 ? "S" : "";
      r.NRETIF = receipt.rectifications;
    }
    r.notes = receiptNotes(receipt, exercise, true);
  }
  return r;
}

std::optional<YearSummary> summaryOf(const DeclarationFile& f) {
  if (!f.ok()) return std::nullopt;
  YearSummary s;
  const DeclarationHeader& h = f.header;
  s.CPF = h.cpf;
  s.ANOBASE = std::to_string(h.year);
  s.NOMECONTR = h.name;
  s.COMPLETA = h.completeFlag;
  s.RESULTAD = h.result;
  s.TOTRTRIB = h.taxable;
  s.TOTRISEN = h.exempt;
  s.TOTRTRIE = h.exclusive;
  s.TOTPAGTO = h.payments;
  s.file = f.name;
  const bool rated = h.year > 2017;
  for (const FixedLine& line : f.records) {
    const std::string type = line.type();
    const FixedLine b = line.body();
    if (type == "18") {
      s.ABATIMEN = b.amount(27, 39);
      s.BASECALC = b.amount(40, 52);
      s.TOTIMPOS = b.amount(66, 78) + b.amount(79, 91) + b.amount(92, 104) + b.amount(105, 117);
      s.VALIRPF = h.result == 2 ? -b.amount(118, 130) : b.amount(131, 143);
      s.BENSANA = b.amount(275, 287);
      s.BENSBASE = b.amount(288, 300);
      s.DIVANA = b.amount(366, 378);
      s.DIVBASE = b.amount(379, 391);
      s.ALIQEFET = rated ? b.scaled(704, 708, 3).round(2) : Decimal();
    } else if (type == "20") {
      s.ABATIMEN = b.amount(183, 195);
      s.BASECALC = b.amount(196, 208);
      s.VALIRPF = h.result == 2 ? -b.amount(365, 377) : b.amount(378, 390);
      s.TOTIMPOS = b.amount(287, 299) + b.amount(313, 325) + b.amount(300, 312) + b.amount(339, 351) +
                   b.amount(326, 338);
      s.BENSANA = b.amount(405, 417);
      s.BENSBASE = b.amount(418, 430);
      s.DIVANA = b.amount(431, 443);
      s.DIVBASE = b.amount(444, 456);
      s.ALIQEFET = rated ? b.scaled(886, 890, 3).round(2) : Decimal();
    }
  }
  if (!f.ok()) return std::nullopt;
  return s;
}

YearSummaries BUSCAESTA(int year, const std::string& ROTAJAVA) {
  YearSummaries out;
  const std::string folder = transmittedFolder(ROTAJAVA, year, &out.error);
  if (folder.empty()) return out;
  auto files = entries(folder, [](const std::string& n) { return hasExtension(n, "DEC"); });
  std::reverse(files.begin(), files.end());  // the last first
  for (const auto& p : files) {
    std::string bytes;
    if (!readBytes(p.string(), bytes)) {
      out.problems.push_back(readError(p.string()));
      continue;
    }
    DeclarationFile f = readDeclarationFile(bytes, p.filename().string());
    std::optional<YearSummary> s = summaryOf(f);
    if (!s) {
      out.problems.push_back(f.problem().message());
      continue;
    }
    out.returns.push_back(std::move(*s));
  }
  return out;
}

}  // namespace tx::exchange
