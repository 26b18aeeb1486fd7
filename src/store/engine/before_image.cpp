// The before-image file of a table: writing and reading the image of the record change in flight.
#include "before_image.h"
#include "byte_order.h"

#include <cctype>
#include <cstring>

namespace tx::beforeimage {
namespace {
constexpr char kMagic[8] = {'T', 'X', 'A', 'N', 'T', '0', '1', '\n'};
constexpr size_t kFixed = 28;

using bytes::le32;
using bytes::put32;
uint32_t checksum(const char* p, size_t n) {  // FNV-1a
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(p[i])) * 16777619u;
  return h;
}
}  // namespace

std::string pathFor(const std::string& dbfPath) {
  std::string base = os::baseOf(dbfPath);
  auto dot = base.rfind('.');
  std::string stem = dbfPath.substr(0, dbfPath.size() - (dot == std::string::npos ? 0 : base.size() - dot));
  bool upper = dot == std::string::npos || std::isupper((unsigned char)base[dot + 1]);
  return os::resolveCase(stem + (upper ? ".ANT" : ".ant"));
}

os::Err write(const os::File& f, const Image& image) {
  std::string b(kFixed + image.before.size() + image.after.size(), '\0');
  std::memcpy(b.data(), kMagic, 8);
  put32(b.data() + 8, image.generation);
  put32(b.data() + 12, image.counter);
  put32(b.data() + 16, image.recno);
  put32(b.data() + 20, uint32_t(image.before.size()));
  std::memcpy(b.data() + kFixed, image.before.data(), image.before.size());
  std::memcpy(b.data() + kFixed + image.before.size(), image.after.data(), image.after.size());
  put32(b.data() + 24, checksum(b.data() + 8, 16) ^ checksum(b.data() + kFixed, b.size() - kFixed));
  return f.writeAt(0, b.data(), b.size());
}

bool read(const os::File& f, uint32_t recLen, Image* out) {
  std::string b(kFixed + 2 * size_t(recLen), '\0');
  size_t got = 0;
  if (f.readAt(0, b.data(), b.size(), &got) || got < b.size()) return false;
  if (std::memcmp(b.data(), kMagic, 8) != 0 || le32(b.data() + 20) != recLen) return false;
  if (le32(b.data() + 24) != (checksum(b.data() + 8, 16) ^ checksum(b.data() + kFixed, b.size() - kFixed))) return false;
  out->generation = le32(b.data() + 8);
  out->counter = le32(b.data() + 12);
  out->recno = le32(b.data() + 16);
  out->before.assign(b.data() + kFixed, recLen);
  out->after.assign(b.data() + kFixed + recLen, recLen);
  return true;
}

}  // namespace tx::beforeimage
