// The shell's global state: start options, settings, screen attributes, the
// help context, the field table and editing flags, and the macro state.
#pragma once

#include <cstdint>
#include <string>

#include "shell/address_form.h"
#include "shell/field_editor.h"
#include "shell/settings.h"

struct StartOptions {
  int display_kind = 2;
  bool direct_video = true;
  bool check_printer = true;
  bool extra_duplicate_test = false;
  bool check_disk_space = true;
  bool drop_empty_lists = true;
};

constexpr int k_colour_display = 2;

extern StartOptions start_options;

extern Settings settings;
// The directory of the open database, "" or ending in "\" or ":"; macros are
// looked for there. Set when a database is opened.
extern std::string db_dir;
extern bool settings_changed;

// Screen attributes (set by setup_screen and apply_colours).
extern uint8_t normal_attr;
extern uint8_t entry_attr;
extern uint8_t reverse_attr;
extern uint8_t message_attr;
extern uint8_t clear_attr;

// The help-file entry of the screen on show; -1 for none.
extern int help_context;

// Set by the main file, so that a lower layer can open a screen above it
// without including it. Unset, they do nothing.
// F10: the Help Manager on help_context.
extern void (*help_hook)();
// F6: Quick Print of the address shown (its number, the form as on screen).
extern void (*quick_print_hook)(uint16_t number, const AddressForm& form);
inline void open_help() {
  if (help_hook != nullptr) help_hook();
}
inline void open_quick_print(uint16_t number, const AddressForm& form) {
  if (quick_print_hook != nullptr) quick_print_hook(number, form);
}

// The field editor.
extern FieldTable field_table;
extern bool address_rules;
extern bool skipping_allowed;
extern bool after_blank;
extern bool entry_modified;
extern bool tab_step_mode;
extern bool ditto_allowed;
extern AddressForm ditto_buffer;

// Set while show_error waits: the macro hot keys are not taken then.
extern bool error_box_open;

// The main menu's selection, kept for the whole run.
extern int main_menu_selection;

// Everything of the shell as at program start: the state above, the macro
// state, the menu, message and settings screens' memory.
void reset_shell_state();
