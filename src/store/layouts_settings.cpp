// Layouts of CONFIG, DEFINE, DIRETtt and CORES.
#include "tx/store/layouts.h"

namespace tx {

std::vector<NumberedLayout> settingsLayouts() {
  return {};
}

}  // namespace tx
