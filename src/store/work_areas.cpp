// The numbered work areas, the selected one, and the program-wide store context.
#include <algorithm>

#include "tx/store/catalogue.h"
#include "tx/store/operator.h"

namespace tx {

namespace {
StoreContext* g_context = nullptr;  // the program's own, once it has put it in place
}

StoreContext& storeContext() {
  if (g_context) return *g_context;
  static StoreContext standAlone;
  return standAlone;
}

void useStoreContext(StoreContext& ctx) { g_context = &ctx; }

WorkAreas& workAreas() {
  static WorkAreas areas;
  return areas;
}

Table* selectArea(int area) {
  workAreas().select(area);
  return workAreas().current();
}

Table* WorkAreas::table(int area) const {
  for (const auto& s : slots_)
    if (s.area == area) return s.table.get();
  return nullptr;
}

std::string WorkAreas::alias(int area) const {
  for (const auto& s : slots_)
    if (s.area == area) return s.alias;
  return {};
}

void WorkAreas::put(int area, std::unique_ptr<Table> table, std::string alias) {
  close(area);
  if (!table) return;
  slots_.push_back({area, std::move(table), std::move(alias)});
}

void WorkAreas::close(int area) {
  auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.area == area; });
  if (it == slots_.end()) return;
  if (it->table)
    if (Status s = it->table->unlock(); !s) op().notice("", {s.message}, Box::Error);
  slots_.erase(it);
}

void WorkAreas::closeAll() {
  for (auto& s : slots_)
    if (s.table)
      if (Status u = s.table->unlock(); !u) op().notice("", {u.message}, Box::Error);
  slots_.clear();
}

std::vector<int> WorkAreas::openAreas() const {
  std::vector<int> v;
  for (const auto& s : slots_) v.push_back(s.area);
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace tx
