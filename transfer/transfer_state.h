// The Transfer Manager's state for the program run: where the last import
// file was, the field order and sizes last used, and the menu's selection.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Both screens hold 21 boxes of 2 characters, 3 apart.
constexpr int k_layout_screen_size = 63;
using LayoutScreen = std::array<char, k_layout_screen_size>;

constexpr LayoutScreen layout_screen(const char* text) {
  LayoutScreen s{};
  bool ended = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!ended && !text[i]) ended = true;
    s[i] = ended ? ' ' : text[i];
  }
  return s;
}

constexpr LayoutScreen k_default_sizes =
    layout_screen("10 15 1  20 30 30 30 20 2  5  4  3  3  4  1  1  1  1  30 30 30 ");

// A path of up to 65 characters; the open database's directory at first.
extern std::string import_location;
extern LayoutScreen order_screen;
extern LayoutScreen size_screen;
extern int transfer_menu_selection;
extern int format_menu_selection;
// A format chosen in this run, which holds even when our settings file could
// not be written; before a choice, the settings file says.
extern bool today_format_chosen;
extern std::string today_format_setting;

void reset_transfer_state();
