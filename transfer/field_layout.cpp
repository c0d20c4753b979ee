// The field layout screen: a 2-character box where each address field
// starts, holding the field's place in the record, its size or its column.
#include "transfer/field_layout.h"

#include "address/address_screen.h"
#include "help/help_contexts.h"
#include "shell/field_editor.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_box = 2;
constexpr int k_box_step = 3;

const char* box(const LayoutScreen& boxes, int field) { return boxes.data() + (field - 1) * k_box_step; }

bool box_blank(const LayoutScreen& boxes, int field) { return all_blank(box(boxes, field), k_box); }

void set_layout_fields() {
  FieldTable& t = field_table;
  t.field_count = k_address_fields;
  t.total_length = k_layout_screen_size;
  for (int i = 1; i <= k_address_fields; ++i)
    t.field[i] = FieldSpec{k_address_place[i].row, k_address_place[i].col, k_box, (i - 1) * k_box_step};
  t.current_field = 1;
  t.cursor_offset = 0;
}

// END accepts, ESC gives up.
bool edit_boxes(LayoutScreen& boxes) {
  set_layout_fields();
  draw_fields(boxes.data(), k_layout_screen_size);
  return edit_fields(boxes.data(), k_layout_screen_size, KeySet(1, key_byte(key::end))) != key::esc;
}

void show_boxes(const LayoutScreen& boxes) {
  set_layout_fields();
  draw_fields(boxes.data(), k_layout_screen_size);
}

const char* sport_of(LayoutKind kind) { return kind == LayoutKind::export_records ? "ex" : "im"; }

constexpr LayoutScreen k_quenby1_order =
    layout_screen("1  2  3  4  5  6  7  8  9  10 11 12 13 14 15 16 17 18          ");
constexpr LayoutScreen k_quenby1_sizes =
    layout_screen("10 15 1  20 30 30 30 20 2  5  4  3  3  4  1  1  1  1           ");

void size_dialog(LayoutKind kind, bool quenby1, RecordLayout& layout) {
  const char* error = nullptr;
  if (quenby1) {
    sizes_from_boxes(k_quenby1_sizes, layout, &error);
    return;
  }
  LayoutScreen boxes = size_screen;
  for (;;) {
    show_boxes(boxes);
    const KeyCode k =
        ask_yes_no(format_text("Do you want to change the size of fields to %sport (N/y)?", sport_of(kind)), "", "NY");
    if (k != 'Y') {
      boxes = size_screen;
      break;
    }
    LayoutScreen edited = boxes;
    if (!edit_boxes(edited)) {
      boxes = size_screen;
      break;
    }
    if (!sizes_from_boxes(edited, layout, &error)) {
      show_error(error);
      boxes = edited;
      continue;
    }
    size_screen = edited;
    boxes = edited;
    break;
  }
  sizes_from_boxes(boxes, layout, &error);
}

}  // namespace

void draw_field_layout_screen(LayoutKind kind, const char* title) {
  clear_screen();
  draw_box(1, 21, 4, 59);
  center_text(2, "Quenby Plus");
  center_text(3, title);
  set_layout_fields();
  draw_address_labels();
  for (int i = 1; i <= k_address_fields; ++i) {
    put_text(k_address_place[i].row, k_address_place[i].col - 1, "{");
    put_text(k_address_place[i].row, k_address_place[i].col + k_box, "}");
  }
  draw_box(19, 1, 25, 80);
  if (kind == LayoutKind::worksheet_import) {
    put_text(21, 4, "Indicate which Lotus 1-2-3 columns you want to import by placing the  ");
    put_text(22, 4, "corresponding column letters (A - Z) within the appropriate fields.   ");
    put_text(24, 22, "END = Import            ESC = Quit");
    return;
  }
  put_text(21, 4, "Indicate which fields you want to have exported and the order in which");
  put_text(22, 4, "they are to be exported by placing the numbers 1-21 within the fields.");
  put_text(24, 22, "END = Export            ESC = Quit");
  if (kind == LayoutKind::import_records) {
    put_text(21, 43, "im");
    put_text(22, 19, "im");
    put_text(24, 28, "Im");
  }
}

