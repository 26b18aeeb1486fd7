// The hot keys turned off for a while, and back as they were.
#include "tx/screen/hot_keys.h"

#include "state.h"
#include "tx/screen/screen.h"

namespace tx::screen {

HotKeysOff::HotKeysOff() : was_(display().state().hotKeysOff) {
  display().state().hotKeysOff = true;
}

HotKeysOff::~HotKeysOff() {
  display().state().hotKeysOff = was_;
}

}  // namespace tx::screen
