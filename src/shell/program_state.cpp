// The program-wide state of the run, one instance that start-up fills and tests set.
#include "tx/shell/program.h"

namespace tx::shell {

ProgramState& programState() {
  static ProgramState s;
  return s;
}

namespace {
// Before main: the store reads the program's state from the first table opened on.
const bool g_inPlace = (useStoreContext(programState()), true);
}

void resetProgramState() { programState() = ProgramState{}; }

}  // namespace tx::shell
