// The screens' entries of the help file's context table: a screen sets
// help_context to its entry before it reads keys, and F10 opens that topic.
#pragma once

namespace help_screen {
constexpr int main_menu = -1;  // no topic of its own: the index at topic 0
constexpr int address_manager = 1;
constexpr int add_addresses = 2;
constexpr int field_defaults = 3;
constexpr int field_skips = 4;
constexpr int duplicate_checking = 5;
constexpr int case_sensitivity = 6;
constexpr int auto_upcase = 7;
constexpr int auto_field_skip = 8;
constexpr int auto_save = 9;
constexpr int modify_display = 11;
constexpr int list_manager = 12;
constexpr int create_list = 13;
constexpr int selection_criteria = 14;  // also the Auto list update option
constexpr int add_to_list = 15;
constexpr int display_list = 16;
constexpr int update_list = 17;
constexpr int sort_list = 18;
constexpr int merge_lists = 19;
constexpr int form_manager = 20;
constexpr int form_screen = 21;
constexpr int form_layout = 22;
constexpr int form_picker = 23;
constexpr int print_manager = 24;  // also Quick Print
constexpr int print_list = 25;
constexpr int print_form = 26;
constexpr int align_form = 27;
constexpr int start_position = 28;
constexpr int copies = 29;
constexpr int zip_report = 30;
constexpr int device_selection = 31;
constexpr int transfer_manager = 32;
constexpr int transfer_format = 33;
constexpr int export_addresses = 34;
constexpr int import_addresses = 35;
constexpr int import_duplicates = 36;
constexpr int undo_import = 37;
constexpr int field_layout = 38;
constexpr int special_functions = 39;
constexpr int disk_usage = 40;
constexpr int install_database = 41;
constexpr int open_database = 42;
constexpr int record_macro = 43;
constexpr int playback_macro = 44;
constexpr int set_options = 45;
constexpr int set_color = 47;
constexpr int save_settings = 48;
// Our own screens, after the DOS program's entries.
constexpr int find_duplicates = 57;
constexpr int one_per_household = 58;
}  // namespace help_screen
