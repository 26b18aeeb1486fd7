// The layout registry: gathers the settings, return and reference layouts and looks them up.
#include "tx/store/layouts.h"
#include "tx/store/text.h"

#include <strings.h>

namespace tx {

FieldDef F(const char* name, char type, int width, int decimals) {
  FieldDef f;
  f.name = name;
  f.name = upperAscii(f.name);
  f.type = static_cast<FieldType>(type);
  switch (f.type) {
    case FieldType::Date: f.width = 8; break;
    case FieldType::Logical: f.width = 1; break;
    case FieldType::Memo: f.width = 10; break;
    default: f.width = width;
  }
  f.decimals = decimals;
  return f;
}

const std::vector<NumberedLayout>& allLayouts() {
  static const std::vector<NumberedLayout> all = [] {
    std::vector<NumberedLayout> v;
    for (auto group : {settingsLayouts, returnLayouts, referenceLayouts})
      for (auto& l : group()) v.push_back(std::move(l));
    return v;
  }();
  return all;
}

const Layout* layoutFor(int number) {
  if (number >= 22 && number <= 41) number -= 20;
  for (const auto& l : allLayouts())
    if (l.number == number) return &l.layout;
  return nullptr;
}

const Layout* layoutNamed(std::string_view name) {
  for (const auto& l : allLayouts())
    if (l.layout.name.size() == name.size() && strncasecmp(l.layout.name.data(), name.data(), name.size()) == 0)
      return &l.layout;
  return nullptr;
}

}  // namespace tx
