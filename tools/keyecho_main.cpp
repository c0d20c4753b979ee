// keyecho: shows the KeyCode of every key read, to check what a terminal's
// keys turn into. ESC twice in a row ends it.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/video.h"

namespace {

constexpr uint8_t k_plain = 0x07;

void put(int row, int col, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size() && col + static_cast<int>(i) <= k_screen_cols; ++i) {
    const int at = video_offset(row, col + static_cast<int>(i));
    video_memory[at] = static_cast<uint8_t>(text[i]);
    video_memory[at + 1] = attr;
  }
}

void clear_row(int row) { put(row, 1, std::string(k_screen_cols, ' '), k_plain); }

// Line and block characters in a few colours, so a look (or a capture) shows
// the code page and the palette work.
void draw_title(int kind) {
  std::string top(k_screen_cols, '\xCD');
  top.front() = '\xC9';
  top.back() = '\xBB';
  put(1, 1, top, 0x1E);  // yellow on blue
  put(1, 4, " keyecho ", 0x1F);
  put(2, 1, std::string(10, '\xDB'), 0x0C);  // bright red blocks
  put(2, 11, std::string(10, '\xDF'), 0x2A);  // bright green on green
  put(2, 21, std::string(10, '\xDB'), 0x05);  // magenta
  put(2, 31, std::string(10, '\xB0'), 0xCE);  // yellow on bright red
  put(3, 1, "display " + std::to_string(kind), k_plain);
  put(4, 1, "Press keys; ESC twice in a row ends.", 0x70);
}

}  // namespace

int main() {
  int code = 0;
  if (!console_start(&code)) return code;
  video_clear(k_plain);
  draw_title(console().display_kind());
  video_set_cursor(6, 1);
  int count = 0;
  KeyCode previous = 0;
  for (;;) {
    const KeyCode k = console().read_raw_key();
    ++count;
    clear_row(6);
    clear_row(7);
    put(6, 1, "key " + std::to_string(k), k_plain);
    put(7, 1, "count " + std::to_string(count), k_plain);
    if (k == 27 && previous == 27) break;
    previous = k;
  }
  host_exit(0);
}
