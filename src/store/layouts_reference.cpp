// Layouts of the program-folder reference, auxiliary and log tables.
#include "tx/store/layouts.h"

namespace tx {

std::vector<NumberedLayout> referenceLayouts() {
  return {};
}

}  // namespace tx
