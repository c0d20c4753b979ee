// Framed screens and vertical menus.
#pragma once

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
