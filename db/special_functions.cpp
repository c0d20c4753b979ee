// The Special Functions menu and its Disk Usage Status screen.
#include <algorithm>
#include <cstdint>
#include <string>

#include "db/database.h"
#include "db/db_state.h"
#include "db/find_duplicates.h"
#include "db/record_io.h"
#include "help/help_contexts.h"
#include "shell/macro.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_column = 11;

int special_selection = 0;

void draw_scale(int row) { put_text(row, k_column, "| 0%     | 20%     | 40%     | 60%     | 80%     | 100%"); }

void open_another_database(void*) {
  if (db_open) close_database();
  open_database(true);
}

// A recording or playback that starts puts the selection back on the first item.
void record_macro(void*) {
  toggle_recording();
  if (macro_recording) special_selection = 0;
}

void playback_macro(void*) {
  start_playback("");
  if (macro_playing) special_selection = 0;
}

std::string record_label(void*) { return macro_recording ? "Record Off" : "Record Macro"; }

constexpr MenuItem k_special_functions[] = {
    {'D', "Disk Usage Status", 6, [](void*) { disk_usage_status(); }},
    {'I', "Install Database", 8, [](void*) { install_database(); }},
    {'O', "Open Database", 10, open_another_database},
    {'R', "Record Macro", 12, record_macro, record_label},
    {'P', "Playback Macro", 14, playback_macro},
    {'S', "Set Options", 16, [](void*) { options_screen(); }},
    {'F', "Find Duplicate Addresses", 18, [](void*) { find_duplicate_addresses(); }},
    {key::esc, "ESC for Main Menu", 20, nullptr},
};

void draw_special_functions() {
  help_context = help_screen::special_functions;
  // Wider and longer than it was, for the item added after Set Options.
  draw_frame(1, 26, 22, 54, "SPECIAL FUNCTIONS");
  add_menu_items(k_special_functions);
}

}  // namespace

void disk_usage_status() {
  help_context = help_screen::disk_usage;
  if (!db_open) {
    show_error("No database open");
    return;
  }
  clear_screen();
  read_control_record();

  // Today's drives do not fit the 32 bits DOS counted in.
  uint64_t free_bytes = 0;
  uint64_t total_bytes = 0;
  if (!dos_disk_space(db_dir, &free_bytes, &total_bytes)) {
    show_error("Error reading disk drive");
  } else {
    const uint64_t used = total_bytes - std::min(free_bytes, total_bytes);
    put_text(2, k_column,
             format_text("Drive %c: %llu bytes out of %llu used", dos_drive_letter(db_dir),
                         static_cast<unsigned long long>(used), static_cast<unsigned long long>(total_bytes)));
    show_progress(3, k_column, used, total_bytes);
  }
  draw_scale(4);

  put_text(7, k_column,
           format_text("Lastname keys:  %5u unique lastnames out of %5u used",
                       static_cast<unsigned>(control_record.unique_lastnames),
                       static_cast<unsigned>(control_record.key_table_size)));
  show_progress(8, k_column, control_record.unique_lastnames, control_record.key_table_size);
  draw_scale(9);

  put_text(12, k_column,
           format_text("Address file:  %5u addresses out of %5u used", static_cast<unsigned>(address_count),
                       static_cast<unsigned>(control_record.max_addresses)));
  show_progress(13, k_column, address_count, control_record.max_addresses);
  draw_scale(14);

  center_text(20, format_text("Database: %s", db_path.c_str()));
  show_footer("Press any key to continue");
  wait_any_key();
}

void special_functions_menu() {
  for (;;) {
    draw_special_functions();
    if (run_menu_items(k_special_functions, special_selection).handler == nullptr) return;
  }
}

void reset_special_functions_state() { special_selection = 0; }
