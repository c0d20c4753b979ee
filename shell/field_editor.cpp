#include "shell/field_editor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/ascii.h"
#include "platform/keys.h"
#include "shell/command_line.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

FieldSpec& current() { return field_table.field[field_table.current_field]; }
int first_pos(const FieldSpec& f) { return f.offset; }
int last_pos(const FieldSpec& f) { return f.offset + f.length - 1; }

// Skip marks exist only for the address screen's 21 fields.
bool marked(int i) { return i >= 1 && i <= k_address_fields && settings.field_skip_marks[i - 1] == 'X'; }

bool skipping_applies() { return address_rules && settings.field_skips_on && skipping_allowed; }

void next_field() {
  FieldTable& t = field_table;
  // Wrapping turns skipping off, so this ends within one cycle even when
  // every field is marked.
  do {
    if (++t.current_field > t.field_count) {
      t.current_field = 1;
      skipping_allowed = false;
    }
  } while (skipping_applies() && marked(t.current_field));
  t.cursor_offset = first_pos(current());
}

void previous_field() {
  FieldTable& t = field_table;
  // Wrapping backwards leaves skipping on, hence the bound on the walk.
  int steps = 0;
  do {
    if (--t.current_field < 1) t.current_field = t.field_count;
    ++steps;
  } while (skipping_applies() && marked(t.current_field) && steps < t.field_count);
  t.cursor_offset = last_pos(current());
}

void move_left() {
  if (field_table.cursor_offset > first_pos(current())) {
    --field_table.cursor_offset;
  } else {
    previous_field();
  }
}

void move_right() {
  if (field_table.cursor_offset < last_pos(current())) {
    ++field_table.cursor_offset;
  } else {
    next_field();
  }
}

void go_home() {
  field_table.current_field = 1;
  field_table.cursor_offset = first_pos(current());
  skipping_allowed = false;
}

// Sets are kept in 8-bit form and end at their first NUL.
bool in_set(const KeySet& set, KeyCode k) {
  const char b = key_byte(k);
  if (b == 0) return false;
  for (char c : set) {
    if (c == 0) return false;
    if (c == b) return true;
  }
  return false;
}

// The cells of the current field from the cursor to its end, in entry_attr.
void redraw_from_cursor(const char* buffer) {
  const FieldSpec& f = current();
  const int at = field_table.cursor_offset;
  const uint8_t keep = normal_attr;
  normal_attr = entry_attr;
  put_chars(f.row, f.col + (at - f.offset), last_pos(f) - at + 1, buffer + at);
  normal_attr = keep;
}

// A character of code page 437 above 127 arrives as its code - 256, as the
// PC gave the characters typed with Alt and the numeric pad. It is typed
// unless that code is one of the program's keys (ë is Ctrl-Home); 255 is a
// blank that would not show, so it is refused like a key.
bool typed_high_character(KeyCode k) {
  return k >= -128 && k <= -2 && typed_character_key(k + 256) == k;
}

void type_char(char* buffer, KeyCode k) {
  const int field = field_table.current_field;
  const FieldSpec& f = current();
  char c = static_cast<char>(k);
  if (settings.auto_upcase && address_rules && field <= 18 &&
      (field_table.cursor_offset == first_pos(f) || after_blank || field == 9)) {
    c = ascii_upcase(c);
  }
  buffer[field_table.cursor_offset] = c;
  put_char(c);
  if (field_table.cursor_offset < last_pos(f)) {
    ++field_table.cursor_offset;
  } else if (settings.auto_field_skip) {
    next_field();
  }
  entry_modified = true;
  after_blank = c == ' ' || c == '.';
}

void backspace(char* buffer) {
  entry_modified = true;
  after_blank = false;
  if (field_table.cursor_offset == first_pos(current())) {
    signal_error();
    return;
  }
  buffer[--field_table.cursor_offset] = ' ';
  put_char(8);
  put_char(' ');
  put_char(8);
}

void insert_blank(char* buffer) {
  const int end = last_pos(current());
  const int at = field_table.cursor_offset;
  std::memmove(buffer + at + 1, buffer + at, static_cast<size_t>(end - at));
  buffer[at] = ' ';
  redraw_from_cursor(buffer);
  entry_modified = true;
  after_blank = false;
}

