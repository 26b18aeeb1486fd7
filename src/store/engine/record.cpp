// Layout lookup, blank values and typed access to in-memory records.
#include "tx/store/record.h"

#include <strings.h>

#include "tx/store/codepage.h"

namespace tx {

int Layout::find(std::string_view field) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& n = fields[i].name;
    if (n.size() == field.size() && strncasecmp(n.data(), field.data(), n.size()) == 0) return int(i);
  }
  return -1;
}

bool operator==(const FieldDef& a, const FieldDef& b) {
  return a.type == b.type && a.width == b.width && a.decimals == b.decimals &&
         a.name.size() == b.name.size() && strncasecmp(a.name.data(), b.name.data(), a.name.size()) == 0;
}

bool Layout::operator==(const Layout& o) const { return fields == o.fields; }

Value blankValue(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Numeric: return Decimal();
    case FieldType::Date: return Date();
    case FieldType::Logical: return false;
    default: return std::string();
  }
}

std::string numericFieldText(const FieldDef& f, Decimal v) {
  std::string t = v.toString(f.decimals);
  if (t == "-0" || t.find_first_not_of("-0.") == std::string::npos) t = Decimal().toString(f.decimals);
  if (static_cast<int>(t.size()) > f.width) return {};
  return std::string(f.width - t.size(), ' ') + t;
}

bool fitsLayout(const Layout& l, const Record& r, std::string* why) {
  if (!r.layout()) return true;
  for (size_t i = 0; i < r.size(); ++i) {
    int j = l.find(r.layout()->fields[i].name);
    if (j >= 0 && !fitsField(l.fields[j], r.at(int(i)), why)) return false;
  }
  return true;
}

bool fitsField(const FieldDef& f, const Value& v, std::string* why) {
  auto fail = [&](std::string m) {
    if (why) *why = std::move(m);
    return false;
  };
  switch (f.type) {
    case FieldType::Character:
    case FieldType::Memo: {
      auto* s = std::get_if<std::string>(&v);
      if (!s) return fail("Campo " + f.name + " espera um texto");
      if (f.type == FieldType::Character && utf8Length(*s) > static_cast<size_t>(f.width)) {
        size_t n = s->size();
        while (n > 0 && (*s)[n - 1] == ' ') --n;
        if (utf8Length(std::string_view(*s).substr(0, n)) > static_cast<size_t>(f.width))
          return fail("Campo " + f.name + " aceita até " + std::to_string(f.width) + " caracteres");
      }
      return true;
    }
    case FieldType::Numeric: {
      auto* d = std::get_if<Decimal>(&v);
      if (!d) return fail("Campo " + f.name + " espera um número");
      if (d->round(f.decimals) != *d)
        return fail("Campo " + f.name + " aceita " + std::to_string(f.decimals) + " casas decimais");
      if (numericFieldText(f, *d).empty())
        return fail("Valor " + d->toString(f.decimals) + " não cabe no campo " + f.name);
      return true;
    }
    case FieldType::Date:
      if (!std::holds_alternative<Date>(v)) return fail("Campo " + f.name + " espera uma data");
      return true;
    case FieldType::Logical:
      if (!std::holds_alternative<bool>(v)) return fail("Campo " + f.name + " espera S/N lógico");
      return true;
  }
  return fail("Campo " + f.name + " de tipo desconhecido");
}

Record::Record(const Layout* layout) : layout_(layout) {
  if (!layout) return;
  values_.reserve(layout->fields.size());
  for (const auto& f : layout->fields) values_.push_back(blankValue(f));
}

std::string Record::str(std::string_view field) const {
  int i = layout_ ? layout_->find(field) : -1;
  if (i < 0) return {};
  if (auto* s = std::get_if<std::string>(&values_[i])) return *s;
  return {};
}

Decimal Record::num(std::string_view field) const {
  int i = layout_ ? layout_->find(field) : -1;
  if (i < 0) return {};
  if (auto* d = std::get_if<Decimal>(&values_[i])) return *d;
  return {};
}

Date Record::date(std::string_view field) const {
  int i = layout_ ? layout_->find(field) : -1;
  if (i < 0) return {};
  if (auto* d = std::get_if<Date>(&values_[i])) return *d;
  return {};
}

bool Record::logical(std::string_view field) const {
  int i = layout_ ? layout_->find(field) : -1;
  if (i < 0) return false;
  if (auto* b = std::get_if<bool>(&values_[i])) return *b;
  return false;
}

bool Record::set(std::string_view field, Value v) {
  int i = layout_ ? layout_->find(field) : -1;
  if (i < 0) return false;
  if (auto* s = std::get_if<std::string>(&v)) {
    while (!s->empty() && s->back() == ' ') s->pop_back();
  }
  values_[i] = std::move(v);
  return true;
}

}  // namespace tx
