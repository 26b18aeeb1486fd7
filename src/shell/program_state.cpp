// The program-wide state of the run, one instance that start-up fills and tests set.
#include "tx/shell/program.h"

namespace tx::shell {

ProgramState& programState() {
  static ProgramState s;
  return s;
}

void resetProgramState() { programState() = ProgramState{}; }

}  // namespace tx::shell
