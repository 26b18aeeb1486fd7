// A field's value carried into a field of another layout by its meaning, never by its bytes.
#include <cctype>

#include "tx/store/codepage.h"
#include "tx/store/maintenance.h"
#include "tx/store/text.h"

namespace tx {
namespace {

// A number written in a text: "1234.5", "-7", "1.234,56" or "12,5".
std::optional<Decimal> numberIn(const std::string& text) {
  std::string t = trimBlanks(text);
  if (t.empty()) return std::nullopt;
  if (t.find(',') == std::string::npos)
    if (auto d = Decimal::parse(t)) return d;
  return Decimal::parseBr(t);
}

// The text for field `to`: cut to its width when it is a character field.
Value textFor(const FieldDef& to, std::string text) {
  if (to.type == FieldType::Character && utf8Length(text) > size_t(to.width)) {
    text = utf8PadRight(text, size_t(to.width));
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  return text;
}

Value numberFor(const FieldDef& to, Decimal d) {
  d = d.round(to.decimals);
  if (!fitsField(to, d)) return blankValue(to);
  return d;
}

}  // namespace

Value convertValue(const FieldDef& from, const Value& v, const FieldDef& to) {
  bool toText = to.type == FieldType::Character || to.type == FieldType::Memo;
  if (auto* s = std::get_if<std::string>(&v)) {
    if (toText) return textFor(to, *s);
    switch (to.type) {
      case FieldType::Numeric:
        if (auto d = numberIn(*s)) return numberFor(to, *d);
        return blankValue(to);
      case FieldType::Date: {
        std::string t = trimBlanks(*s);
        if (auto d = Date::fromStored(t); d && t.size() == 8) return *d;
        if (auto d = Date::fromShown(t)) return *d;
        return blankValue(to);
      }
      case FieldType::Logical: {
        std::string t = upperAscii(trimBlanks(*s));
        return !t.empty() && (t[0] == 'S' || t[0] == 'T' || t[0] == 'Y' || t[0] == '1');
      }
      default:
        return blankValue(to);
    }
  }
  if (auto* d = std::get_if<Decimal>(&v)) {
    if (toText) {
      // a numeric field cannot tell blank from zero: both become a blank text
      if (d->isZero()) return std::string();
      std::string text = d->toString(from.type == FieldType::Numeric ? from.decimals : -1);
      if (to.type == FieldType::Character && utf8Length(text) > size_t(to.width)) return blankValue(to);
      return text;
    }
    switch (to.type) {
      case FieldType::Numeric: return numberFor(to, *d);
      case FieldType::Logical: return !d->isZero();
      default: return blankValue(to);
    }
  }
  if (auto* d = std::get_if<Date>(&v)) {
    if (toText) {
      if (d->empty()) return std::string();
      std::string shown = d->shown(), stored = d->stored();
      if (to.type == FieldType::Memo || to.width >= int(shown.size())) return shown;
      if (to.width >= int(stored.size())) return stored;
      return blankValue(to);
    }
    if (to.type == FieldType::Date) return *d;
    return blankValue(to);
  }
  if (auto* b = std::get_if<bool>(&v)) {
    if (toText) return std::string(*b ? "S" : "N");
    switch (to.type) {
      case FieldType::Logical: return *b;
      case FieldType::Numeric: return numberFor(to, Decimal(*b ? 1 : 0));
      default: return blankValue(to);
    }
  }
  return blankValue(to);
}

}  // namespace tx
