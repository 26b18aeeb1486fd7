// The empty append row after the rows of a source.
#include "tx/screen/append_row_source.h"

namespace tx::screen {

void AppendRowSource::goTop() {
  rows_.goTop();
  on_ = slot_ && rows_.empty();
}

void AppendRowSource::goBottom() {
  rows_.goBottom();
  on_ = slot_;
}

long AppendRowSource::skip(long n) {
  if (n > 0) {
    if (on_) return 0;
    if (rows_.empty()) {
      on_ = slot_;
      return 0;
    }
    long moved = rows_.skip(n);
    if (moved < n && slot_) {
      on_ = true;
      ++moved;
    }
    return moved;
  }
  if (n < 0 && on_) {
    if (rows_.empty()) return 0;
    on_ = false;
    return -1 + rows_.skip(n + 1);
  }
  return rows_.skip(n);
}

Value AppendRowSource::value(int column) const {
  Value v = rows_.value(column);
  if (!on_) return v;
  if (std::holds_alternative<Decimal>(v)) return Decimal();
  if (std::holds_alternative<Date>(v)) return Date();
  if (std::holds_alternative<bool>(v)) return false;
  return std::string();
}

bool AppendRowSource::seek(std::string_view prefix) {
  if (!rows_.seek(prefix)) return false;
  on_ = false;
  return true;
}

bool AppendRowSource::append() {
  slot_ = true;
  if (!rows_.empty()) rows_.goBottom();
  on_ = true;
  return true;
}

void AppendRowSource::closeEmptyRow() {
  slot_ = on_ = false;
}

}  // namespace tx::screen
