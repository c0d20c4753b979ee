// The Add screen: typing new addresses, the entry options on F1 to F9, and
// storing each address.
#include <cstring>

#include "address/address_manager.h"
#include "address/address_screen.h"
#include "db/address_codec.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "help/help_contexts.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "shell/shell_state.h"

namespace {

const char* on_off(bool on) { return on ? "ON " : "OFF"; }

bool same_form(const AddressForm& a, const AddressForm& b) {
  return std::memcmp(a.data(), b.data(), k_form_used) == 0;
}

bool blank(const AddressForm& f) { return all_blank(f.data(), k_form_used); }

// Typed and not yet stored: neither blank nor the defaults themselves.
bool unsaved(const AddressForm& f) { return !blank(f) && !same_form(f, settings.field_defaults); }

void draw_option_states() {
  const Settings& s = settings;
  put_text(20, 25, on_off(!blank(s.field_defaults)));
  put_text(21, 22, on_off(s.field_skips_on));
  put_text(22, 23, on_off(s.duplicate_checking));
  put_text(23, 27, on_off(s.case_sensitive));
  put_text(24, 22, on_off(s.auto_upcase));
  put_text(22, 50, on_off(s.auto_field_skip));
  put_text(23, 50, on_off(s.auto_save));
}

void draw_add_screen() {
  draw_address_screen(true);
  draw_box(19, 1, 25, 80);
  put_text(20, 4, "F1 = Field Defaults:          F6 = Quick Print           INS = Insert Char");
  put_text(21, 4, "F2 = Skip Fields:             F7 = Duplicate Field       DEL = Delete Char");
  put_text(22, 4, "F3 = Dup Checking:            F8 = Auto Skip:           RTAB = Next Field");
  put_text(23, 4, "F4 = Case Sensitivity:        F9 = Auto Save:           LTAB = Prev Field");
  put_text(24, 4, "F5 = Auto Upcase:            F10 = Help Manager          ESC = Quit Adding");
  show_footer(" Press END to add address ");
  draw_option_states();
  center_text(2, "ADD ADDRESSES");
  show_address_number(control_record.next_address_number);
}

void redraw_with(const AddressForm& form) {
  draw_add_screen();
  draw_fields(form.data(), k_form_size);
  cursor_to_first_field();
}

uint8_t ask(int context, const char* name) {
  help_context = context;
  const bool on = ask_option(name);
  help_context = help_screen::add_addresses;
  return on ? 1 : 0;
}

// F1. Returns with the Add screen drawn again when the defaults were edited.
void set_field_defaults(AddressForm& form) {
  if (unsaved(form)) {
    signal_error();
    if (ask_yes_no("Setting field defaults now will lose the current address ",
                   "Are you sure you want to Set Field Defaults (N/y)?", "NY") != 'Y')
      return;
  }
  help_context = help_screen::field_defaults;
  draw_address_screen(false);
  draw_box(19, 1, 24, 80);
  put_text(20, 6, "Enter the information  you want to have  duplicated in each address");
  put_text(21, 6, "record.   This information may be changed during actual data entry.");
  put_text(23, 6, "           END = Set defaults      ESC = Reset defaults");
  center_text(3, "SET FIELD DEFAULTS");
  cursor_to_first_field();
  draw_fields(settings.field_defaults.data(), k_form_size);
  if (edit_fields(settings.field_defaults.data(), k_form_size, KeySet(1, key_byte(key::end))) == key::esc)
    settings.field_defaults = blank_form();
  settings_changed = true;
  help_context = help_screen::add_addresses;
  form = settings.field_defaults;
  redraw_with(form);
}

// F2: the 21 marks are edited as 21 one-character fields.
void set_field_skips(const AddressForm& form) {
  Settings& s = settings;
  help_context = help_screen::field_skips;
  draw_address_screen(false);
  FieldTable& t = field_table;
  for (int i = 1; i <= k_address_fields; ++i) {
    t.field[i].length = 1;
    t.field[i].offset = i - 1;
    // Each mark is one character wide, and so are its braces.
    put_text(t.field[i].row, t.field[i].col + k_address_field[i].width, " ");
    put_text(t.field[i].row, t.field[i].col + 1, "}");
  }
  t.total_length = k_address_fields;
  t.current_field = 1;
  t.cursor_offset = 0;
  draw_box(19, 1, 23, 80);
  put_text(20, 9, "Place an X in the fields you want to skip during data entry.");
  put_text(22, 6, "           END = Field skip ON     ESC = Field skip OFF");
  center_text(3, "SET FIELD SKIPS");
  draw_fields(s.field_skip_marks, k_address_fields);

  address_rules = false;
  if (edit_fields(s.field_skip_marks, k_address_fields, KeySet(1, key_byte(key::end))) == key::esc) {
    fill_blanks(s.field_skip_marks, k_address_fields);
    if (s.field_skips_on) settings_changed = true;
    s.field_skips_on = 0;
  } else {
    s.field_skips_on = 1;
    settings_changed = true;
    upcase_copy(s.field_skip_marks, s.field_skip_marks, k_address_fields);
    bool all = true;
    for (char c : s.field_skip_marks) all = all && c == 'X';
    if (all) {
      show_error("Cannot skip all fields");
      s.field_skips_on = 0;
    }
  }
  address_rules = true;
  help_context = help_screen::add_addresses;
  t.current_field = 1;
  t.cursor_offset = 0;
  redraw_with(form);
}

void quick_print_form(const AddressForm& form) {
  if (blank(form) && !blank(settings.field_defaults)) {
    show_error("No address for Quick Print");
    return;
  }
  help_context = help_screen::print_manager;
  address_rules = false;
  const AddressRecord keep = current_record;
  open_quick_print(control_record.next_address_number, form);
  current_record = keep;
  address_rules = true;
  redraw_with(form);
  help_context = help_screen::add_addresses;
}

enum class Stored { yes, refused, at_limit };

Stored store_address(const AddressForm& form) {
  switch (store_new_address(form)) {
    case AddressResult::stored: return Stored::yes;
    case AddressResult::limit_reached:
      show_error("Database limit reached - 65,000 addresses");
      return Stored::at_limit;
    case AddressResult::disk_full:
      report_disk_full();
      show_info("Address NOT added to Database");
      return Stored::refused;
    default:
      show_info("Address NOT added to Database");
      return Stored::refused;
  }
}

// ESC, or END on an untouched form: false means stay on the screen.
bool may_leave(const AddressForm& form) {
  if (!unsaved(form)) return true;
  signal_error();
  return ask_yes_no("Address has NOT been saved", "Are you sure you want to exit (N/y)?", "NY") != 'N';
}

}  // namespace

