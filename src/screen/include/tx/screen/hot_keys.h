// Turning the hot keys off: while a HotKeysOff lives, waits for a key serve no window hot key,
// menu letter or desktop key; every key reaches the caller (a list that edits a table a hot
// key could replace under it).
#pragma once

namespace tx::screen {

class HotKeysOff {
 public:
  HotKeysOff();
  ~HotKeysOff();
  HotKeysOff(const HotKeysOff&) = delete;
  HotKeysOff& operator=(const HotKeysOff&) = delete;

 private:
  bool was_;
};

}  // namespace tx::screen
