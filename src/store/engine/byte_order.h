// Private: little-endian numbers in the engine's file formats (table headers, index pages,
// memo headers, before-images), read and written byte by byte whatever the machine's order.
#pragma once

#include <cstdint>

namespace tx::bytes {

inline uint16_t le16(const void* at) {
  auto* p = static_cast<const unsigned char*>(at);
  return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t le32(const void* at) {
  auto* p = static_cast<const unsigned char*>(at);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
inline void put16(void* at, uint16_t v) {
  auto* p = static_cast<unsigned char*>(at);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put32(void* at, uint32_t v) {
  auto* p = static_cast<unsigned char*>(at);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace tx::bytes
