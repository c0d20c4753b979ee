// The TRANSFER MANAGER menu and the TRANSFER FILE FORMAT menu.
#include "transfer/transfer_manager.h"

#include <string>

#include "db/db_state.h"
#include "help/help_contexts.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "transfer/transfer_format.h"
#include "transfer/transfer_state.h"

void file_format_menu() {
  help_context = help_screen::transfer_format;
  draw_frame(1, 26, 20, 54, "TRANSFER FILE FORMAT");
  for (int i = 0; i < k_transfer_formats; ++i) {
    std::string item = std::string(1, k_transfer_format[i].key) + " = " + k_transfer_format[i].name;
    item.resize(21, ' ');
    add_menu_item(item, i == 0 ? -6 : 6 + i);
  }
  add_menu_item("ESC to Exit", 18);
  menu_count = k_transfer_formats + 1;
  const KeyCode k = run_menu(format_menu_selection);
  if (k == key::esc) return;
  if (set_transfer_format(settings, static_cast<char>(k))) settings_changed = true;
}

void import_duplicate_switch(const char* name) {
  if (key_handle == k_no_handle) {
    show_error("Duplicate checking is disabled");
    return;
  }
  settings.import_duplicate_checking = ask_option(name);
}

void transfer_manager() {
  for (;;) {
    help_context = help_screen::transfer_manager;
    draw_frame(1, 29, 19, 51, "TRANSFER MANAGER");
    add_menu_item("File Format", -6);
    center_text(7, format_text("[%s]", settings.transfer_format_name.c_str()));
    add_menu_item(format_text("Dup Checking: %s", settings.import_duplicate_checking ? "ON" : "OFF"), 9);
    add_menu_item("Import Addresses", 11);
    add_menu_item("Undo Import", 13);
    add_menu_item("Export Addresses", 15);
    add_menu_item("ESC for Main Menu", 17);
    menu_count = 6;
    if (!db_open) {
      show_error("No database open");
      return;
    }
    switch (run_menu(transfer_menu_selection)) {
      case 'F': file_format_menu(); break;
      case 'D':
        help_context = help_screen::import_duplicates;
        import_duplicate_switch("Import duplicate checking");
        break;
      case 'I':
        help_context = help_screen::import_addresses;
        import_addresses();
        break;
      case 'U':
        help_context = help_screen::undo_import;
        undo_import();
        break;
      case 'E':
        help_context = help_screen::export_addresses;
        export_addresses();
        break;
      case key::esc: return;
      default: break;
    }
  }
}
