#include "shell/shell_state.h"

StartOptions start_options;

Settings settings = default_settings();
bool settings_changed = false;

uint8_t normal_attr = 7;
uint8_t entry_attr = 7;
uint8_t reverse_attr = 0x70;
uint8_t message_attr = 0x70;
uint8_t clear_attr = 7;

int help_context = -1;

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
