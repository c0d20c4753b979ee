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

void add_to_database(void*) {
  if (!refused_read_only() && add_addresses()) commit_database();
}

void modify_in_database(void*) {
  if (!refused_read_only() && display_addresses(true)) commit_database();
}

constexpr MenuItem k_address_menu[] = {
    {'A', "Add an Address", 6, add_to_database},
    {'D', "Display an Address", 8, [](void*) { display_addresses(false); }},
    {'M', "Modify an Address", 10, modify_in_database},
    {key::esc, "ESC for Main Menu", 12, nullptr},
};

}  // namespace

void address_manager() {
  if (db_open) read_control_record();
  ditto_buffer = blank_form();
  for (;;) {
    help_context = help_screen::address_manager;
    draw_frame(1, 29, 14, 50, "ADDRESS MANAGER");
    add_menu_items(k_address_menu);
    if (!db_open) {
      show_error("No database open");
      return;
    }
    if (run_menu_items(k_address_menu, address_menu_selection).handler == nullptr) {
      ditto_buffer = blank_form();
      return;
    }
  }
}
