// The .DBF file format: header and field descriptors, and the encoding of field values in records.
#include "dbf_file.h"

#include <strings.h>
#include <sys/random.h>

#include <cctype>
#include <cstring>
#include <ctime>

#include "tx/store/codepage.h"
#include "byte_order.h"

namespace tx::dbf {

namespace {
using bytes::le16;
using bytes::le32;
using bytes::put16;
using bytes::put32;

std::string trimmed(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\0')) --b;
  return std::string(s.substr(a, b - a));
}
}  // namespace

Header Header::parse(const unsigned char* b) {
  Header h;
  h.version = b[0];
  h.recCount = le32(b + 4);
  h.headerLen = le16(b + 8);
  h.recLen = le16(b + 10);
  h.counter = le32(b + 16);
  h.flags = b[20];
  h.generation = le32(b + 21);
  h.lang = b[29];
  return h;
}

void Header::write(unsigned char* b) const {
  std::memset(b, 0, kHeaderFixed);
  b[0] = version;
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  b[1] = uint8_t(tm.tm_year % 256);
  b[2] = uint8_t(tm.tm_mon + 1);
  b[3] = uint8_t(tm.tm_mday);
  put32(b + 4, recCount);
  put16(b + 8, headerLen);
  put16(b + 10, recLen);
  put32(b + 16, counter);
  b[20] = flags;
  put32(b + 21, generation);
  b[29] = lang;
}

uint32_t newGeneration() {
  // from the system every time: a forked child never repeats its parent's values
  uint32_t g = 0;
  while (g == 0)
    if (::getrandom(&g, sizeof g, 0) != ssize_t(sizeof g)) g = 0;
  return g;
}

std::string checkLayout(const Layout& layout) {
  if (layout.fields.empty()) return "Tabela " + layout.name + " sem campos";
  if (layout.fields.size() > 1000) return "Tabela " + layout.name + " com campos demais";
  int len = 1;
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldDef& f = layout.fields[i];
    if (f.name.empty() || f.name.size() > 10) return "Nome de campo inválido \"" + f.name + "\" (até 10 caracteres)";
    for (char c : f.name)
      if (!(std::isalnum((unsigned char)c) || c == '_')) return "Nome de campo inválido \"" + f.name + "\"";
    for (size_t j = 0; j < i; ++j)
      if (strcasecmp(layout.fields[j].name.c_str(), f.name.c_str()) == 0) return "Campo repetido " + f.name;
    bool ok = true;
    switch (f.type) {
      case FieldType::Character: ok = f.width >= 1 && f.width <= 512 && f.decimals == 0; break;
      case FieldType::Numeric: ok = f.width >= 1 && f.width <= 20 && f.decimals >= 0 && f.decimals <= 8 &&
                                    (f.decimals == 0 || f.decimals <= f.width - 2); break;
      case FieldType::Date: ok = f.width == 8; break;
      case FieldType::Logical: ok = f.width == 1; break;
      case FieldType::Memo: ok = f.width == 10; break;
      default: ok = false;
    }
    if (!ok) return "Campo " + f.name + " com tipo ou tamanho inválido";
    len += f.width;
  }
  if (len > 65535) return "Registro grande demais";
  return {};
}

std::string makeHeader(const Layout& layout, uint32_t recCount, uint32_t generation) {
  size_t n = layout.fields.size();
  std::string out(kHeaderFixed + 32 * n + 1, '\0');
  auto* b = reinterpret_cast<unsigned char*>(out.data());
  Header h;
  bool memo = false;
  int recLen = 1;
  for (const auto& f : layout.fields) {
    recLen += f.width;
    memo = memo || f.type == FieldType::Memo;
  }
  h.version = memo ? 0x83 : 0x03;
  h.recCount = recCount;
  h.headerLen = uint16_t(out.size());
  h.recLen = uint16_t(recLen);
  h.generation = generation;
  h.write(b);
  int disp = 1;
  for (size_t i = 0; i < n; ++i) {
    const FieldDef& f = layout.fields[i];
    unsigned char* d = b + kHeaderFixed + 32 * i;
    for (size_t k = 0; k < f.name.size() && k < 10; ++k) d[k] = (unsigned char)std::toupper((unsigned char)f.name[k]);
    d[11] = (unsigned char)f.type;
    put32(d + 12, uint32_t(disp));
    if (f.type == FieldType::Character) {
      d[16] = uint8_t(f.width & 0xFF);
      d[17] = uint8_t(f.width >> 8);
    } else {
      d[16] = uint8_t(f.width);
      d[17] = uint8_t(f.decimals);
    }
    disp += f.width;
  }
  b[kHeaderFixed + 32 * n] = 0x0D;
  return out;
}

