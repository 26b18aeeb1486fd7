// Pictures: formatting values for screen and print, reading typed text back, clipboard text.
#include "tx/screen/picture.h"

#include <cctype>

#include "tx/screen/screen.h"
#include "tx/store/text.h"

namespace tx::screen {

namespace {
char32_t upperChar(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= U'à' && c <= U'þ' && c != U'÷') return c - 32;
  return c;
}
std::u32string upperAll(std::u32string s) {
  for (auto& c : s) c = upperChar(c);
  return s;
}
}  // namespace

Picture Picture::parse(std::string_view picture) {
  Picture p;
  std::string_view t = picture;
  if (!t.empty() && t[0] == '@') {
    size_t sp = t.find(' ');
    std::string_view f = t.substr(1, sp == std::string_view::npos ? std::string_view::npos : sp - 1);
    for (size_t i = 0; i < f.size(); ++i) {
      char c = char(std::toupper(static_cast<unsigned char>(f[i])));
      switch (c) {
        case 'R': p.R = true; break;
        case 'E': p.E = true; break;
        case 'Z': p.Z = true; break;
        case 'K': p.K = true; break;
        case '!': p.upper = true; break;
        case 'D': p.D = true; break;
        case 'B': p.B = true; break;
        case 'S': {
          int n = 0;
          while (i + 1 < f.size() && std::isdigit(static_cast<unsigned char>(f[i + 1]))) n = n * 10 + (f[++i] - '0');
          p.scroll = n;
          break;
        }
        default: break;
      }
    }
    t = sp == std::string_view::npos ? std::string_view() : t.substr(sp + 1);
  }
  p.tmpl = toU32(t);
  return p;
}

bool Picture::isSlot(char32_t c, bool numeric) {
  if (numeric) return c == U'9' || c == U'#';
  switch (c) {
    case U'9': case U'#': case U'!': case U'X': case U'x': case U'A': case U'a': case U'N': case U'n':
    case U'L': case U'l': case U'Y': case U'y': return true;
    default: return false;
  }
}

std::string formatNumber(const Decimal& d, std::string_view picture) {
  Picture p = Picture::parse(picture);
  if (p.tmpl.empty()) {
    if (p.Z && d.isZero()) return "";
    std::string s = d.toString(-1);
    if (p.E)
      for (auto& c : s)
        if (c == '.') c = ',';
    return s;
  }
  const std::u32string& t = p.tmpl;
  size_t dp = t.find(U'.');
  int decimals = 0;
  if (dp != std::u32string::npos)
    for (size_t i = dp + 1; i < t.size(); ++i)
      if (Picture::isSlot(t[i], true)) ++decimals;
  Decimal r = d.round(decimals);
  if (p.Z && r.isZero()) return std::string(t.size(), ' ');
  bool neg = r.isNegative();
  std::string plain = r.abs().toString(decimals);  // "1234.50"
  std::string ip = plain.substr(0, plain.find('.'));
  std::string fp = decimals > 0 ? plain.substr(plain.find('.') + 1) : "";
  std::u32string out(t.size(), U' ');
  size_t intEnd = dp == std::u32string::npos ? t.size() : dp;
  long next = long(ip.size()) - 1;  // next integer digit to place, right to left
  bool signPlaced = !neg;
  bool overflow = false;
  for (long i = long(intEnd) - 1; i >= 0; --i) {
    char32_t c = t[size_t(i)];
    if (Picture::isSlot(c, true)) {
      if (next >= 0) out[size_t(i)] = char32_t(ip[size_t(next--)]);
      else if (!signPlaced) { out[size_t(i)] = U'-'; signPlaced = true; }
    } else if (c == U',') {
      out[size_t(i)] = next >= 0 ? (p.E ? U'.' : U',') : U' ';
    } else {
      out[size_t(i)] = c;
    }
  }
  if (next >= 0 || !signPlaced) overflow = true;
  if (dp != std::u32string::npos) {
    out[dp] = p.E ? U',' : U'.';
    size_t k = 0;
    for (size_t i = dp + 1; i < t.size(); ++i) {
      if (Picture::isSlot(t[i], true)) out[i] = k < fp.size() ? char32_t(fp[k++]) : U'0';
      else out[i] = t[i] == U',' ? (p.E ? U'.' : U',') : t[i];
    }
  }
  if (overflow) {
    for (size_t i = 0; i < out.size(); ++i)
      if (i != dp) out[i] = U'*';
  }
  if (p.B) {
    size_t a = out.find_first_not_of(U' ');
    if (a != std::u32string::npos) out = out.substr(a) + std::u32string(a, U' ');
  }
  return toUtf8(out);
}

std::string formatText(std::string_view text, std::string_view picture) {
  Picture p = Picture::parse(picture);
  std::u32string u = toU32(text);
  if (p.upper) u = upperAll(u);
  if (p.tmpl.empty()) return toUtf8(u);
  std::u32string out;
  size_t vi = 0;
  for (char32_t c : p.tmpl) {
    if (Picture::isSlot(c, false)) {
      char32_t ch = vi < u.size() ? u[vi++] : U' ';
      if (c == U'!') ch = upperChar(ch);
      out += ch;
    } else {
      out += c;
      if (!p.R) ++vi;
    }
  }
  return toUtf8(out);
}

