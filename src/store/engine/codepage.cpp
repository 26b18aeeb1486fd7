// Code page 850 <-> UTF-8 through glibc iconv, with a fast path for plain ASCII.
#include "tx/store/codepage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <mutex>

namespace tx {
namespace {

bool isAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// One converter per direction, opened once.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts; on an input sequence it cannot take, calls onBad(in, left, out) to consume it.
  template <class OnBad>
  std::string run(std::string_view in, OnBad onBad) {
    std::lock_guard lock(mu_);
    std::string out;
    out.resize(in.size() * 4 + 8);
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (il > 0) {
      size_t r = iconv(cd_, &ip, &il, &op, &ol);
      if (r != size_t(-1)) break;
      if (errno == E2BIG) {  // cannot happen with 4x room, but stay safe
        size_t used = op - out.data();
        out.resize(out.size() * 2);
        op = out.data() + used;
        ol = out.size() - used;
        continue;
      }
      onBad(ip, il, op, ol);
    }
    out.resize(op - out.data());
    return out;
  }

 private:
  iconv_t cd_;
  std::mutex mu_;
};

Converter& toUtf8() {
  static Converter c("UTF-8", "CP850");
  return c;
}
Converter& toCp850() {
  static Converter c("CP850", "UTF-8");
  return c;
}
Converter& cp1252ToCp850() {
  static Converter c("CP850//TRANSLIT", "CP1252");
  return c;
}

// Length of a well-formed UTF-8 sequence starting at p, or 0.
size_t seqLength(const unsigned char* p, size_t left) {
  unsigned char c = p[0];
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || n > left) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string cp850ToUtf8(std::string_view s) {
  if (isAscii(s)) return std::string(s);
  return toUtf8().run(s, [](char*& ip, size_t& il, char*& op, size_t& ol) {
    // Every byte of code page 850 maps; skip defensively.
    ++ip, --il;
    if (ol) *op++ = '?', --ol;
  });
}

std::string utf8ToCp850(std::string_view s) {
  if (isAscii(s)) return std::string(s);
  return toCp850().run(s, [](char*& ip, size_t& il, char*& op, size_t& ol) {
    auto* p = reinterpret_cast<const unsigned char*>(ip);
    size_t n = seqLength(p, il);
    if (n == 0) {
      // A stray byte: read it as Windows-1252.
      std::string one = cp1252ToCp850().run(std::string_view(ip, 1), [](char*& i2, size_t& l2, char*& o2, size_t& ol2) {
        ++i2, --l2;
        if (ol2) *o2++ = '?', --ol2;
      });
      char c = one.size() == 1 ? one[0] : '?';
      ++ip, --il;
      if (ol) *op++ = c, --ol;
    } else {
      ip += n, il -= n;
      if (ol) *op++ = '?', --ol;
    }
  });
}

size_t utf8Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string utf8PadRight(std::string_view s, size_t chars) {
  std::string out;
  size_t n = 0, i = 0;
  while (i < s.size() && n < chars) {
    size_t len = seqLength(reinterpret_cast<const unsigned char*>(s.data() + i), s.size() - i);
    if (len == 0) len = 1;
    out.append(s.substr(i, len));
    i += len;
    ++n;
  }
  out.append(chars - n, ' ');
  return out;
}

}  // namespace tx