std::string readHeader(const os::File& f, const std::string& name, Header* h, Layout* layout) {
  auto bad = [&](const std::string& why) {
    return "O arquivo " + name + " está danificado: " + why + ". Recupere a cópia de segurança ou refaça a tabela.";
  };
  uint64_t size = 0;
  if (auto e = f.size(&size)) return "Não foi possível ler o arquivo " + name + ": " + e.text();
  if (size < kHeaderFixed + 1) return bad("cabeçalho incompleto");
  unsigned char fixed[kHeaderFixed];
  if (auto e = f.readAt(0, fixed, sizeof fixed)) return "Não foi possível ler o arquivo " + name + ": " + e.text();
  *h = Header::parse(fixed);
  switch (h->version) {
    case 0x03: case 0x83: case 0x8B: case 0xF5: case 0x30: case 0x31: break;
    default: return bad("não é uma tabela de dados (assinatura inválida)");
  }
  if (h->headerLen < kHeaderFixed + 1 || h->headerLen > size) return bad("tamanho de cabeçalho inválido");
  std::string desc(h->headerLen - kHeaderFixed, '\0');
  if (auto e = f.readAt(kHeaderFixed, desc.data(), desc.size())) return bad("cabeçalho incompleto");
  Layout l;
  l.name = layout->name;
  int recLen = 1;
  size_t pos = 0;
  for (;;) {
    if (pos >= desc.size()) return bad("lista de campos sem terminador");
    if (desc[pos] == 0x0D) break;
    if (pos + 32 > desc.size()) return bad("descrição de campo incompleta");
    const auto* d = reinterpret_cast<const unsigned char*>(desc.data() + pos);
    FieldDef fd;
    size_t nl = 0;
    while (nl < 11 && d[nl] != 0) ++nl;
    fd.name.assign(reinterpret_cast<const char*>(d), nl);
    fd.name = trimmed(fd.name);
    char type = char(d[11]);
    fd.type = FieldType(type);
    fd.width = d[16];
    fd.decimals = d[17];
    if (type == 'C') {
      fd.width = le16(d + 16);
      fd.decimals = 0;
    } else if (type == 'F') {
      fd.type = FieldType::Numeric;
    } else if (type != 'N' && type != 'D' && type != 'L' && type != 'M') {
      return bad("campo " + fd.name + " de tipo desconhecido");
    }
    if (fd.name.empty() || fd.width <= 0) return bad("descrição de campo inválida");
    if (fd.type == FieldType::Memo && fd.width != 10 && fd.width != 4) return bad("campo memo " + fd.name + " inválido");
    recLen += fd.width;
    l.fields.push_back(fd);
    pos += 32;
  }
  if (l.fields.empty()) return bad("tabela sem campos");
  if (recLen != h->recLen) return bad("tamanho de registro não confere com os campos");
  // The records start right after the terminator (one pad byte 0 is tolerated, and the 263-byte
  // back link of the 0x30 family); any other length would shift every field of every record.
  const size_t fieldsEnd = kHeaderFixed + pos + 1;
  bool lenOk = h->headerLen == fieldsEnd ||
               (h->headerLen == fieldsEnd + 1 && desc[pos + 1] == 0) ||
               ((h->version == 0x30 || h->version == 0x31) && h->headerLen == fieldsEnd + 263);
  if (!lenOk) return bad("tamanho de cabeçalho não confere com os campos");
  uint64_t need = uint64_t(h->headerLen) + uint64_t(h->recCount) * h->recLen;
  if (need > size) return bad("contém menos registros do que o cabeçalho indica");
  if (size > need) {
    // After the records: the end mark, or the one record of an append that died before it was
    // counted (written marked deleted). Anything else is records the count leaves out.
    unsigned char next = 0;
    if (auto e = f.readAt(need, &next, 1)) return "Não foi possível ler o arquivo " + name + ": " + e.text();
    bool endMark = next == 0x1A;
    bool deadAppend = next == '*' && size - need <= uint64_t(h->recLen) + 1;
    if (!endMark && !deadAppend) return bad("contém mais registros do que o cabeçalho indica");
  }
  *layout = std::move(l);
  return {};
}

