// The herd movement of a rural activity: the final stock of each kind and its check.
#include "tx/rural/herd.h"

namespace tx::rural {

std::string herdField(int movement, const char* kind) { return "I7_" + std::to_string(movement) + kind; }

Decimal finalStock(const Record& a, const char* kind) {
  return a.num(herdField(1, kind)) + a.num(herdField(2, kind)) + a.num(herdField(3, kind)) -
         a.num(herdField(4, kind)) - a.num(herdField(5, kind));
}

std::string herdProblem(const Record& a) {
  for (const char* k : kHerdKinds)
    if (finalStock(a, k) < Decimal()) return "Atenção! Estoque Final negativo";
  return "";
}

}  // namespace tx::rural
