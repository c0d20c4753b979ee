// Framed screens and vertical menus.
#pragma once

#include <span>
#include <string>

#include "platform/console.h"

int center_text(int row, const std::string& text);
void show_footer(const std::string& text);
void show_prompt_line(const std::string& text);
void draw_frame(int top, int left, int bottom, int right, const std::string& title);

void add_menu_item(const std::string& text, int row);
extern int menu_count;

// No items added.
void reset_menu_state();
// Returns the chosen item's hot key, or ESC for the leave item.
KeyCode run_menu(int& selection);

// A menu as a table: one row per item, the last one the item that leaves
// (key ESC, no handler). A handler gets the context the menu is run with.
// An item whose text shows a state has a label function instead of a text.
struct MenuItem {
  KeyCode key;
  const char* text;
  int row;
  void (*handler)(void* context);
  std::string (*label)(void* context) = nullptr;
};

// Adds the table's items (the first starts a new menu) with their own hot
// keys, and sets menu_count to the table's size.
void add_menu_items(std::span<const MenuItem> table, void* context = nullptr);
// run_menu over a table added with add_menu_items; the chosen item's
// handler runs with context. The item chosen: the last one for ESC.
const MenuItem& run_menu_items(std::span<const MenuItem> table, int& selection, void* context = nullptr);
