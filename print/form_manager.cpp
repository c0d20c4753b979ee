// The FORM MANAGER: creating, modifying, printing and erasing forms, with
// the form screen and the layout editor.
#include "print/form_manager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "db/db_state.h"
#include "db/record_io.h"
#include "help/help_contexts.h"
#include "platform/ascii.h"
#include "platform/dos_file.h"
#include "print/form_file.h"
#include "print/print_state.h"
#include "print/printer.h"
#include "print/stock_form.h"
#include "print/stock_picker.h"
#include "shell/field_editor.h"
#include "shell/file_names.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

int form_menu_selection = 0;

// The form screen's buffer: name, description, the 14 characters.
constexpr int k_name_width = 8;
constexpr int k_screen_chars = k_name_width + k_description_width + k_size_chars;  // 62

const char* const k_size_labels[10] = {
    "Name of form ----> [        ]",
    "Description -----> [                                        ]",
    "Number of forms across ------------> [ ]",
    "Number of spaces between forms ----> [ ]",
    "Number of spaces across form ------> [  ]",
    "Number of lines between forms -----> [  ]",
    "Number of lines per form ----------> [  ]",
    "Number of spaces in left margin ---> [  ]",
    "Number of lines per page ----------> [  ]",
    "Number of lines in top margin -----> [  ]",
};

void draw_form_screen(const char* buffer) {
  help_context = help_screen::form_screen;
  clear_screen();
  put_text(1, 31, "FORM SPECIFICATION");
  put_text(2, 31, std::string(18, static_cast<char>(205)));
  FieldTable& t = field_table;
  t.field_count = 10;
  t.field[1] = FieldSpec{4, 36, k_name_width, 0};
  t.field[2] = FieldSpec{6, 36, k_description_width, k_name_width};
  for (int i = 0; i < 8; ++i)
    t.field[3 + i] = FieldSpec{8 + 2 * i, 54, k_size_field[i].width, k_name_width + k_description_width + k_size_field[i].offset};
  t.total_length = k_screen_chars;
  t.current_field = 1;
  t.cursor_offset = 0;
  for (int i = 0; i < 10; ++i) put_text(4 + 2 * i, 16, k_size_labels[i]);
  draw_fields(buffer, k_screen_chars);
  show_edit_footer();
}

void fill_screen_buffer(const FormSpec& f, char* buffer) {
  fill_blanks(buffer, k_screen_chars);
  std::memcpy(buffer, f.name.data(), std::min(f.name.size(), static_cast<size_t>(k_name_width)));
  std::memcpy(buffer + k_name_width, f.description, k_description_width);
  std::memcpy(buffer + k_name_width + k_description_width, f.size_text, k_size_chars);
}

std::string name_in(const char* buffer) {
  int n = 0;
  while (n < k_name_width && static_cast<unsigned char>(buffer[n]) > ' ') ++n;
  std::string name(buffer, static_cast<size_t>(n));
  return ascii_upcased(name);
}

// A name free for a new form file, tried by creating it.
bool name_usable(const std::string& name) {
  const std::string file = name + ".FRM";
  if (dos_file_exists(file)) {
    show_error("Form name already exists");
    return false;
  }
  const DosHandle h = name.empty() || !dos_is_83_name(file) ? k_no_handle : dos_create(file);
  if (h == k_no_handle) {
    show_error("Invalid form name");
    return false;
  }
  dos_close(h);
  dos_delete(file);
  return true;
}

