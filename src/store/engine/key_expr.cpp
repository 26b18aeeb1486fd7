// Index key expressions: parsing field names, +, UPPER, STR, STRZERO, DTOS, DTOC and evaluating them on raw records.
#include "key_expr.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <optional>

#include "collation.h"
#include "tx/store/codepage.h"
#include "tx/store/text.h"

namespace tx {

FieldSlots FieldSlots::of(const Layout& layout) {
  FieldSlots s;
  int off = 1;
  for (const auto& f : layout.fields) {
    s.offset.push_back(off);
    off += f.width;
  }
  return s;
}

// A value met while evaluating: text (code page 850), number or date.
struct KVal {
  KeyExpr::Kind kind = KeyExpr::Kind::Char;
  std::string text;
  Decimal num;
  Date date;
};

struct KeyExpr::Node {
  enum Op { Field, Plus, Upper, Lower, Str, StrZero, Dtos, Dtoc, Literal } op = Field;
  int field = -1;
  std::vector<std::unique_ptr<Node>> args;
  KVal literal;
  Kind kind = Kind::Char;
  int width = 0;  // text width of the result (character results)
  int strWidth = 10, strDec = 0;
};

namespace {

// Clipper-style STR/STRZERO of a number.
std::string numText(const Decimal& v, int width, int dec, bool zeros) {
  std::string t = v.round(dec).toString(dec);
  if (int(t.size()) > width) return std::string(width, '*');
  if (!zeros) return std::string(width - t.size(), ' ') + t;
  bool neg = !t.empty() && t[0] == '-';
  if (neg) t.erase(0, 1);
  std::string pad(width - t.size() - (neg ? 1 : 0), '0');
  return (neg ? "-" : "") + pad + t;
}

class Parser {
 public:
  Parser(std::string_view s, const Layout& l) : s_(s), layout_(l) {}
  std::unique_ptr<KeyExpr::Node> parseAll(std::string* err) {
    auto n = expr();
    skipSpace();
    if (!n || pos_ != s_.size()) {
      if (err_.empty()) err_ = "sobra texto na expressão";
      *err = err_;
      return nullptr;
    }
    return n;
  }

 private:
  using NodeP = std::unique_ptr<KeyExpr::Node>;
  using Kind = KeyExpr::Kind;

  void skipSpace() {
    while (pos_ < s_.size() && std::isspace((unsigned char)s_[pos_])) ++pos_;
  }
  bool eat(char c) {
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  NodeP fail(std::string m) {
    if (err_.empty()) err_ = std::move(m);
    return nullptr;
  }

  NodeP expr() {
    NodeP left = term();
    if (!left) return nullptr;
    while (eat('+')) {
      NodeP right = term();
      if (!right) return nullptr;
      if (left->kind != right->kind || left->kind == Kind::Date)
        return fail("tipos diferentes somados na expressão");
      auto n = std::make_unique<KeyExpr::Node>();
      n->op = KeyExpr::Node::Plus;
      n->kind = left->kind;
      n->width = left->width + right->width;
      n->args.push_back(std::move(left));
      n->args.push_back(std::move(right));
      left = std::move(n);
    }
    return left;
  }

  std::optional<long> number() {
    skipSpace();
    size_t start = pos_;
    while (pos_ < s_.size() && std::isdigit((unsigned char)s_[pos_])) ++pos_;
    if (start == pos_) return std::nullopt;
    return std::stol(std::string(s_.substr(start, pos_ - start)));
  }

  NodeP term() {
    skipSpace();
    if (pos_ >= s_.size()) return fail("expressão incompleta");
    char c = s_[pos_];
    if (c == '"' || c == '\'') {
      size_t end = s_.find(c, pos_ + 1);
      if (end == std::string_view::npos) return fail("texto sem aspas de fechamento");
      auto n = std::make_unique<KeyExpr::Node>();
      n->op = KeyExpr::Node::Literal;
      n->literal.text = utf8ToCp850(s_.substr(pos_ + 1, end - pos_ - 1));
      n->width = int(n->literal.text.size());
      pos_ = end + 1;
      return n;
    }
    if (c == '(') {
      ++pos_;
      NodeP n = expr();
      if (!n) return nullptr;
      if (!eat(')')) return fail("falta ')'");
      return n;
    }
    if (!(std::isalpha((unsigned char)c) || c == '_')) return fail("caractere inesperado na expressão");
    size_t start = pos_;
    while (pos_ < s_.size() && (std::isalnum((unsigned char)s_[pos_]) || s_[pos_] == '_')) ++pos_;
    std::string name(s_.substr(start, pos_ - start));
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == '(') {
      ++pos_;
      return call(name);
    }
    int f = layout_.find(name);
    if (f < 0) return fail("campo " + name + " não existe");
    const FieldDef& fd = layout_.fields[f];
    auto n = std::make_unique<KeyExpr::Node>();
    n->op = KeyExpr::Node::Field;
    n->field = f;
    switch (fd.type) {
      case FieldType::Numeric: n->kind = Kind::Num; n->strWidth = fd.width; n->strDec = fd.decimals; break;
      case FieldType::Date: n->kind = Kind::Date; n->width = 8; break;
      case FieldType::Memo: return fail("campo memo " + name + " não pode fazer parte de um índice");
      default: n->kind = Kind::Char; n->width = fd.width; break;
    }
    return n;
  }