std::string TRANSFORM(const Value& v, std::string_view picture) {
  if (auto* s = std::get_if<std::string>(&v)) return formatText(*s, picture);
  if (auto* d = std::get_if<Decimal>(&v)) return formatNumber(*d, picture);
  if (auto* dt = std::get_if<Date>(&v)) return dt->shown();
  bool b = std::get<bool>(v);
  Picture p = Picture::parse(picture);
  if (!p.tmpl.empty() && (p.tmpl[0] == U'Y' || p.tmpl[0] == U'y')) return b ? "S" : "N";
  return b ? "T" : "F";
}

Decimal VAL(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string num;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) num += text[i++];
  bool dot = false;
  while (i < text.size()) {
    char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) num += c;
    else if (c == '.' && !dot) { dot = true; num += c; }
    else break;
    ++i;
  }
  if (!num.empty() && num.back() == '.') num.pop_back();
  auto d = Decimal::parse(num);
  return d ? *d : Decimal();
}

std::optional<Value> pictureParse(std::string_view shown, std::string_view picture, const Value& like) {
  Picture p = Picture::parse(picture);
  std::u32string s = toU32(shown);
  if (std::holds_alternative<Decimal>(like)) {
    bool neg = s.find(U'-') != std::u32string::npos;
    std::string ip, fp;
    size_t dp = p.tmpl.find(U'.');
    if (!p.tmpl.empty() && s.size() == p.tmpl.size()) {
      for (size_t i = 0; i < s.size(); ++i)
        if (Picture::isSlot(p.tmpl[i], true) && s[i] >= U'0' && s[i] <= U'9')
          (dp != std::u32string::npos && i > dp ? fp : ip) += char(s[i]);
    } else {
      char32_t sep = p.E ? U',' : U'.';
      bool inFrac = false;
      for (char32_t c : s) {
        if (c == sep) inFrac = true;
        else if (c >= U'0' && c <= U'9') (inFrac ? fp : ip) += char(c);
      }
    }
    std::string num = (ip.empty() ? "0" : ip) + (fp.empty() ? "" : "." + fp);
    auto d = Decimal::parse(num);
    if (!d) return std::nullopt;
    return Value(neg ? -*d : *d);
  }
  if (std::holds_alternative<Date>(like)) {
    std::string t = trimBlanks(toUtf8(s));
    bool blank = true;
    for (char c : t)
      if (std::isdigit(static_cast<unsigned char>(c))) blank = false;
    if (blank) return Value(Date());
    auto d = Date::fromShown(t);
    if (!d) return std::nullopt;
    return Value(*d);
  }
  if (std::holds_alternative<bool>(like)) {
    std::string t = trimBlanks(toUtf8(s));
    char c = t.empty() ? 'N' : char(std::toupper(static_cast<unsigned char>(t[0])));
    return Value(c == 'S' || c == 'T' || c == 'Y');
  }
  // Text: without the inserted literals of R.
  std::u32string out;
  if (p.R && !p.tmpl.empty()) {
    for (size_t i = 0; i < s.size(); ++i)
      if (i >= p.tmpl.size() || Picture::isSlot(p.tmpl[i], false)) out += s[i];
  } else {
    out = s;
  }
  if (p.upper) out = upperAll(out);
  while (!out.empty() && out.back() == U' ') out.pop_back();
  return Value(toUtf8(out));
}

Value clipboardToValue(std::string_view text, const Value& like, int width) {
  std::string t(text);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  if (std::holds_alternative<Decimal>(like)) return VAL(t);
  if (std::holds_alternative<Date>(like)) {
    auto d = Date::fromShown(trimBlanks(t));
    return d ? *d : Date();
  }
  if (std::holds_alternative<bool>(like)) {
    std::string s = trimBlanks(t);
    char c = s.empty() ? 'N' : char(std::toupper(static_cast<unsigned char>(s[0])));
    return c == 'S' || c == 'T' || c == 'Y';
  }
  std::u32string u = toU32(t);
  if (width > 0) {
    if (u.size() > size_t(width)) u.resize(size_t(width));
    else u.append(size_t(width) - u.size(), U' ');
  }
  return toUtf8(u);
}

std::string valueToClipboard(const Value& v, std::string_view picture) {
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string t = *s;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  if (auto* d = std::get_if<Decimal>(&v)) return picture.empty() ? d->toString(-1) : trimBlanks(formatNumber(*d, picture));
  if (auto* dt = std::get_if<Date>(&v)) return dt->empty() ? "" : dt->shown();
  return std::get<bool>(v) ? "S" : "N";
}

std::string base64(std::string_view bytes) {
  static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    out += tbl[v >> 18]; out += tbl[(v >> 12) & 63]; out += tbl[(v >> 6) & 63]; out += tbl[v & 63];
  }
  if (i + 1 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16;
    out += tbl[v >> 18]; out += tbl[(v >> 12) & 63]; out += "==";
  } else if (i + 2 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += tbl[v >> 18]; out += tbl[(v >> 12) & 63]; out += tbl[(v >> 6) & 63]; out += '=';
  }
  return out;
}

std::string osc52(std::string_view utf8) { return "\x1b]52;c;" + base64(utf8) + "\x07"; }

}  // namespace tx::screen