void delete_char(char* buffer) {
  const int end = last_pos(current());
  const int at = field_table.cursor_offset;
  std::memmove(buffer + at, buffer + at + 1, static_cast<size_t>(end - at));
  buffer[end] = ' ';
  redraw_from_cursor(buffer);
  entry_modified = true;
  after_blank = false;
}

// Copies the field from the previous address; the caller checked ditto_allowed.
void ditto(char* buffer, int size) {
  const FieldSpec& f = current();
  const int n = f.offset + f.length <= k_form_size ? f.length : k_form_size - f.offset;
  if (n > 0) std::memcpy(buffer + f.offset, ditto_buffer.data() + f.offset, static_cast<size_t>(n));
  draw_field(field_table.current_field, buffer, size);
  entry_modified = true;
  after_blank = false;
  next_field();
}

// Every field, and the whole table that Ctrl-E blanks, inside the buffer:
// tables are also built from what a file says (a form's height and width).
bool table_usable(int size) {
  const FieldTable& t = field_table;
  if (t.field_count < 1 || t.field_count > k_max_fields) return false;
  if (t.total_length < 0 || t.total_length > size) return false;
  for (int i = 1; i <= t.field_count; ++i) {
    const FieldSpec& f = t.field[i];
    if (f.length < 1 || f.offset < 0 || f.offset > size - f.length) return false;
  }
  return true;
}

// A caller that left the cursor outside the table gets it put back inside.
void keep_cursor_inside() {
  FieldTable& t = field_table;
  if (t.current_field < 1 || t.current_field > t.field_count) t.current_field = 1;
  const FieldSpec& f = current();
  if (t.cursor_offset < first_pos(f) || t.cursor_offset > last_pos(f)) t.cursor_offset = first_pos(f);
}

}  // namespace

KeyCode edit_fields(char* buffer, int size, const KeySet& terminators) {
  FieldTable& t = field_table;
  if (!table_usable(size)) return key::esc;
  keep_cursor_inside();
  skipping_allowed = true;
  if (skipping_applies() && marked(t.current_field)) next_field();

  for (;;) {
    const FieldSpec& f = current();
    set_cursor(f.row, f.col + t.cursor_offset - f.offset);
    const KeyCode k = read_key();
    if (k >= 32 && k <= 127) {
      type_char(buffer, k);
      continue;
    }
    switch (k) {
      case key::left:
        move_left();
        after_blank = false;
        break;
      case key::right:
        move_right();
        after_blank = false;
        break;
      case key::home:
        go_home();
        after_blank = false;
        break;
      case key::ctrl_home:
        fill_blanks(buffer, t.total_length);
        draw_fields(buffer, size);
        entry_modified = true;
        go_home();
        after_blank = false;
        break;
      case key::ctrl('C'):
        fill_blanks(buffer + f.offset, f.length);
        draw_field(t.current_field, buffer, size);
        t.cursor_offset = first_pos(f);
        entry_modified = true;
        after_blank = false;
        break;
      case key::tab:
        if (tab_step_mode) {
          for (int i = 0; i < 5; ++i) move_right();
        } else {
          next_field();
        }
        after_blank = false;
        break;
      case key::shift_tab:
        if (tab_step_mode) {
          for (int i = 0; i < 5; ++i) move_left();
        } else {
          previous_field();
          t.cursor_offset = first_pos(current());
        }
        after_blank = false;
        break;
      case key::ret:
        if (in_set(terminators, k)) return k;
        next_field();
        after_blank = false;
        break;
      case key::backspace:
        backspace(buffer);
        break;
      case key::ins:
        insert_blank(buffer);
        break;
      case key::del:
        delete_char(buffer);
        break;
      case key::f7:
      case key::ctrl('D'):
        if (in_set(terminators, key::f7)) return k;
        if (!ditto_allowed) {
          signal_error();
        } else {
          ditto(buffer, size);
        }
        break;
      case key::f10:
        open_help();
        break;
      case key::esc:
        return k;
      default:
        if (in_set(terminators, k)) return k;
        if (typed_high_character(k)) {
          type_char(buffer, k);
        } else {
          signal_error();
        }
        break;
    }
  }
}