  NodeP call(const std::string& fn) {
    auto n = std::make_unique<KeyExpr::Node>();
    NodeP a = expr();
    if (!a) return nullptr;
    auto is = [&](const char* w) { return strcasecmp(fn.c_str(), w) == 0; };
    if (is("UPPER") || is("LOWER")) {
      if (a->kind != Kind::Char) return fail(fn + "() espera texto");
      n->op = is("UPPER") ? KeyExpr::Node::Upper : KeyExpr::Node::Lower;
      n->width = a->width;
    } else if (is("STR") || is("STRZERO")) {
      if (a->kind != Kind::Num) return fail(fn + "() espera número");
      n->op = is("STR") ? KeyExpr::Node::Str : KeyExpr::Node::StrZero;
      n->strWidth = a->op == KeyExpr::Node::Field ? a->strWidth : 10;
      n->strDec = a->op == KeyExpr::Node::Field ? a->strDec : 0;
      if (eat(',')) {
        auto w = number();
        if (!w || *w < 1 || *w > 64) return fail("largura inválida em " + fn + "()");
        n->strWidth = int(*w);
        n->strDec = 0;
        if (eat(',')) {
          auto d = number();
          if (!d || *d > 8) return fail("decimais inválidos em " + fn + "()");
          n->strDec = int(*d);
        }
      }
      n->width = n->strWidth;
    } else if (is("DTOS") || is("DTOC")) {
      if (a->kind != Kind::Date) return fail(fn + "() espera data");
      n->op = is("DTOS") ? KeyExpr::Node::Dtos : KeyExpr::Node::Dtoc;
      n->width = is("DTOS") ? 8 : 10;
    } else {
      return fail("função " + fn + "() desconhecida");
    }
    n->kind = Kind::Char;
    n->args.push_back(std::move(a));
    if (!eat(')')) return fail("falta ')'");
    return n;
  }

