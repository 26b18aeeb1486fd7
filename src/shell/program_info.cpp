// The edition's identity: program name and exercise year texts.
#include "tx/shell/program_info.h"

namespace tx::shell {
const char* programName() { return "TX2022"; }
}  // namespace tx::shell