std::string checkRecord(const Layout& layout, std::string_view raw) {
  if (raw.empty() || (raw[0] != ' ' && raw[0] != '*')) return "marca de exclusão inválida";
  size_t at = 1;
  for (const FieldDef& f : layout.fields) {
    if (at + size_t(f.width) > raw.size()) return "registro incompleto";
    std::string_view v = raw.substr(at, size_t(f.width));
    at += size_t(f.width);
    bool blank = v.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
    if (blank) continue;
    switch (f.type) {
      case FieldType::Numeric:
        if (!Decimal::parse(v)) return "campo " + f.name + ": número inválido";
        break;
      case FieldType::Date:
        if (v != "00000000" && !Date::fromStored(v)) return "campo " + f.name + ": data inválida";
        break;
      case FieldType::Logical:
        if (std::string_view("?TtFfYyNnSs").find(v[0]) == std::string_view::npos)
          return "campo " + f.name + ": valor lógico inválido";
        break;
      case FieldType::Memo: {
        if (f.width != 10) break;  // binary block numbers
        for (char c : v)
          if (c != ' ' && (c < '0' || c > '9')) return "campo " + f.name + ": referência de memo inválida";
        break;
      }
      default: break;
    }
  }
  return {};
}

Value decode(const FieldDef& f, std::string_view raw) {
  switch (f.type) {
    case FieldType::Numeric: {
      std::string t = trimmed(raw);
      if (t.empty()) return Decimal();
      return Decimal::parse(t).value_or(Decimal());
    }
    case FieldType::Date: return Date::fromStored(raw).value_or(Date());
    case FieldType::Logical: return !raw.empty() && (raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y' || raw[0] == 'S' || raw[0] == 's');
    case FieldType::Memo: return std::string();
    default: {
      size_t b = raw.size();
      while (b > 0 && (raw[b - 1] == ' ' || raw[b - 1] == '\0')) --b;
      return cp850ToUtf8(raw.substr(0, b));
    }
  }
}

std::string encode(const FieldDef& f, const Value& v, char* out) {
  auto wrongType = [&] { return "Valor de tipo errado para o campo " + f.name; };
  switch (f.type) {
    case FieldType::Character: {
      auto* s = std::get_if<std::string>(&v);
      if (!s) return wrongType();
      std::string t = utf8ToCp850(*s);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (int(t.size()) > f.width)
        return "O texto não cabe no campo " + f.name + " (" + std::to_string(t.size()) + " caracteres, máximo " +
               std::to_string(f.width) + ")";
      std::memcpy(out, t.data(), t.size());
      std::memset(out + t.size(), ' ', f.width - t.size());
      return {};
    }
    case FieldType::Numeric: {
      auto* d = std::get_if<Decimal>(&v);
      if (!d) return wrongType();
      std::string t = d->round(f.decimals).toString(f.decimals);
      if (int(t.size()) > f.width)
        return "O valor " + t + " não cabe no campo " + f.name + " (N " + std::to_string(f.width) + "," +
               std::to_string(f.decimals) + ")";
      std::memset(out, ' ', f.width - t.size());
      std::memcpy(out + f.width - t.size(), t.data(), t.size());
      return {};
    }
    case FieldType::Date: {
      auto* d = std::get_if<Date>(&v);
      if (!d) return wrongType();
      std::string t = d->stored();
      std::memcpy(out, t.data(), 8);
      return {};
    }
    case FieldType::Logical: {
      auto* b = std::get_if<bool>(&v);
      if (!b) return wrongType();
      out[0] = *b ? 'T' : 'F';
      return {};
    }
    case FieldType::Memo: return "Campo memo " + f.name + " é gravado pelo arquivo de memos";
  }
  return wrongType();
}

}  // namespace tx::dbf
