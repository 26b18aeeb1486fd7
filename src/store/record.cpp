// Layout lookup, blank values and typed access to in-memory records.
#include "tx/store/record.h"

#include <strings.h>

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

Record::Record(const Layout* layout) : layout_(layout) {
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
