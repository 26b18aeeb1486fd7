// The print device: row and column moves written as CR, LF, FF and blanks.
#include "tx/reports/print_device.h"

#include <algorithm>

#include "tx/store/codepage.h"

namespace tx::reports {

std::string leftChars(std::string_view s, size_t n) {
  size_t count = 0, i = 0;
  for (; i < s.size() && count < n; ++count) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  return std::string(s.substr(0, std::min(i, s.size())));
}

void PrintDevice::moveTo(int row, int column) {
  if (row < 0) row = 0;
  if (column < 0) column = 0;
  if (row < row_) {
    bytes_ += FF;
    bytes_ += '\r';
    row_ = col_ = 0;
  }
  if (row > row_) {
    for (; row_ < row; ++row_) bytes_ += "\r\n";
    col_ = 0;
  }
  if (column < col_) {
    bytes_ += '\r';
    col_ = 0;
  }
  bytes_.append(size_t(column - col_), ' ');
  col_ = column;
}

void PrintDevice::say(int row, int column, std::string_view utf8) {
  moveTo(row, column);
  std::string text = utf8ToCp850(utf8);
  bytes_ += text;
  col_ += int(text.size());
}

void PrintDevice::pitch(bool condensed) { bytes_ += condensed ? STRING1 : STRING0; }

void PrintDevice::eject() {
  bytes_ += FF;
  bytes_ += '\r';
  row_ = col_ = 0;
}

std::string PrintDevice::take() {
  std::string out = std::move(bytes_);
  bytes_.clear();
  return out;
}

}  // namespace tx::reports
