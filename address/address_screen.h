// The address screen shared by the Add, Display, Modify, defaults and skip
// screens and by the list screens: its labels, field brackets and field table.
#pragma once

#include <cstdint>

#include "shell/field_editor.h"

// Screen place of each of the 21 address fields (1-based; entry 0 unused).
struct AddressFieldPlace {
  int row;
  int col;
};

constexpr AddressFieldPlace k_address_place[22] = {
    {0, 0},   {7, 14},  {7, 27},  {7, 47},  {7, 53},  {9, 24},  {10, 24}, {11, 24},
    {12, 14}, {12, 44}, {12, 60}, {12, 68}, {15, 15}, {15, 20}, {15, 26}, {15, 56},
    {15, 61}, {15, 66}, {15, 71}, {16, 24}, {17, 24}, {18, 24},
};

// Fills field_table with the 21 address fields; the cursor is put on field 1
// when it does not lie inside the table.
void set_address_fields();

// Clears the screen and draws the title box, the labels and the brackets
// ("[" and "]", or "{" and "}" when brackets is false); fills field_table.
void draw_address_screen(bool brackets);

void show_address_number(uint16_t n);

// The function-key legend of the browsing screens (rows 19 to 23).
void draw_browse_legend();

// The cursor on field 1 of the address table.
void cursor_to_first_field();

// The labels of the address screen alone (no title box, no brackets).
void draw_address_labels();
