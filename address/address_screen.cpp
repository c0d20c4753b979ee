#include "address/address_screen.h"

#include "db/address_fields.h"
#include "shell/address_form.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

struct Label {
  int row;
  int col;
  const char* text;
};

constexpr Label k_labels[] = {
    {6, 14, "Title        First             Middle  Last"},
    {7, 8, "NAME"},
    {9, 8, "STREET ADDRESS"},
    {12, 8, "CITY                         STATE        ZIP CODE        -"},
    {14, 56, "1    2    3    4"},
    {15, 8, "PHONE           -            LIST INDICATORS:"},
    {16, 8, "COMMENTS"},
};

}  // namespace

void set_address_fields() {
  FieldTable& t = field_table;
  t.field_count = k_address_fields;
  t.total_length = k_form_used;
  for (int i = 1; i <= k_address_fields; ++i) {
    t.field[i] = FieldSpec{k_address_place[i].row, k_address_place[i].col, k_address_field[i].width,
                           k_address_field[i].offset};
  }
  const bool inside = t.current_field >= 1 && t.current_field <= k_address_fields &&
                      t.cursor_offset >= t.field[t.current_field].offset &&
                      t.cursor_offset < t.field[t.current_field].offset + t.field[t.current_field].length;
  if (!inside) cursor_to_first_field();
}

void cursor_to_first_field() {
  field_table.current_field = 1;
  field_table.cursor_offset = field_table.field[1].offset;
}

void draw_address_screen(bool brackets) {
  clear_screen();
  draw_box(1, 27, 4, 55);
  set_address_fields();
  // Labels first: their blanks run under the brackets drawn after them.
  for (const Label& l : k_labels) put_text(l.row, l.col, l.text);
  const char* open = brackets ? "[" : "{";
  const char* close = brackets ? "]" : "}";
  for (int i = 1; i <= k_address_fields; ++i) {
    const AddressFieldPlace& p = k_address_place[i];
    put_text(p.row, p.col - 1, open);
    put_text(p.row, p.col + k_address_field[i].width, close);
  }
}

void show_address_number(uint16_t n) { center_text(3, format_text("     Address #%u     ", static_cast<unsigned>(n))); }

void draw_browse_legend() {
  draw_box(19, 1, 23, 80);
  put_text(20, 5, "F1 = First       F4 = Previous         F7 = Goto           F10 = Help");
  put_text(21, 5, "F2 = Last        F5 = Delete           F8 = Find           END = Update");
  put_text(22, 5, "F3 = Next        F6 = Quick Print      F9 = Undo           ESC = Quit");
}

void draw_address_labels() {
  for (const Label& l : k_labels) put_text(l.row, l.col, l.text);
}
