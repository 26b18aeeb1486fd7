// Reads the installed code lists (data/codes/<TABLE>.txt) into records of their tables.
#include "tx/store/code_lists.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "os_file.h"
#include <fstream>
#include <sstream>

#include "tx/store/layouts.h"

#ifndef TX_SOURCE_DATA_DIR
#define TX_SOURCE_DATA_DIR ""
#endif

namespace tx {

namespace {

std::vector<std::string_view> splitTabs(std::string_view line) {
  std::vector<std::string_view> cells;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return cells;
}

bool unescape(std::string_view cell, std::string* out) {
  out->clear();
  for (size_t i = 0; i < cell.size(); ++i) {
    char c = cell[i];
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (++i == cell.size()) return false;
    switch (cell[i]) {
      case 't': *out += '\t'; break;
      case 'n': *out += '\n'; break;
      case '\\': *out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

bool validUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0)) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// The value of one cell for field `f`; false (with `why`) when the text is not such a value.
bool cellValue(const FieldDef& f, const std::string& text, Value* v, std::string* why) {
  switch (f.type) {
    case FieldType::Character:
    case FieldType::Memo: {
      std::string t = text;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      *v = t;
      return true;
    }
    case FieldType::Numeric: {
      if (text.find_first_not_of(' ') == std::string::npos) {
        *v = Decimal();
        return true;
      }
      auto d = Decimal::parse(text);
      if (!d) {
        *why = fmt::format("\"{}\" não é um número", text);
        return false;
      }
      *v = *d;
      return true;
    }
    case FieldType::Date: {
      std::optional<Date> d = text.find('/') != std::string::npos ? Date::fromShown(text) : Date::fromStored(text);
      if (!d) {
        *why = fmt::format("\"{}\" não é uma data", text);
        return false;
      }
      *v = *d;
      return true;
    }
    case FieldType::Logical: {
      if (text == "S" || text == "s" || text == "T" || text == "t") *v = true;
      else if (text.empty() || text == "N" || text == "n" || text == "F" || text == "f") *v = false;
      else {
        *why = fmt::format("\"{}\" não é S ou N", text);
        return false;
      }
      return true;
    }
  }
  *why = "tipo de campo desconhecido";
  return false;
}

bool isDir(const std::string& p) { return os::isDirectory(p); }

std::string programFolder() { return os::programFileFolder(); }

}  // namespace

CodeListResult parseCodeList(std::string_view text, const Layout& layout, std::string_view origin) {
  CodeListResult r;
  const std::string where = origin.empty() ? layout.name : std::string(origin);
  auto fail = [&](size_t lineNo, const std::string& what) {
    r.ok = false;
    r.rows.clear();
    r.message = fmt::format("Lista de códigos {} linha {}: {}", where, lineNo, what);
    return r;
  };
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<int> columns;  // field index of each column
  bool haveHeader = false;
  size_t lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (!validUtf8(line)) return fail(lineNo, "texto que não é UTF-8");
    auto cells = splitTabs(line);
    if (!haveHeader) {
      for (auto c : cells) {
        int i = layout.find(c);
        if (i < 0) return fail(lineNo, fmt::format("o campo {} não existe em {}", c, layout.name));
        for (int prev : columns)
          if (prev == i) return fail(lineNo, fmt::format("o campo {} aparece duas vezes", c));
        columns.push_back(i);
      }
      haveHeader = true;
      continue;
    }
    if (cells.size() != columns.size())
      return fail(lineNo, fmt::format("{} colunas, esperadas {}", cells.size(), columns.size()));
    Record rec(&layout);
    for (size_t k = 0; k < cells.size(); ++k) {
      const FieldDef& f = layout.fields[columns[k]];
      std::string raw, why;
      if (!unescape(cells[k], &raw)) return fail(lineNo, fmt::format("campo {}: barra invertida inválida", f.name));
      Value v;
      if (!cellValue(f, raw, &v, &why)) return fail(lineNo, fmt::format("campo {}: {}", f.name, why));
      if (!fitsField(f, v, &why)) return fail(lineNo, fmt::format("campo {}: {}", f.name, why));
      rec.at(columns[k]) = std::move(v);
    }
    r.rows.push_back(std::move(rec));
  }
  if (!haveHeader) return fail(lineNo, "falta a linha com os nomes das colunas");
  r.ok = true;
  return r;
}

CodeListResult loadCodeListFile(const std::string& path, const Layout& layout) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CodeListResult r;
    r.message = fmt::format("Não foi possível ler a lista de códigos {}: {}", path, std::strerror(errno));
    return r;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    CodeListResult r;
    r.message = fmt::format("Erro ao ler a lista de códigos {}", path);
    return r;
  }
  return parseCodeList(text.str(), layout, path);
}

CodeListResult loadCodeList(std::string_view table) {
  const Layout* layout = layoutNamed(table);
  if (!layout) {
    CodeListResult r;
    r.message = fmt::format("Tabela {} desconhecida", table);
    return r;
  }
  const std::string dir = codeListDir();
  if (dir.empty()) {
    CodeListResult r;
    r.message = "Pasta das listas de códigos (data/codes) não encontrada";
    return r;
  }
  return loadCodeListFile(dir + "/" + layout->name + ".txt", *layout);
}

std::string codeListDir() {
  if (const char* env = std::getenv("TX_DATA_DIR"); env && *env) {
    std::string d = std::string(env) + "/codes";
    if (isDir(d)) return d;
  }
  const std::string prog = programFolder();
  if (!prog.empty()) {
    for (const char* rel : {"/data/codes", "/../data/codes"}) {
      std::string d = prog + rel;
      if (isDir(d)) return os::lexicallyNormal(d);
    }
  }
  std::string built = std::string(TX_SOURCE_DATA_DIR) + "/codes";
  if (isDir(built)) return built;
  return {};
}

const std::vector<std::string>& installedCodeLists() {
  static const std::vector<std::string> names = {
      "HELPTXT", "CODBENS", "CODEPEN",  "CODDIVI",  "DESPESA", "UFIRM",  "BANCOS",   "OCUPACAO",
      "CODNATUR", "TABPAIS", "TABEMBA", "CONTAS",   "TABMUNI", "TAB_MUNI", "TABLOGR", "STATUS",
      "CODABENS", "ECACIDAD", "IDOCIDAD", "PRINTS", "NOVO"};
  return names;
}

}  // namespace tx
