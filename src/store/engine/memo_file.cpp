// The .DBT memo file: reading and writing memo texts in 512-byte blocks.
#include "memo_file.h"
#include "byte_order.h"

#include <cstring>

namespace tx::memo {

std::string emptyFile() {
  std::string b(kBlock, '\0');
  b[0] = 1;
  b[16] = 0x03;
  return b;
}

std::string read(const os::File& f, uint32_t block) {
  if (block == 0) return {};
  std::string out;
  char buf[kBlock];
  uint64_t off = uint64_t(block) * kBlock;
  for (int guard = 0; guard < 1 << 14; ++guard) {
    size_t got = 0;
    if (f.readAt(off, buf, kBlock, &got) || got == 0) break;
    const char* end = static_cast<const char*>(std::memchr(buf, 0x1A, got));
    if (end) {
      out.append(buf, size_t(end - buf));
      return out;
    }
    out.append(buf, got);
    off += got;
  }
  return out;
}

uint32_t write(const os::File& f, uint32_t oldBlock, const std::string& text, std::string* err) {
  if (text.empty()) return 0;
  std::string data = text;
  data += "\x1A\x1A";
  uint32_t need = uint32_t((data.size() + kBlock - 1) / kBlock);
  data.resize(size_t(need) * kBlock, '\0');
  unsigned char hdr[4];
  if (auto e = f.readAt(0, hdr, 4)) {
    *err = "Arquivo de memos ilegível: " + e.text();
    return 0;
  }
  uint32_t next = bytes::le32(hdr);
  if (next == 0) next = 1;
  uint32_t at = 0;
  if (oldBlock > 0 && oldBlock < next) {
    uint32_t oldLen = uint32_t(read(f, oldBlock).size() + 2);
    uint32_t had = (oldLen + kBlock - 1) / kBlock;
    if (need <= had) at = oldBlock;
  }
  if (at == 0) {
    at = next;
    next += need;
  }
  if (auto e = f.writeAt(uint64_t(at) * kBlock, data.data(), data.size())) {
    *err = "Não foi possível gravar o memo: " + e.text();
    return 0;
  }
  bytes::put32(hdr, next);
  if (auto e = f.writeAt(0, hdr, 4)) {
    *err = "Não foi possível gravar o memo: " + e.text();
    return 0;
  }
  return at;
}

}  // namespace tx::memo
