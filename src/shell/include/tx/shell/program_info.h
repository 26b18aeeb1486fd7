// The edition's identity: program name and exercise year texts.
#pragma once

namespace tx::shell {
const char* programName();
}  // namespace tx::shell
