#include "shell/shell_state.h"

#include "shell/local_settings.h"
#include "shell/macro.h"
#include "shell/menu.h"
#include "shell/messages.h"

StartOptions start_options;

Settings settings = default_settings();
bool settings_changed = false;
std::string db_dir;

uint8_t normal_attr = 7;
uint8_t entry_attr = 7;
uint8_t reverse_attr = 0x70;
uint8_t message_attr = 0x70;
uint8_t clear_attr = 7;

int help_context = -1;
void (*help_hook)() = nullptr;
void (*quick_print_hook)(uint16_t number, const AddressForm& form) = nullptr;

FieldTable field_table;
bool address_rules = false;
bool skipping_allowed = false;
bool after_blank = false;
bool entry_modified = false;
bool tab_step_mode = false;
bool ditto_allowed = false;
AddressForm ditto_buffer = blank_form();

bool error_box_open = false;

int main_menu_selection = 0;

void reset_shell_state() {
  start_options = StartOptions{};
  settings = default_settings();
  settings_changed = false;
  db_dir.clear();
  normal_attr = 7;
  entry_attr = 7;
  reverse_attr = 0x70;
  message_attr = 0x70;
  clear_attr = 7;
  help_context = -1;
  field_table = FieldTable{};
  address_rules = false;
  skipping_allowed = false;
  after_blank = false;
  entry_modified = false;
  tab_step_mode = false;
  ditto_allowed = false;
  ditto_buffer = blank_form();
  error_box_open = false;
  main_menu_selection = 0;
  reset_macro_state();
  reset_menu_state();
  reset_message_state();
  reset_settings_screen_state();
  reset_local_settings_state();
}