bool order_from_boxes(const LayoutScreen& boxes, RecordLayout& layout, const char** error) {
  RecordLayout l = layout;
  l.order.fill(0);
  int n = 0;
  for (int f = 1; f <= k_address_fields; ++f) {
    if (box_blank(boxes, f)) continue;
    ++n;
    const int v = parse_number(box(boxes, f), k_box);
    if (v < 1 || v > k_address_fields) {
      *error = "Invalid field number";
      return false;
    }
    l.order[v - 1] = static_cast<uint8_t>(f);
  }
  if (n == 0) {
    const RecordLayout all = default_layout();
    l.order = all.order;
    n = k_address_fields;
  }
  for (int place = 0; place < n; ++place) {
    if (l.order[place] == 0) {
      *error = "Invalid field order";
      return false;
    }
  }
  l.count = n;
  layout = l;
  return true;
}

// A box holds one letter A-Z (blanks around it allowed) or nothing.
bool columns_from_boxes(const LayoutScreen& boxes, RecordLayout& layout, const char** error) {
  RecordLayout l = layout;
  l.column_field.fill(0);
  int n = 0;
  for (int f = 1; f <= k_address_fields; ++f) {
    if (box_blank(boxes, f)) continue;
    const char* b = box(boxes, f);
    const char c = b[0] != ' ' ? b[0] : b[1];
    const char other = b[0] != ' ' ? b[1] : ' ';
    const char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (up < 'A' || up > 'Z' || other != ' ') {
      *error = "Invalid column letter";
      return false;
    }
    // A column named twice goes to the later field.
    l.column_field[up - 'A'] = static_cast<uint8_t>(f);
    ++n;
  }
  l.count = n;
  layout = l;
  return true;
}

// A box holds a number from 0 to 99 (blanks around it allowed); a blank box
// is 0.
bool sizes_from_boxes(const LayoutScreen& boxes, RecordLayout& layout, const char** error) {
  RecordLayout l = layout;
  for (int f = 1; f <= k_address_fields; ++f) {
    const char* b = box(boxes, f);
    int v = 0;
    bool digits_ended = false;
    bool started = false;
    for (int i = 0; i < k_box; ++i) {
      const char c = b[i];
      if (c == ' ') {
        if (started) digits_ended = true;
        continue;
      }
      if (c < '0' || c > '9' || digits_ended) {
        *error = "Invalid field size";
        return false;
      }
      started = true;
      v = v * 10 + (c - '0');
    }
    l.size[f] = static_cast<uint8_t>(v);
  }
  layout = l;
  return true;
}

bool layout_from_boxes(LayoutKind kind, TransferFamily family, bool quenby1, const LayoutScreen& boxes,
                       RecordLayout& layout, const char** error) {
  if (kind == LayoutKind::worksheet_import) return columns_from_boxes(boxes, layout, error);
  if (!order_from_boxes(quenby1 ? k_quenby1_order : boxes, layout, error)) return false;
  if (family != TransferFamily::fixed) return true;
  return sizes_from_boxes(quenby1 ? k_quenby1_sizes : size_screen, layout, error);
}

int field_layout_dialog(LayoutKind kind, TransferFamily family, bool quenby1, RecordLayout& layout) {
  help_context = help_screen::field_layout;
  const char* error = nullptr;
  LayoutScreen boxes;
  if (kind == LayoutKind::worksheet_import) {
    boxes = layout_screen("");
    for (;;) {
      if (!edit_boxes(boxes)) return 0;
      if (columns_from_boxes(boxes, layout, &error)) break;
      show_error(error);
    }
    order_screen = boxes;
    return layout.count;
  }
  if (quenby1) {
    boxes = k_quenby1_order;
    show_boxes(boxes);
    order_from_boxes(boxes, layout, &error);
  } else {
    boxes = order_screen;
    for (;;) {
      show_boxes(boxes);
      const KeyCode k = ask_yes_no("Do you want to change the order of fields",
                                   format_text("or specify which fields to %sport (Y/n)?", sport_of(kind)), "YN");
      if (k == key::esc) return 0;
      if (k == 'Y' && !edit_boxes(boxes)) return 0;
      if (order_from_boxes(boxes, layout, &error)) break;
      show_error(error);
    }
  }
  order_screen = boxes;
  if (family == TransferFamily::fixed) size_dialog(kind, quenby1, layout);
  return layout.count;
}
