// Rows of a source followed, in append mode, by one empty row that is not stored anywhere: the
// row a list editor offers for a new record until its first cell is typed.
#pragma once

#include "tx/screen/browse.h"

namespace tx::screen {

class AppendRowSource : public RowSource {
 public:
  explicit AppendRowSource(RowSource& rows) : rows_(rows) {}
  void goTop() override;
  void goBottom() override;
  long skip(long n) override;
  bool empty() const override { return !slot_ && rows_.empty(); }
  // Blank values (of the column's type) on the empty row.
  Value value(int column) const override;
  bool seek(std::string_view prefix) override;
  // Opens the empty row after the last one and moves to it (a browse's Down past the end).
  bool append() override;

  bool onEmptyRow() const { return on_; }
  bool hasEmptyRow() const { return slot_; }
  // Closes the empty row; the position is the last real row.
  void closeEmptyRow();

 private:
  RowSource& rows_;
  bool slot_ = false;  // the empty row exists
  bool on_ = false;    // the position is on it
};

}  // namespace tx::screen