// The checks of END, in their order; the first failure is shown.
bool form_screen_valid(const char* buffer, const std::string& own_name, bool creating) {
  const std::string name = name_in(buffer);
  current_form_name = name;
  if ((creating || name != own_name) && !name_usable(name)) return false;
  if (all_blank(buffer + k_name_width, k_description_width)) {
    show_error("A description is required");
    return false;
  }
  FormSpec values;
  std::memcpy(values.size_text, buffer + k_name_width + k_description_width, k_size_chars);
  convert_size_numbers(values);
  if (values.forms_across == 0) {
    show_error("Number of forms across must be between 1 and 9");
    return false;
  }
  if (values.spaces_across < 1 || values.spaces_across > 78) {
    show_error("Number of spaces across form must be between 1 and 78");
    return false;
  }
  if (values.lines_per_form < 1 || values.lines_per_form > 99) {
    show_error("Number of lines per form must be between 1 and 99");
    return false;
  }
  if (form_row_buffer_size(values) > k_max_row_buffer) {
    show_error("Form is too large");
    return false;
  }
  return true;
}

// The form screen until END passes the checks (true) or ESC.
bool edit_form_screen(char* buffer, const std::string& own_name, bool creating) {
  draw_form_screen(buffer);
  for (;;) {
    if (edit_fields(buffer, k_screen_chars, KeySet(1, key_byte(key::end))) == key::esc) return false;
    if (form_screen_valid(buffer, own_name, creating)) return true;
  }
}

void take_screen_values(FormSpec& f, const char* buffer) {
  f.name = name_in(buffer);
  std::memcpy(f.description, buffer + k_name_width, k_description_width);
  std::memcpy(f.size_text, buffer + k_name_width + k_description_width, k_size_chars);
  convert_size_numbers(f);
}

// A new layout of the new size keeping the top left of the old one.
bool resize_layout(FormSpec& f, int old_h, int old_w) {
  std::unique_ptr<char[]> old = std::move(f.layout);
  if (!allocate_layout(f)) {
    f.layout = std::move(old);
    return false;
  }
  const int rows = std::min(old_h, f.lines_per_form);
  const int cols = std::min(old_w, f.spaces_across);
  for (int r = 0; r < rows; ++r)
    std::memcpy(f.layout.get() + r * f.spaces_across, old.get() + r * old_w, static_cast<size_t>(cols));
  return true;
}

// The layout editor's window: V rows of the layout from `first`.
struct LayoutWindow {
  int visible = 0;
  int first = 0;
  int top = 0;
  int left = 0;
};

void place_fields(const LayoutWindow& win, int w) {
  FieldTable& t = field_table;
  for (int i = 0; i < win.visible; ++i) t.field[i + 1] = FieldSpec{win.top + i, win.left, w, (win.first + i) * w};
}

void draw_layout_editor(const FormSpec& f, const LayoutWindow& win) {
  help_context = help_screen::form_layout;
  clear_screen();
  draw_box(win.top - 1, win.left - 1, win.top + win.visible, win.left + f.spaces_across);
  const uint8_t keep = normal_attr;
  normal_attr = reverse_attr;
  show_prompt_line("END = Save form   UP = Cursor up     PGDN = Next page      F10 = Help");
  show_footer("ESC = Exit        DN = Cursor down   PGUP = Previous page            ");
  normal_attr = keep;
}

// Moves the window by up to `lines` towards the end (positive) or the top,
// keeping the cursor's place on the screen. False when it cannot move at all.
bool scroll_window(LayoutWindow& win, int lines, int h, int w, const char* layout) {
  const int target = std::clamp(win.first + lines, 0, h - win.visible);
  if (target == win.first) return false;
  const int column = field_table.cursor_offset - field_table.field[field_table.current_field].offset;
  win.first = target;
  place_fields(win, w);
  field_table.cursor_offset = field_table.field[field_table.current_field].offset + column;
  draw_fields(layout, h * w);
  return true;
}

