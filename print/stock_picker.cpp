#include "print/stock_picker.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "help/help_contexts.h"
#include "shell/field_editor.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_words_width = 30;
constexpr int k_first_row = 8;
constexpr int k_visible = 14;

const char* paper_name(const LabelStock& s) {
  if (s.paper == "US-Letter") return "Letter";
  return s.paper.c_str();
}

// One line of the list: name, paper, labels, size in inches and the description.
std::string match_line(const LabelStock& s) {
  char size[48];
  const StockGrid g = s.grids.empty() ? StockGrid{} : s.grids[0];
  std::snprintf(size, sizeof size, "%2d x %-3d %5.2f x %5.2f in", g.nx, g.ny, s.width / 72, s.height / 72);
  std::string line = s.name();
  line.resize(22, ' ');
  std::string paper = paper_name(s);
  paper.resize(10, ' ');
  line += paper + size + "  ";
  // Catalogue text is UTF-8; the screen shows code page 437, so only ASCII
  // of the description is kept.
  for (char c : s.description)
    if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127) line += c;
  line.resize(76, ' ');
  return line;
}

void draw_words_screen(const char* words) {
  help_context = help_screen::form_screen;
  clear_screen();
  center_text(1, "FORM FROM LABEL STOCK");
  center_text(2, std::string(21, static_cast<char>(205)));
  put_text(4, 10, "Part or brand of the labels --> [" + std::string(k_words_width, ' ') + "]");
  put_text(5, 10, "For example 5160, L7163 or Avery 5162");
  FieldTable& t = field_table;
  t.field_count = 1;
  t.field[1] = FieldSpec{4, 43, k_words_width, 0};
  t.total_length = k_words_width;
  t.current_field = 1;
  t.cursor_offset = 0;
  draw_fields(words, k_words_width);
  show_footer("[RET] = Find  [ESC] = Exit  [F10] = Help");
}

void draw_matches(const std::vector<const LabelStock*>& matches, int first, int chosen) {
  for (int i = 0; i < k_visible; ++i) {
    const int row = k_first_row + i;
    clear_row(row);
    const int n = first + i;
    if (n >= static_cast<int>(matches.size())) continue;
    put_text(row, 3, match_line(*matches[static_cast<size_t>(n)]));
    if (n == chosen) recolour(row, 3, reverse_attr, 76);
  }
  clear_row(23);
  center_text(23, format_text("%d of %d", chosen + 1, static_cast<int>(matches.size())));
  show_footer("[RET] = Use this stock  [UP]/[DN]/[PGUP]/[PGDN] = Move  [ESC] = Other words");
}

// The list until RETURN (the product) or ESC (nullptr).
const LabelStock* choose_match(const std::vector<const LabelStock*>& matches) {
  int chosen = 0, first = 0;
  put_text(7, 3, "Label stock           Paper     Labels  Size                Description");
  for (;;) {
    first = std::clamp(first, std::max(0, chosen - k_visible + 1), chosen);
    draw_matches(matches, first, chosen);
    const int last = static_cast<int>(matches.size()) - 1;
    const KeyCode k = read_key();
    if (k == key::ret) return matches[static_cast<size_t>(chosen)];
    if (k == key::esc) return nullptr;
    if (k == key::down && chosen < last) ++chosen;
    else if (k == key::up && chosen > 0) --chosen;
    else if (k == key::pgdn) chosen = std::min(last, chosen + k_visible);
    else if (k == key::pgup) chosen = std::max(0, chosen - k_visible);
    else if (k == key::home) chosen = 0;
    else if (k == key::end) chosen = last;
    else signal_error();
  }
}

}  // namespace

const LabelStock* pick_label_stock() {
  const StockCatalogue& catalogue = label_catalogue();
  if (catalogue.products.empty()) {
    show_error("The label stock catalogue is not installed");
    return nullptr;
  }
  char words[k_words_width];
  fill_blanks(words, k_words_width);
  for (;;) {
    draw_words_screen(words);
    if (edit_fields(words, k_words_width, KeySet(1, key_byte(key::ret))) == key::esc) return nullptr;
    std::string typed(words, k_words_width);
    typed.erase(typed.find_last_not_of(' ') + 1);
    if (typed.find_first_not_of(' ') == std::string::npos) {
      signal_error();
      continue;
    }
    const std::vector<const LabelStock*> matches = search_label_stock(catalogue, typed);
    if (matches.empty()) {
      show_error("No label stock matches " + typed);
      continue;
    }
    if (const LabelStock* s = choose_match(matches)) return s;
  }
}
