// The ADDRESS MANAGER menu.
#include "address/address_manager.h"

#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "help/help_contexts.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

bool refused_read_only() {
  if (db_access_mode != AccessMode::read_only) return false;
  show_error("Database has read only access");
  return true;
}

}  // namespace

void address_manager() {
  if (db_open) read_control_record();
  ditto_buffer = blank_form();
  for (;;) {
    help_context = help_screen::address_manager;
    draw_frame(1, 29, 14, 50, "ADDRESS MANAGER");
    add_menu_item("Add an Address", -6);
    add_menu_item("Display an Address", 8);
    add_menu_item("Modify an Address", 10);
    add_menu_item("ESC for Main Menu", 12);
    menu_count = 4;
    if (!db_open) {
      show_error("No database open");
      return;
    }
    switch (run_menu(address_menu_selection)) {
      case 'A':
        if (!refused_read_only() && add_addresses()) commit_database();
        break;
      case 'M':
        if (!refused_read_only() && display_addresses(true)) commit_database();
        break;
      case 'D': display_addresses(false); break;
      case key::esc:
        ditto_buffer = blank_form();
        return;
      default: break;
    }
  }
}