// True when the form was saved.
bool edit_layout() {
  FormSpec& f = current_form;
  const int h = f.lines_per_form;
  const int w = f.spaces_across;
  LayoutWindow win;
  win.visible = std::min(h, 20);
  win.top = (22 - win.visible) / 2 + 1;
  win.left = (80 - w) / 2 + 1;
  draw_layout_editor(f, win);
  FieldTable& t = field_table;
  t.field_count = win.visible;
  t.total_length = h * w;
  t.current_field = 1;
  place_fields(win, w);
  t.cursor_offset = 0;
  draw_fields(f.layout.get(), h * w);

  KeySet keys;
  for (KeyCode k : {key::end, key::down, key::up, key::pgdn, key::pgup}) keys += key_byte(k);
  entry_modified = false;
  tab_step_mode = true;
  bool saved = false;
  for (;;) {
    const KeyCode k = edit_fields(f.layout.get(), h * w, keys);
    const int column = t.cursor_offset - t.field[t.current_field].offset;
    if (k == key::down) {
      if (t.current_field < win.visible) {
        ++t.current_field;
        t.cursor_offset = t.field[t.current_field].offset + column;
      } else if (!scroll_window(win, 1, h, w, f.layout.get())) {
        signal_error();
      }
    } else if (k == key::up) {
      if (t.current_field > 1) {
        --t.current_field;
        t.cursor_offset = t.field[t.current_field].offset + column;
      } else if (!scroll_window(win, -1, h, w, f.layout.get())) {
        signal_error();
      }
    } else if (k == key::pgdn || k == key::pgup) {
      if (!scroll_window(win, k == key::pgdn ? 20 : -20, h, w, f.layout.get())) signal_error();
    } else if (k == key::end) {
      if (all_blank(f.layout.get(), h * w)) {
        show_error("Form is empty");
        continue;
      }
      saved = save_form();
      break;
    } else if (k == key::esc) {
      if (!entry_modified) break;
      if (ask_yes_no("Changes made to this form have NOT been saved", "Are you sure you want to exit this form (N/y)?",
                     "NY") == 'Y')
        break;
    }
  }
  tab_step_mode = false;
  return saved;
}

void create_form() {
  clear_form(current_form);
  current_form_stock_state = FormStock::none;
  char buffer[k_screen_chars];
  fill_screen_buffer(current_form, buffer);
  if (!edit_form_screen(buffer, "", true)) return;
  take_screen_values(current_form, buffer);
  current_form.lock = 0;
  if (!allocate_layout(current_form)) {
    show_error("Out of memory");
    return;
  }
  edit_layout();
}

// A new form for a catalogue product: the form screen starts with the
// stock's numbers and the layout with the address lines, both for the user
// to change; the stock is saved beside the form.
void create_form_from_stock() {
  const LabelStock* picked = pick_label_stock();
  if (!picked) return;
  const LabelStock stock = *picked;
  clear_form(current_form);
  std::string message;
  if (!form_from_stock(stock, &current_form, &message)) {
    show_error(message);
    return;
  }
  current_form_stock = stock;
  current_form_stock_state = FormStock::found;
  char buffer[k_screen_chars];
  fill_screen_buffer(current_form, buffer);
  if (!edit_form_screen(buffer, "", true)) return;
  const int old_h = current_form.lines_per_form;
  const int old_w = current_form.spaces_across;
  take_screen_values(current_form, buffer);
  current_form.lock = 0;
  if ((current_form.lines_per_form != old_h || current_form.spaces_across != old_w) &&
      !resize_layout(current_form, old_h, old_w)) {
    show_error("Out of memory");
    return;
  }
  edit_layout();
}

void modify_form() {
  if (!select_form("", "modify", true)) return;
  FormSpec& f = current_form;
  const std::string own_name = f.name;
  char loaded[k_screen_chars];
  fill_screen_buffer(f, loaded);
  char buffer[k_screen_chars];
  std::memcpy(buffer, loaded, sizeof buffer);
  if (!edit_form_screen(buffer, own_name, false)) return;
  const int old_h = f.lines_per_form;
  const int old_w = f.spaces_across;
  // A copy under a new name is a new, unlocked file; the old one stays.
  if (name_in(buffer) != own_name) f.lock = 0;
  if (f.lock == 9 && std::memcmp(buffer, loaded, sizeof buffer) != 0) {
    show_error("Form is locked");
    return;
  }
  take_screen_values(f, buffer);
  if ((f.lines_per_form != old_h || f.spaces_across != old_w) && !resize_layout(f, old_h, old_w)) {
    show_error("Out of memory");
    return;
  }
  edit_layout();
}

