// Field layouts of tables and records held in memory, typed by their layout.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"

namespace tx {

enum class FieldType : char {
  Character = 'C',  // text, up to 512 characters (widths above 255 use the long-character form)
  Numeric = 'N',    // fixed-point decimal text N(width, decimals)
  Date = 'D',       // yyyymmdd
  Logical = 'L',    // T/F
  Memo = 'M',       // text of any length in the memo file (.DBT)
};

struct FieldDef {
  std::string name;  // at most 10 characters, upper case
  FieldType type = FieldType::Character;
  int width = 1;
  int decimals = 0;
};

// The fields of one table, in order. Field names are matched without regard to case.
struct Layout {
  std::string name;  // the table's name, for messages ("IMP09", "CONFIG")
  std::vector<FieldDef> fields;

  // Index of the field, or -1.
  int find(std::string_view field) const;
  bool operator==(const Layout& o) const;
};
bool operator==(const FieldDef& a, const FieldDef& b);

// A field's value: text (UTF-8 in memory, code page 850 on disk), number, date or logical.
using Value = std::variant<std::string, Decimal, Date, bool>;

// The blank value of a field: "", 0, the empty date, false.
Value blankValue(const FieldDef& f);

// Whether `v` can be stored in field `f` as it is: the right kind of value, text within the width
// (in characters), a number whose digits, sign and decimals fit N(width, decimals). On failure
// `why` (when given) says what does not fit, in the system's words.
bool fitsField(const FieldDef& f, const Value& v, std::string* why = nullptr);

class Record;
// Whether every value of `r` fits the field of `l` with the same name (fields `l` lacks are left
// out): a record is checked whole before any of it is written. On failure `why` names the field.
bool fitsLayout(const Layout& l, const Record& r, std::string* why = nullptr);

// The text of a number as an N(width, decimals) field holds it, right-aligned; empty when it
// does not fit.
std::string numericFieldText(const FieldDef& f, Decimal v);

// One record of a layout, held in memory (a row of a return's table, a settings record...).
// Getters on a missing field give the blank value; setters on a missing field do nothing and
// return false. Text is stored trimmed of trailing blanks.
class Record {
 public:
  Record() = default;
  explicit Record(const Layout* layout);

  const Layout* layout() const { return layout_; }
  const Value& at(int i) const { return values_[i]; }
  Value& at(int i) { return values_[i]; }
  size_t size() const { return values_.size(); }

  std::string str(std::string_view field) const;
  Decimal num(std::string_view field) const;
  Date date(std::string_view field) const;
  bool logical(std::string_view field) const;

  bool set(std::string_view field, Value v);
  bool operator==(const Record& o) const { return layout_ == o.layout_ && values_ == o.values_; }

 private:
  const Layout* layout_ = nullptr;
  std::vector<Value> values_;
};

}  // namespace tx
