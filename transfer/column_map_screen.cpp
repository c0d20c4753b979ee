// Drawing and editing the column mapping.
#include "transfer/column_map_screen.h"

#include "help/help_contexts.h"
#include "platform/unicode_text.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"
#include "transfer/column_map.h"

namespace {

constexpr int k_first_row = 7;
constexpr int k_name_col = 3, k_name_width = 24;
constexpr int k_value_col = 28, k_value_width = 30;
constexpr int k_target_col = 60, k_target_width = 19;

// A file's text as the screen can show it: code page 437, one line, cut.
std::string shown(const std::string& utf8, int width) {
  std::string text = utf8_to_cp437_letters(utf8);
  for (char& c : text)
    if (static_cast<uint8_t>(c) < ' ') c = ' ';
  text.resize(static_cast<size_t>(width), ' ');
  return text;
}

void draw_screen(const char* title) {
  clear_screen();
  draw_box(1, 21, 4, 59);
  center_text(2, "Quenby Plus");
  center_text(3, title);
  put_text(5, k_name_col, "Column");
  put_text(5, k_value_col, "First value");
  put_text(5, k_target_col, "Goes to");
  draw_rule(6, 2, 78);
  draw_box(19, 1, 25, 80);
  put_text(20, 4, "Each column goes to the field shown beside it; columns skipped are not read.");
  put_text(21, 4, "Up/Down = Column     Left/Right = Change its field     DEL = Skip it");
  put_text(24, 22, "END = Import            ESC = Quit");
}

void draw_rows(const std::vector<std::string>& names, const std::vector<std::string>& values,
               const std::vector<int>& map, int top, int current) {
  const int count = static_cast<int>(names.size());
  for (int i = 0; i < k_map_rows; ++i) {
    const int row = k_first_row + i;
    const int c = top + i;
    clear_row(row);
    if (c < count) {
      put_text(row, k_name_col, shown(names[static_cast<size_t>(c)], k_name_width));
      put_text(row, k_value_col, shown(c < static_cast<int>(values.size()) ? values[static_cast<size_t>(c)] : "",
                                       k_value_width));
      put_text(row, k_target_col, shown(target_name(map[static_cast<size_t>(c)]), k_target_width));
    }
    recolour(row, 2, c == current ? reverse_attr : normal_attr, 78);
  }
  std::string position = format_text("Column %d of %d", current + 1, count);
  position.resize(30, ' ');
  put_text(22, 4, position);
}

}  // namespace

bool column_map_dialog(const char* title, const std::vector<std::string>& names,
                       const std::vector<std::string>& first_values, std::vector<int>& map) {
  help_context = help_screen::import_addresses;
  map.resize(names.size(), k_target_skip);
  draw_screen(title);
  const int count = static_cast<int>(names.size());
  int current = 0, top = 0;
  for (;;) {
    if (current < top) top = current;
    if (current >= top + k_map_rows) top = current - k_map_rows + 1;
    draw_rows(names, first_values, map, top, current);
    set_cursor(k_first_row + current - top, k_target_col);
    int& target = map[static_cast<size_t>(current)];
    const KeyCode k = read_key();
    switch (k) {
      case key::up: current = current > 0 ? current - 1 : 0; break;
      case key::down:
      case key::ret: current = current + 1 < count ? current + 1 : current; break;
      case key::pgup: current = current > k_map_rows ? current - k_map_rows : 0; break;
      case key::pgdn: current = current + k_map_rows < count ? current + k_map_rows : count - 1; break;
      case key::home:
      case key::ctrl_home: current = 0; break;
      case key::right: target = (target + 1) % k_import_targets; break;
      case key::left: target = (target + k_import_targets - 1) % k_import_targets; break;
      case key::del:
      case ' ': target = k_target_skip; break;
      case key::f10: open_help(); break;
      case key::esc: return false;
      case key::end: {
        bool any = false;
        for (int t : map) any = any || t != k_target_skip;
        if (any) return true;
        show_error("No column goes to a field");
        break;
      }
      default: signal_error(); break;
    }
  }
}
