// The screen and keyboard layer: every draw and every key of the program
// goes through here. "Direct" operations write video memory at once; with
// direct video off they go through the BIOS path, one cell per call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/video.h"

struct ScreenBuffer {
  uint8_t cells[k_screen_bytes];
};

void setup_screen(int kind);
void detect_display();

void set_cursor(int row, int col);
void get_cursor(int* row, int* col);

void put_char(char c);
void put_text(int row, int col, const char* text);
inline void put_text(int row, int col, const std::string& text) { put_text(row, col, text.c_str()); }
void put_chars(int row, int col, int count, const char* text);
void recolour(int row, int col, uint8_t attribute, int count);
void clear_screen();
void clear_row(int row);
void draw_box(int top, int left, int bottom, int right);
void draw_rule(int row, int col, int length);

void save_screen(ScreenBuffer* buffer);
void restore_screen(const ScreenBuffer* buffer);
// Rectangles: the buffer holds (bottom-top+1)*(right-left+1)*2 bytes.
void save_area(int top, int left, int bottom, int right, uint8_t* buffer);
void restore_area(int top, int left, int bottom, int right, const uint8_t* buffer);
void fill_area(int top, int left, int bottom, int right, uint8_t attribute);

bool key_waiting();
KeyCode read_raw_key();
KeyCode read_key();

// Key codes of the PC's extended keys (negated scan codes) and a few controls.
namespace key {
constexpr KeyCode f1 = -59, f2 = -60, f3 = -61, f4 = -62, f5 = -63, f6 = -64, f7 = -65, f8 = -66,
                  f9 = -67, f10 = -68;
constexpr KeyCode home = -71, up = -72, pgup = -73, left = -75, right = -77, end = -79, down = -80,
                  pgdn = -81, ins = -82, del = -83;
constexpr KeyCode shift_tab = -15, ctrl_home = -119, shift_f9 = -92, shift_f10 = -93;
constexpr KeyCode esc = 27, ret = 13, tab = 9, backspace = 8;
constexpr KeyCode ctrl(char c) { return c - 'A' + 1; }
}  // namespace key
