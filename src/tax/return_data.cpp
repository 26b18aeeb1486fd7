// Fields of a return's records read through an index looked up once per layout.
#include "tx/tax/return_data.h"

#include <cstdio>

namespace tx::tax {

int Field::index(const Record& r) const {
  const Layout* l = r.layout();
  if (!l) return -1;
  if (l != layout_) {
    layout_ = l;
    index_ = l->find(name_);
  }
  return index_;
}

Decimal Field::num(const Record& r) const {
  int i = index(r);
  if (i < 0) return {};
  auto* d = std::get_if<Decimal>(&r.at(i));
  return d ? *d : Decimal();
}

std::string_view Field::str(const Record& r) const {
  int i = index(r);
  if (i < 0) return {};
  auto* s = std::get_if<std::string>(&r.at(i));
  return s ? std::string_view(*s) : std::string_view();
}

Date Field::date(const Record& r) const {
  int i = index(r);
  if (i < 0) return {};
  auto* d = std::get_if<Date>(&r.at(i));
  return d ? *d : Date();
}

bool Field::logical(const Record& r) const {
  int i = index(r);
  if (i < 0) return false;
  auto* b = std::get_if<bool>(&r.at(i));
  return b && *b;
}

bool Field::set(Record& r, Value v) const {
  int i = index(r);
  if (i < 0) return false;
  if (r.at(i).index() != v.index()) return false;
  r.at(i) = std::move(v);
  return true;
}

std::string monthField(std::string_view prefix, int month) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", month);
  return std::string(prefix) + buf;
}

}  // namespace tx::tax
