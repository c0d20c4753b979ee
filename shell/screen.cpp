#include "shell/screen.h"

#include <cstring>

#include "shell/macro.h"
#include "shell/shell_state.h"

namespace {

bool direct() { return start_options.direct_video; }

// One cell through the BIOS: cursor there, character and attribute written.
void bios_cell(int row, int col, uint8_t c, uint8_t attr) {
  video_set_cursor(row, col);
  video_write_cell(c, attr);
}

void write_run(int row, int col, int count, const char* text) {
  for (int i = 0; i < count; ++i) {
    const int c = col + i;
    // Callers keep texts within their row; anything beyond is not drawn.
    if (row < 1 || row > k_screen_rows || c < 1 || c > k_screen_cols) continue;
    const uint8_t ch = static_cast<uint8_t>(text[i]);
    if (direct()) {
      const int at = video_offset(row, c);
      video_memory[at] = ch;
      video_memory[at + 1] = normal_attr;
    } else {
      bios_cell(row, c, ch, normal_attr);
    }
  }
}

void set_char(int row, int col, uint8_t c) {
  if (row < 1 || row > k_screen_rows || col < 1 || col > k_screen_cols) return;
  video_memory[video_offset(row, col)] = c;
}

}  // namespace

void setup_screen(int kind) {
  if (kind == k_colour_display) {
    apply_colours();
  } else {
    normal_attr = 7;
    entry_attr = 7;
    reverse_attr = 0x70;
    message_attr = 0x70;
    clear_attr = 7;
  }
  // Setting the video mode clears the screen.
  video_clear(7);
  video_set_cursor(1, 1);
}

void detect_display() {
  start_options.display_kind = console().display_kind() == k_colour_display ? k_colour_display : 0;
  setup_screen(start_options.display_kind);
}

void set_cursor(int row, int col) { video_set_cursor(row, col); }

void get_cursor(int* row, int* col) {
  *row = video_cursor_row();
  *col = video_cursor_col();
}

void put_char(char c) { video_put_char(static_cast<uint8_t>(c)); }

void put_text(int row, int col, const char* text) { write_run(row, col, static_cast<int>(std::strlen(text)), text); }

void put_chars(int row, int col, int count, const char* text) { write_run(row, col, count, text); }

void recolour(int row, int col, uint8_t attribute, int count) {
  for (int i = 0; i < count; ++i) {
    if (col + i > k_screen_cols) break;
    uint8_t c = 0, a = 0;
    video_set_cursor(row, col + i);
    video_read_cell(&c, &a);
    video_write_cell(c, attribute);
  }
}

void clear_screen() {
  video_clear(normal_attr);
  show_macro_status();
}

void clear_row(int row) {
  set_cursor(row, 1);
  for (int c = 1; c <= k_screen_cols; ++c) {
    if (direct()) {
      const int at = video_offset(row, c);
      video_memory[at] = ' ';
      video_memory[at + 1] = clear_attr;
    } else {
      bios_cell(row, c, ' ', clear_attr);
    }
  }
  set_cursor(row, 1);
}

void draw_box(int top, int left, int bottom, int right) {
  for (int c = left + 1; c < right; ++c) {
    set_char(top, c, 205);
    set_char(bottom, c, 205);
  }
  for (int r = top + 1; r < bottom; ++r) {
    set_char(r, left, 186);
    set_char(r, right, 186);
  }
  set_char(top, left, 201);
  set_char(top, right, 187);
  set_char(bottom, left, 200);
  set_char(bottom, right, 188);
}

void draw_rule(int row, int col, int length) {
  for (int i = 0; i < length; ++i) set_char(row, col + i, 196);
}

void save_screen(ScreenBuffer* buffer) { std::memcpy(buffer->cells, video_memory, k_screen_bytes); }

void restore_screen(const ScreenBuffer* buffer) {
  if (direct()) {
    std::memcpy(video_memory, buffer->cells, k_screen_bytes);
    return;
  }
  for (int r = 1; r <= k_screen_rows; ++r)
    for (int c = 1; c <= k_screen_cols; ++c) {
      const int at = video_offset(r, c);
      bios_cell(r, c, buffer->cells[at], buffer->cells[at + 1]);
    }
}

void save_area(int top, int left, int bottom, int right, uint8_t* buffer) {
  // Always cell by cell through the BIOS path, whatever /S says; the cursor
  // is left on the last cell read.
  int i = 0;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      video_set_cursor(r, c);
      video_read_cell(&buffer[i], &buffer[i + 1]);
      i += 2;
    }
}

void restore_area(int top, int left, int bottom, int right, const uint8_t* buffer) {
  int i = 0;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      if (r < 1 || r > k_screen_rows || c < 1 || c > k_screen_cols) {
        i += 2;
        continue;
      }
      if (direct()) {
        const int at = video_offset(r, c);
        video_memory[at] = buffer[i];
        video_memory[at + 1] = buffer[i + 1];
      } else {
        bios_cell(r, c, buffer[i], buffer[i + 1]);
      }
      i += 2;
    }
}

void fill_area(int top, int left, int bottom, int right, uint8_t attribute) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      if (r < 1 || r > k_screen_rows || c < 1 || c > k_screen_cols) continue;
      const int at = video_offset(r, c);
      video_memory[at] = ' ';
      video_memory[at + 1] = attribute;
    }
}

KeyCode read_raw_key() { return console().read_raw_key(); }
