// Layouts of the return tables IMP01 ... IMP21.
#include "tx/store/layouts.h"

namespace tx {

std::vector<NumberedLayout> returnLayouts() {
  return {};
}

}  // namespace tx
