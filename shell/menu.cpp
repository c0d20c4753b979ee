#include "shell/menu.h"

#include <cstring>

#include "shell/field_editor.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

int menu_count = 0;

namespace {

constexpr int k_max_menu_items = 20;

struct MenuItem {
  int row = 0;
  int col = 0;
  int length = 0;
  KeyCode hot_key = 0;
};

MenuItem items[k_max_menu_items];
int items_added = 0;

void paint(int i, uint8_t attr) { recolour(items[i].row, items[i].col, attr, items[i].length); }

}  // namespace

int center_text(int row, const std::string& text) {
  const int col = (81 - static_cast<int>(text.size())) / 2 + 1;
  put_text(row, col, text);
  return col;
}

void show_footer(const std::string& text) { center_text(25, text); }

void show_prompt_line(const std::string& text) { center_text(24, text); }

void draw_frame(int top, int left, int bottom, int right, const std::string& title) {
  clear_screen();
  draw_box(top, left + 1, bottom, right + 1);
  const int sep = top + 3;
  const std::string rule(static_cast<size_t>(right - left - 1), static_cast<char>(196));
  const char tee_left[2] = {static_cast<char>(199), 0};
  const char tee_right[2] = {static_cast<char>(182), 0};
  put_text(sep, left + 1, tee_left);
  put_text(sep, left + 2, rule);
  put_text(sep, right + 1, tee_right);
  center_text(top + 1, "Quenby Plus");
  center_text(3, title);
  center_text(bottom, "F10 for Help");
}

void add_menu_item(const std::string& text, int row) {
  if (row < 0) {
    items_added = 0;
    row = -row;
  }
  if (items_added >= k_max_menu_items) return;
  MenuItem& item = items[items_added++];
  item.row = row;
  item.length = static_cast<int>(text.size());
  item.col = center_text(row, text);
  item.hot_key = text.compare(0, 3, "ESC") == 0 ? key::esc : static_cast<unsigned char>(text.empty() ? 0 : text[0]);
}

KeyCode run_menu(int& selection) {
  if (items_added == 0) return key::esc;
  const int count = menu_count < 1 ? 1 : (menu_count > items_added ? items_added : menu_count);
  if (selection < 0 || selection >= count) selection = 0;
  std::string keys;
  // RETURN first: read_choice answers RETURN with the first key of the set.
  for (KeyCode k : {key::ret, key::esc, key::right, key::left, key::shift_tab, key::tab, key::up, key::down, key::f10})
    keys += key_byte(k);
  for (int i = 0; i < count; ++i) keys += key_byte(items[i].hot_key);

  paint(selection, reverse_attr);
  for (;;) {
    const KeyCode k = read_choice_keys(keys);
    int chosen = -1;
    if (k == key::down || k == key::right || k == key::tab) {
      paint(selection, normal_attr);
      selection = (selection + 1) % count;
      paint(selection, reverse_attr);
      continue;
    }
    if (k == key::up || k == key::left || k == key::shift_tab) {
      paint(selection, normal_attr);
      selection = (selection + count - 1) % count;
      paint(selection, reverse_attr);
      continue;
    }
    if (k == key::ret) {
      chosen = selection;
    } else if (k == key::esc) {
      chosen = count - 1;
    } else {
      // The last item with the key wins when two share it.
      for (int i = 0; i < count; ++i)
        if (items[i].hot_key == k) chosen = i;
      if (chosen < 0) continue;
    }
    paint(selection, normal_attr);
    if (chosen == count - 1) {
      selection = 0;
      return key::esc;
    }
    selection = chosen;
    paint(selection, reverse_attr);
    return items[chosen].hot_key;
  }
}

void reset_menu_state() {
  menu_count = 0;
  items_added = 0;
}
