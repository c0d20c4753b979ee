#include "platform/video.h"

#include "platform/console.h"

uint8_t video_memory[k_screen_bytes];

namespace {
int cursor_row = 1;
int cursor_col = 1;
}  // namespace

void video_set_cursor(int row, int col) {
  cursor_row = row < 1 ? 1 : (row > k_screen_rows ? k_screen_rows : row);
  cursor_col = col < 1 ? 1 : (col > k_screen_cols ? k_screen_cols : col);
}

int video_cursor_row() { return cursor_row; }
int video_cursor_col() { return cursor_col; }

void video_put_char(uint8_t c) {
  switch (c) {
    case 7:
      console().beep();
      return;
    case 8:
      if (cursor_col > 1) --cursor_col;
      return;
    case 13:
      cursor_col = 1;
      return;
    case 10:
      if (cursor_row < k_screen_rows) ++cursor_row;
      return;
    default:
      break;
  }
  video_memory[video_offset(cursor_row, cursor_col)] = c;
  if (cursor_col < k_screen_cols) {
    ++cursor_col;
  } else if (cursor_row < k_screen_rows) {
    cursor_col = 1;
    ++cursor_row;
  }
}

void video_write_cell(uint8_t c, uint8_t attr) {
  const int at = video_offset(cursor_row, cursor_col);
  video_memory[at] = c;
  video_memory[at + 1] = attr;
}

void video_read_cell(uint8_t* c, uint8_t* attr) {
  const int at = video_offset(cursor_row, cursor_col);
  *c = video_memory[at];
  *attr = video_memory[at + 1];
}

void video_clear(uint8_t attr) {
  for (int i = 0; i < k_screen_bytes; i += 2) {
    video_memory[i] = ' ';
    video_memory[i + 1] = attr;
  }
}
