// Browse lists: rows of a data source shown in columns, moved through with the browse keys.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tx/screen/screen.h"
#include "tx/store/record.h"
#include "tx/store/table.h"

namespace tx::screen {

// Where the rows come from: a table order with its filter, an array... The browse only moves
// through it relative to the current row.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual void goTop() = 0;
  virtual void goBottom() = 0;
  // Moves up to n rows (negative: up); returns the rows actually moved.
  virtual long skip(long n) = 0;
  virtual bool empty() const = 0;
  // The value of a column of the current row.
  virtual Value value(int column) const = 0;
  // Type-ahead: positions on the first row whose key starts with the text; false when none.
  virtual bool seek(std::string_view prefix) = 0;
  // Adds an empty row and positions on it (the append row); false when it cannot.
  virtual bool append() { return false; }
};

// Rows held in memory; the seek key is column `keyColumn`'s text.
class VectorSource : public RowSource {
 public:
  explicit VectorSource(std::vector<std::vector<Value>> rows, int keyColumn = 0)
      : rows(std::move(rows)), keyColumn(keyColumn) {}
  void goTop() override { pos = 0; }
  void goBottom() override { pos = rows.empty() ? 0 : long(rows.size()) - 1; }
  long skip(long n) override;
  bool empty() const override { return rows.empty(); }
  Value value(int column) const override;
  bool seek(std::string_view prefix) override;
  bool append() override;
  std::vector<std::vector<Value>> rows;
  int keyColumn;
  long pos = 0;
};

// Rows of an open table in its active order, through its filter (Table::setFilter); a column's
// `field` is the table's field number. Type-ahead seeks the active order with the text typed
// (upper case when upperSeek), and gives up when the table has no order.
class TableSource : public RowSource {
 public:
  explicit TableSource(tx::Table& table) : t_(&table) {}
  void goTop() override;
  void goBottom() override;
  long skip(long n) override;
  bool empty() const override;
  Value value(int column) const override;
  bool seek(std::string_view prefix) override;
  // Appends a blank record (only when allowAppend; the editor usually appends itself).
  bool append() override;
  bool upperSeek = true;
  bool allowAppend = false;

 private:
  tx::Table* t_;
};

struct BrowseColumn {
  std::string heading;
  std::string picture;
  int field = 0;  // column number in the source
  int width = 0;  // 0: the widest of heading and shown value
};

class Browse {
 public:
  Browse(RowSource& src, int top, int left, int bottom, int right);
  std::vector<BrowseColumn> columns;
  int frozen = 0;             // columns always shown at the left
  bool appendRow = false;     // Down past the last row goes to an empty append row
  int colour = -1, selColour = -1;  // attributes (-1: the colour settings)
  char32_t headingRule = U'─';  // the line under the headings
  char32_t columnRule = 0;      // drawn between two columns (0: a blank)

  // Draws the list around the current row.
  void draw();
  // Serves a movement or seek key; false when the key is not the browse's (Enter, Esc...).
  bool handle(const Event& e);
  // Draws and serves keys until one that is not the browse's; returns it.
  Event run();
  int column() const { return col_; }     // current column (index in columns)
  void setColumn(int c) { col_ = c; }     // moves the cursor to column c (drawn at the next draw)
  // Screen column where column c was drawn last time, -1 when it was not shown.
  int columnLeft(int c) const;
  int screenRow() const { return row_; }  // row of the cursor among the data rows
  bool onAppendRow() const { return onAppend_; }
  const std::string& seekText() const { return seek_; }

 private:
  int dataRows() const { return bottom_ - top_ - 1; }
  int widthOf(int c) const;
  void fitColumns();
  void up(long n);
  void down(long n);
  RowSource& src_;
  int top_, left_, bottom_, right_;
  int row_ = 0, col_ = 0, firstScroll_ = 0;
  bool onAppend_ = false;
  std::string seek_;
  int shownRows_ = 0;                         // data rows drawn last time
  std::vector<std::pair<int, int>> visible_;  // (column index, screen column) drawn last time
};

// A short list of texts in a box at (top, left), `width` columns wide, its title on the box's first
// row: the position chosen with Enter (from 0), -1 on Esc. The screen under the box comes back.
int chooseInList(const std::string& title, const std::vector<std::string>& items, int top, int left, int width);

}  // namespace tx::screen