// The report's text for the printer, one line at a time: CR LF line ends,
// and the trouble check before each line. False when the user stops.
bool print_lines(PrinterPort* p, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (printer_trouble_stop(OutputDevice::printer)) return false;
    std::string line = text.substr(at, end - at);
    if (line.back() == '\n') line.insert(line.size() - 1, 1, '\r');
    printer_write(p, line);
    printer_flush(p);
    at = end;
  }
  return true;
}

void print_form() {
  if (!select_form("", "print", true)) return;
  PrinterPort* p = open_printer();
  if (!p) return;
  const FormSpec& f = current_form;
  std::string name = f.name;
  name.resize(k_name_width, ' ');
  const std::string description(f.description, k_description_width);
  const char* const lines[8] = {
      "Number of forms across             : %2d\n",     "Number of spaces between each form : %2d\n",
      "Number of spaces across each form  : %2d\n",     "Number of lines between each form  : %2d\n",
      "Number of lines per form           : %2d\n",     "Number of spaces in left margin    : %2d\n\n\n",
      "Number of lines per page           : %2d\n",     "Number of lines in top margin      : %2d\n\n\n",
  };
  const int values[8] = {f.forms_across,   f.spaces_between, f.spaces_across,  f.lines_between,
                         f.lines_per_form, f.left_margin,    f.lines_per_page, f.top_margin};
  std::string report = format_text("Form: %s       Description: %s\n\n", name.c_str(), description.c_str());
  for (int i = 0; i < 8; ++i) report += format_text(lines[i], values[i]);
  const std::string frame = "+" + std::string(static_cast<size_t>(f.spaces_across), '-') + "+\n";
  report += frame;
  for (int r = 0; r < f.lines_per_form; ++r)
    report += "|" + std::string(f.layout.get() + r * f.spaces_across, static_cast<size_t>(f.spaces_across)) + "|\n";
  report += frame;
  if (print_lines(p, report)) {
    printer_write(p, "\f");
    printer_flush(p);
  }
  close_printer(p);
}

void erase_form() {
  if (!select_form("", "erase", true)) return;
  if (current_form.lock == 1) {
    show_error("Form is locked");
    return;
  }
  clear_screen();
  draw_box(1, 21, 4, 61);
  center_text(2, "Quenby Plus");
  center_text(3, "ERASE A FORM");
  erase_file(current_form.name + ".FRM");
  // The stock file goes with its form.
  if (!dos_file_exists(current_form.name + ".FRM")) remove_form_stock(current_form.name + ".FRM");
  current_form_name.clear();
}

}  // namespace

namespace {

constexpr MenuItem k_form_menu[] = {
    {'C', "Create a Form", 6, [](void*) { create_form(); }},
    {'M', "Modify a Form", 8, [](void*) { modify_form(); }},
    {'P', "Print a Form", 10, [](void*) { print_form(); }},
    {'E', "Erase a Form", 12, [](void*) { erase_form(); }},
    // Below the others on the screen; the leave item stays last.
    {'L', "Label Stock Form", 15, [](void*) { create_form_from_stock(); }},
    {key::esc, "ESC for Main Menu", 14, nullptr},
};

}  // namespace

void form_manager() {
  if (db_open) read_control_record();
  for (;;) {
    help_context = help_screen::form_manager;
    draw_frame(1, 30, 16, 50, "FORM MANAGER");
    add_menu_items(k_form_menu);
    if (run_menu_items(k_form_menu, form_menu_selection).handler == nullptr) return;
    free_form();
  }
}

void reset_form_manager_state() { form_menu_selection = 0; }
