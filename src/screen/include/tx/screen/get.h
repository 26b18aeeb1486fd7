// Field entry: GET fields with picture, WHEN and VALID, read together by READ.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tx/screen/screen.h"
#include "tx/store/record.h"

namespace tx::screen {

struct Get {
  int row = 0, col = 0;       // grid position of the field
  Value* var = nullptr;       // the variable edited
  std::string picture;        // see picture.h
  int width = 0;              // text fields: characters (0: the variable's length or template)
  std::function<bool()> when;                // false: the field is skipped
  std::function<bool(Value&)> valid;         // false: the cursor stays in the field
  std::string name;
  int decimals = 2;           // numbers without a template
  int intDigits = 0;          // numbers without a template: integer digits (0: 10)
  bool masked = false;        // secrets: every character shows as "*" (typed or not); no copy
};

enum class ReadExit { Saved, Escaped, Key };

// Edits the fields in order. Enter, Tab and Down go to the next field, Up and Shift+Tab to
// the previous one, PgDn and Ctrl+W end the read, Esc abandons it (values kept as they were
// when the field was left). VALID runs on leaving a field (not on Esc) and keeps the cursor
// there when it fails. Ctrl+V pastes the clipboard, Ctrl+C copies the field, a terminal paste
// goes through the same conversion. Inside a field: Home, End, Left, Right, Ctrl+Left and
// Ctrl+Right (words), Backspace, Del, Ins, Ctrl+Y (clears from the cursor), Ctrl+T (word).
// A key of `exitKeys` ends the read after assigning the field (no VALID): ReadExit::Key, the
// key in vars().ULTTECLA. A field that takes every keystroke asks for CONFIRM: the cursor
// stays at its end until Enter.
ReadExit READ(std::vector<Get>& gets, const std::vector<int>& exitKeys = {});
// The text a field shows for its value (the picture applied, cut to @S).
std::string getDisplay(const Get& g);
// The field currently being edited (for the clipboard keys of hot-key actions), or nullptr.
Get* activeGet();
void LGETCLIPBOARD();                       // paste into the active field
void LSETCLIPBOARD(const std::string* value = nullptr);  // copy the field (or the value)

}  // namespace tx::screen
