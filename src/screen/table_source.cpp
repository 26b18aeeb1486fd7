// Browse rows from an open table: its active order and filter, moved one record at a time.
#include "tx/screen/browse.h"
#include "tx/store/operator.h"

namespace tx::screen {

void TableSource::goTop() { t_->goTop(); }

void TableSource::goBottom() { t_->goBottom(); }

long TableSource::skip(long n) {
  if (t_->eof() && t_->recCount() == 0) return 0;
  long moved = 0;
  if (t_->eof()) t_->goBottom();
  while (moved < n) {
    t_->skip(1);
    if (t_->eof()) {
      t_->skip(-1);
      break;
    }
    ++moved;
  }
  while (moved > n) {
    uint32_t before = t_->recNo();
    t_->skip(-1);
    if (t_->bof()) {
      if (t_->recNo() != before) t_->goTo(before);
      break;
    }
    --moved;
  }
  return moved;
}

bool TableSource::empty() const {
  if (!t_->eof()) return false;
  t_->goTop();
  return t_->eof();
}

Value TableSource::value(int column) const {
  if (column < 0 || size_t(column) >= t_->layout().fields.size()) return std::string();
  return t_->get(column);
}

bool TableSource::seek(std::string_view prefix) {
  if (t_->order() == 0) return false;
  std::u32string p = toU32(prefix);
  if (upperSeek)
    for (auto& c : p)
      if ((c >= U'a' && c <= U'z') || (c >= U'à' && c <= U'þ' && c != U'÷')) c -= 32;
  uint32_t before = t_->recNo();
  bool wasEof = t_->eof();
  if (t_->seek(Value(toUtf8(p)), false)) return true;
  if (wasEof) t_->goBottom();
  else t_->goTo(before);
  return false;
}

bool TableSource::append() {
  if (!allowAppend) return false;
  Status st = t_->tryAppend();
  if (!st) {
    tx::op().messageLine(st.message);
    return false;
  }
  if (Status u = t_->unlock(); !u) {
    tx::op().messageLine(u.message);
    return false;
  }
  return true;
}

}  // namespace tx::screen