bool add_addresses() {
  help_context = help_screen::add_addresses;
  address_rules = true;
  AddressForm form = settings.field_defaults;
  redraw_with(form);

  KeySet keys;
  function_key_set(keys);
  // F7 stays the editor's ditto key here; Ctrl-X asks for duplicate checking.
  keys[keys.find(key_byte(key::f7))] = key_byte(key::ctrl('X'));

  bool commit_due = false;
  for (;;) {
    const KeyCode k = edit_fields(form.data(), k_form_size, keys);
    switch (k) {
      case key::f1: set_field_defaults(form); break;
      case key::f2: set_field_skips(form); break;
      case key::f3:
      case key::ctrl('X'):
        if (key_handle == k_no_handle) {
          show_error("Duplicate checking is disabled");
        } else {
          settings.duplicate_checking = ask(help_screen::duplicate_checking, "Duplicate checking");
        }
        break;
      case key::f4: settings.case_sensitive = ask(help_screen::case_sensitivity, "Case sensitivity"); break;
      case key::f5: settings.auto_upcase = ask(help_screen::auto_upcase, "Auto upcase"); break;
      case key::f8: settings.auto_field_skip = ask(help_screen::auto_field_skip, "Auto field skip"); break;
      case key::f9: settings.auto_save = ask(help_screen::auto_save, "Auto save"); break;
      case key::f6: quick_print_form(form); break;
      case key::end:
        if (blank(form) || same_form(form, settings.field_defaults)) {
          address_rules = false;
          return commit_due;
        }
        switch (store_address(form)) {
          case Stored::yes:
            ditto_buffer = form;
            if (settings.auto_save) {
              commit_database();
            } else {
              commit_due = true;
            }
            form = settings.field_defaults;
            draw_fields(form.data(), k_form_size);
            cursor_to_first_field();
            break;
          case Stored::refused: cursor_to_first_field(); break;
          case Stored::at_limit: break;
        }
        break;
      case key::esc:
        if (may_leave(form)) {
          address_rules = false;
          return commit_due;
        }
        break;
      default: break;
    }
    draw_option_states();
    show_address_number(control_record.next_address_number);
  }
}
