// The print device: positioned fixed-pitch text turned into the bytes of a print file.
#pragma once

#include <string>
#include <string_view>

namespace tx::reports {

// The first `n` characters (not bytes) of a UTF-8 text: what a column of `n` positions takes.
std::string leftChars(std::string_view utf8, size_t n);

// Control characters of the print file.
inline constexpr char STRING0 = '\x12';  // DC2: normal pitch (10 characters per inch)
inline constexpr char STRING1 = '\x0F';  // SI: condensed pitch (17 characters per inch)
inline constexpr char FF = '\x0C';

// Producers write text at an explicit (row, column); the device turns the moves into characters
// of code page 850: a later row is CR LF per row passed and blanks up to the column; an earlier
// column on the same row is a CR and blanks (overprinting); a row above the current one ends the
// page (FF CR) and starts again at row 0. Pitch codes occupy no column.
class PrintDevice {
 public:
  // Writes `utf8` (converted to code page 850) at row, column.
  void say(int row, int column, std::string_view utf8);
  // Moves to row, column without writing text.
  void moveTo(int row, int column);
  // MUDAIMP: the normal (false) or condensed (true) pitch code at the current position.
  void pitch(bool condensed);
  // Explicit eject: FF CR, position 0,0.
  void eject();
  // Position counters back to 0,0 without output.
  void resetPosition() { row_ = col_ = 0; }

  int row() const { return row_; }
  int column() const { return col_; }
  bool empty() const { return bytes_.empty(); }
  const std::string& bytes() const { return bytes_; }
  // Hands the bytes written so far over; the position stays (the job goes on in another file).
  std::string take();

 private:
  std::string bytes_;
  int row_ = 0, col_ = 0;
};

}  // namespace tx::reports