void draw_field(int i, const char* buffer, int size) {
  if (i < 1 || i > k_max_fields) return;
  const FieldSpec& f = field_table.field[i];
  if (f.length < 1 || f.offset < 0 || f.offset > size - f.length) return;
  const uint8_t keep = normal_attr;
  normal_attr = entry_attr;
  put_chars(f.row, f.col, f.length, buffer + f.offset);
  normal_attr = keep;
  // A monochrome screen would show the colour value as reverse video.
  if (start_options.display_kind == k_colour_display)
    clear_attr = static_cast<uint8_t>(settings.background_colour * 16 + settings.foreground_colour % 8);
}

void draw_fields(const char* buffer, int size) {
  const int n = std::min(field_table.field_count, k_max_fields);
  for (int i = 1; i <= n; ++i) draw_field(i, buffer, size);
}

void show_edit_footer() {
  const uint8_t keep = normal_attr;
  normal_attr = reverse_attr;
  center_text(25, "[END] = Continue  [ESC] = Exit  [RET] = Next field  [F10] = Help");
  normal_attr = keep;
}

int edit_path_line(std::string& target, bool as_directory) {
  constexpr int k_width = 65;
  center_text(25, "[" + std::string(k_width, ' ') + "]");

  char line[k_width];
  fill_blanks(line, k_width);
  const int used = static_cast<int>(std::min(target.size(), static_cast<size_t>(k_width)));
  std::memcpy(line, target.data(), static_cast<size_t>(used));

  FieldTable& t = field_table;
  t.field_count = 1;
  t.field[1] = FieldSpec{25, 9, k_width, 0};
  t.total_length = k_width;
  t.current_field = 1;
  // Right after the text, but a full line leaves it on the last cell.
  t.cursor_offset = std::min(used, k_width - 1);

  draw_fields(line, k_width);
  for (;;) {
    if (edit_fields(line, k_width, KeySet(1, key_byte(key::ret))) == key::esc) return 0;
    if (line[0] == ' ') {
      target.clear();
      return 1;
    }
    std::string text(line, k_width);
    text.erase(text.find_last_not_of(' ') + 1);
    // Cut at the blank, the name would be another file, in another
    // directory: "/tmp/my data/CLUB" would open /tmp/MY. It stays for
    // correcting instead.
    if (text.find(' ') != std::string::npos) {
      show_error("A name with a blank cannot be used", blank_name_hint(text, 74));
      continue;
    }
    if (as_directory && text.back() != '\\') text += '\\';
    target = text;
    return 1;
  }
}

void function_key_set(KeySet& set) {
  set.clear();
  set += key_byte(key::end);
  for (KeyCode k = key::f10; k <= key::f1; ++k) set += key_byte(k);
}

void add_browse_keys(KeySet& set) {
  for (KeyCode k : {key::ctrl('A'), key::down, key::ctrl('Z'), key::up, key::ctrl('F'), key::ctrl('U'),
                    key::ctrl('G')})
    set += key_byte(k);
}

void replace_last_key(KeySet& set, KeyCode key) {
  if (!set.empty()) set.back() = key_byte(key);
}

void fill_blanks(char* buffer, int n) {
  if (n > 0) std::memset(buffer, ' ', static_cast<size_t>(n));
}

bool all_blank(const char* buffer, int n) {
  for (int i = 0; i < n; ++i)
    if (buffer[i] != ' ') return false;
  return true;
}

void upcase_copy(const char* source, char* target, int n) {
  for (int i = 0; i < n; ++i) {
    const char c = source[i];
    target[i] = ascii_upcase(c);
  }
}

int parse_number(const char* text, int n) {
  if (n > 9 || n < 1) return 0;
  int i = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < n && space(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
  if (negative) value = -value;
  // A 16-bit int wraps; nine characters never overflow the long first.
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

int last_nonblank(const char* buffer, int n) {
  for (int i = n - 1; i >= 1; --i)
    if (static_cast<signed char>(buffer[i]) > ' ') return i;
  return 0;
}
