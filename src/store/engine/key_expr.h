// Private: index key expressions ("CPF+str(I7_0,4)", "UPPER(NOMECONTR)", "DTOS(DT_LC)") evaluated per record.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tx/store/record.h"

namespace tx {

// Where each field of a layout sits inside a raw record (byte 0 is the deletion flag).
struct FieldSlots {
  std::vector<int> offset;  // offset of each field in the raw record
  static FieldSlots of(const Layout& layout);
};

class KeyExpr {
 public:
  enum class Kind : char { Char = 'C', Num = 'N', Date = 'D' };

  // Parses `text` against `layout`. On error returns null and sets *error (Portuguese).
  static std::unique_ptr<KeyExpr> parse(const std::string& text, const Layout& layout, std::string* error);
  ~KeyExpr();

  Kind kind() const { return kind_; }
  // Length of every key in bytes (character keys have the width the expression gives).
  int length() const { return length_; }
  const std::string& text() const { return text_; }

  // The key of a raw record (code page 850 bytes as stored), ready for byte comparison:
  // character keys in PT850 weights, numbers in an order-preserving binary form, dates as
  // yyyymmdd.
  std::string keyOf(const char* raw) const;
  // The search key for a value given to a seek; may be shorter than length() (a partial
  // character key). Empty optional-like result with *ok = false when the value cannot be
  // compared with this key's kind.
  std::string seekKey(const Value& v, bool* ok) const;

  // Order-preserving 16-byte form of a decimal.
  static std::string encodeNumber(const Decimal& d);

  struct Node;

 private:
  KeyExpr() = default;
  std::string text_;
  Kind kind_ = Kind::Char;
  int length_ = 0;
  std::unique_ptr<Node> root_;
  FieldSlots slots_;
  const Layout* layout_ = nullptr;
  int singleField_ = -1;  // fast path: the whole key is one character field
};

}  // namespace tx
