// Window menu bars: a tree of items on the row above the grid, opened with F10 or Alt+letter.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tx/screen/screen.h"

namespace tx::screen {

struct LMenuItem {
  std::string prompt;               // "&" marks the hot letter
  std::function<void()> action;
  bool enabled = true;
  bool separator = false;           // a separator line follows this item
  int number = 0;                   // 1001, 1002 ... in creation order
  std::string explanation;          // shown in the status bar while the item is highlighted
  std::vector<std::unique_ptr<LMenuItem>> items;  // a sub-menu when not empty or opened by subMenu
  bool isSub = false;
  LMenuItem* parent = nullptr;
};

class LMenu {
 public:
  LMenu();
  LMenu& subMenu(std::string_view prompt);
  LMenu& menuItem(std::string_view prompt, std::function<void()> action = nullptr, bool enabled = true);
  LMenu& separator();
  // The explanation of the last item added, shown in the status bar while it is highlighted.
  LMenu& explain(std::string_view text);
  LMenu& endMenu();
  // Attaches the bar to the active window and draws it.
  void create();
  // Runs the item with that number (a menu event); false when there is none.
  bool event(int number);
  LMenuItem* find(int number);
  void enable(int number, bool on);
  void draw();
  // Serves a key when it belongs to the bar (F10, Alt+hot letter not bound elsewhere, a click
  // on the bar): opens it, lets the operator move and runs the item chosen. True when used.
  bool handle(const Event& e);
  const LMenuItem& root() const { return root_; }
  // Hot letter of a prompt ("&Arquivo" -> 'A'), 0 when none; the prompt without "&".
  static char32_t hotLetter(std::string_view prompt);
  static std::string plain(std::string_view prompt);

 private:
  void open(int top);
  bool runItem(LMenuItem& item);
  LMenuItem root_;
  LMenuItem* current_;
  int next_ = 1001;
  std::vector<int> cols_;  // column of each top item on the bar
};

}  // namespace tx::screen