  std::string_view s_;
  size_t pos_ = 0;
  const Layout& layout_;
  std::string err_;
};

KVal eval(const KeyExpr::Node& n, const char* raw, const Layout& layout, const FieldSlots& slots) {
  using Node = KeyExpr::Node;
  KVal v;
  v.kind = n.kind;
  switch (n.op) {
    case Node::Literal: return n.literal;
    case Node::Field: {
      const FieldDef& f = layout.fields[n.field];
      std::string_view bytes(raw + slots.offset[n.field], f.width);
      if (n.kind == KeyExpr::Kind::Num) {
        std::string t = trimBlanks(bytes);
        v.num = t.empty() ? Decimal() : Decimal::parse(t).value_or(Decimal());
      } else if (n.kind == KeyExpr::Kind::Date) {
        v.date = Date::fromStored(bytes).value_or(Date());
      } else {
        v.text.assign(bytes);
      }
      return v;
    }
    case Node::Plus: {
      KVal a = eval(*n.args[0], raw, layout, slots), b = eval(*n.args[1], raw, layout, slots);
      if (n.kind == KeyExpr::Kind::Num) {
        v.num = a.num + b.num;
      } else {
        v.text = std::move(a.text);
        v.text += b.text;
      }
      return v;
    }
    case Node::Upper:
    case Node::Lower: {
      KVal a = eval(*n.args[0], raw, layout, slots);
      v.text = std::move(a.text);
      for (auto& c : v.text) c = char(n.op == Node::Upper ? pt850::upper((unsigned char)c) : pt850::lower((unsigned char)c));
      return v;
    }
    case Node::Str:
    case Node::StrZero:
      v.text = numText(eval(*n.args[0], raw, layout, slots).num, n.strWidth, n.strDec, n.op == Node::StrZero);
      return v;
    case Node::Dtos:
    case Node::Dtoc: {
      Date d = eval(*n.args[0], raw, layout, slots).date;
      v.text = n.op == Node::Dtos ? d.stored() : d.shown();
      return v;
    }
  }
  return v;
}

}  // namespace

KeyExpr::~KeyExpr() = default;

std::unique_ptr<KeyExpr> KeyExpr::parse(const std::string& text, const Layout& layout, std::string* error) {
  std::string err;
  Parser p(text, layout);
  auto root = p.parseAll(&err);
  if (!root) {
    if (error) *error = "Expressão de índice inválida \"" + text + "\": " + err;
    return nullptr;
  }
  std::unique_ptr<KeyExpr> k(new KeyExpr());
  k->text_ = text;
  k->kind_ = root->kind;
  k->length_ = root->kind == Kind::Num ? 16 : root->kind == Kind::Date ? 8 : root->width;
  if (k->kind_ == Kind::Char && (k->length_ < 1 || k->length_ > 1024)) {
    if (error) *error = "Expressão de índice inválida \"" + text + "\": chave de tamanho " + std::to_string(k->length_);
    return nullptr;
  }
  if (root->op == Node::Field && root->kind == Kind::Char) k->singleField_ = root->field;
  k->root_ = std::move(root);
  k->slots_ = FieldSlots::of(layout);
  k->layout_ = &layout;
  return k;
}

std::string KeyExpr::encodeNumber(const Decimal& d) {
  unsigned __int128 u = (unsigned __int128)d.units() ^ ((unsigned __int128)1 << 127);
  std::string out(16, '\0');
  for (int i = 15; i >= 0; --i) {
    out[i] = char(u & 0xFF);
    u >>= 8;
  }
  return out;
}

std::string KeyExpr::keyOf(const char* raw) const {
  if (singleField_ >= 0) {
    std::string k(raw + slots_.offset[singleField_], length_);
    pt850::toWeights(k);
    return k;
  }
  KVal v = eval(*root_, raw, *layout_, slots_);
  switch (kind_) {
    case Kind::Num: return encodeNumber(v.num);
    case Kind::Date: return v.date.stored();
    default: break;
  }
  v.text.resize(length_, ' ');
  pt850::toWeights(v.text);
  return v.text;
}

std::string KeyExpr::seekKey(const Value& v, bool* ok) const {
  *ok = true;
  if (kind_ == Kind::Num) {
    if (auto* d = std::get_if<Decimal>(&v)) return encodeNumber(*d);
    *ok = false;
    return {};
  }
  std::string t;
  if (auto* s = std::get_if<std::string>(&v)) {
    t = utf8ToCp850(*s);
  } else if (auto* d = std::get_if<Date>(&v)) {
    t = d->stored();
  } else {
    *ok = false;
    return {};
  }
  if (kind_ == Kind::Date && t.size() != 8) t.resize(std::min<size_t>(t.size(), 8));
  if (int(t.size()) > length_) t.resize(length_);
  if (kind_ == Kind::Char) pt850::toWeights(t);
  return t;
}

}  // namespace tx
