#include "shell/menu.h"

#include <cstring>

#include "shell/field_editor.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

int menu_count = 0;

namespace {

constexpr int k_max_menu_items = 20;

struct PlacedItem {
  int row = 0;
  int col = 0;
  int length = 0;
  KeyCode hot_key = 0;
};

PlacedItem items[k_max_menu_items];
int items_added = 0;

void paint(int i, uint8_t attr) { recolour(items[i].row, items[i].col, attr, items[i].length); }

void place_menu_item(const std::string& text, int row, KeyCode hot_key) {
  if (row < 0) {
    items_added = 0;
    row = -row;
  }
  if (items_added >= k_max_menu_items) return;
  PlacedItem& item = items[items_added++];
  item.row = row;
  item.length = static_cast<int>(text.size());
  item.col = center_text(row, text);
  item.hot_key = hot_key;
}

// The index of the item chosen; ESC gives the last one.
int choose_menu_item(int& selection);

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
  place_menu_item(text, row,
                  text.compare(0, 3, "ESC") == 0 ? key::esc : static_cast<unsigned char>(text.empty() ? 0 : text[0]));
}

void add_menu_items(std::span<const MenuItem> table, void* context) {
  bool first = true;
  for (const MenuItem& item : table) {
    const std::string text = item.label ? item.label(context) : std::string(item.text);
    place_menu_item(text, first ? -item.row : item.row, item.key);
    first = false;
  }
  menu_count = static_cast<int>(table.size());
}

const MenuItem& run_menu_items(std::span<const MenuItem> table, int& selection, void* context) {
  const int chosen = choose_menu_item(selection);
  const MenuItem& item = table[chosen >= 0 && static_cast<size_t>(chosen) < table.size() ? static_cast<size_t>(chosen)
                                                                                         : table.size() - 1];
  if (item.handler) item.handler(context);
  return item;
}

KeyCode run_menu(int& selection) {
  const int chosen = choose_menu_item(selection);
  return chosen < 0 ? key::esc : items[chosen].hot_key;
}

namespace {

int choose_menu_item(int& selection) {
  if (items_added == 0) return -1;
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
      return -1;
    }
    selection = chosen;
    paint(selection, reverse_attr);
    return chosen;
  }
}

}  // namespace

void reset_menu_state() {
  menu_count = 0;
  items_added = 0;
}
