// Fields of a return's records read through an index looked up once per layout.
#include "tx/tax/return_data.h"
#include "tx/store/text.h"

#include <strings.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace tx::tax {

namespace {

struct LayoutIndex {
  size_t fieldCount = 0;
  std::unordered_map<std::string, int> byName;
};

}  // namespace

int fieldIndex(const Layout* layout, std::string_view name) {
  if (!layout) return -1;
  thread_local std::map<const Layout*, LayoutIndex> cache;
  thread_local std::string key;
  LayoutIndex& idx = cache[layout];
  auto build = [&] {
    idx.fieldCount = layout->fields.size();
    idx.byName.clear();
    for (size_t i = 0; i < layout->fields.size(); ++i) idx.byName.emplace(upperAscii(layout->fields[i].name), int(i));
  };
  if (idx.fieldCount != layout->fields.size() || idx.byName.empty()) build();
  key.assign(name);
  upperAsciiInPlace(key);
  auto it = idx.byName.find(key);
  if (it == idx.byName.end()) {
    // A layout rebuilt at the same address must not answer with stale positions.
    int direct = layout->find(name);
    if (direct >= 0) {
      build();
      return direct;
    }
    return -1;
  }
  const std::string& found = layout->fields[it->second].name;
  if (found.size() == name.size() && strncasecmp(found.data(), name.data(), name.size()) == 0) return it->second;
  build();
  return layout->find(name);
}

int Field::index(const Record& r) const {
  const Layout* l = r.layout();
  if (!l) return -1;
  if (l != layout_) {
    layout_ = l;
    index_ = fieldIndex(l, name_);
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

std::string_view monthFieldName(std::string_view prefix, int month) {
  thread_local std::map<std::string, std::unique_ptr<std::string[]>, std::less<>> tables;
  auto it = tables.find(prefix);
  if (it == tables.end()) {
    auto names = std::make_unique<std::string[]>(14);
    for (int m = 1; m <= 13; ++m) names[m] = monthField(prefix, m);
    it = tables.emplace(std::string(prefix), std::move(names)).first;
  }
  return it->second[month];
}

std::string monthField(std::string_view prefix, int month) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", month);
  return std::string(prefix) + buf;
}

}  // namespace tx::tax
