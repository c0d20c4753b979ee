#include "shell/qnb_program.h"

#include <iterator>

#include "address/address_manager.h"
#include "address/address_state.h"
#include "db/database.h"
#include "db/db_state.h"
#include "help/help_contexts.h"
#include "help/help_manager.h"
#include "help/help_state.h"
#include "lists/list_manager.h"
#include "lists/list_state.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/replace_file.h"
#include "platform/video.h"
#include "print/form_manager.h"
#include "print/print_manager.h"
#include "print/print_state.h"
#include "print/quick_print.h"
#include "shell/local_settings.h"
#include "shell/macro.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "transfer/transfer_manager.h"
#include "transfer/transfer_state.h"

namespace {

// Ditto (F7 on an address field) copies from the previous address only
// inside the Address Manager.
void run_address_manager() {
  ditto_allowed = true;
  address_manager();
  ditto_allowed = false;
}

// The managers of the main menu, in menu order, each on its row under its
// hot key.
constexpr MenuItem k_main_menu[] = {
    {'A', "Address Manager", 6, [](void*) { run_address_manager(); }},
    {'L', "List Manager", 8, [](void*) { list_manager(); }},
    {'F', "Form Manager", 10, [](void*) { form_manager(); }},
    {'P', "Print Manager", 12, [](void*) { print_manager(); }},
    {'T', "Transfer Manager", 14, [](void*) { transfer_manager(); }},
    {'S', "Special Functions", 16, [](void*) { special_functions_menu(); }},
    {key::esc, "ESC to Quit", 18, nullptr},
};

void wire_program() {
  help_hook = help_manager;
  quick_print_hook = quick_print;
}

enum class Exit { leave, to_menu, to_opening };

// The question at the end; the settings question only after a database was open.
Exit exit_sequence(bool ask_settings) {
  show_title_screen(true);
  if (ask_settings && settings_changed) {
    help_context = help_screen::save_settings;
    if (ask_yes_no("The default settings have been changed", "Do you want to save them (Y/n)?", "YN") == 'Y') {
      if (!save_settings()) show_error("Cannot open QNB.SET");
    }
  }
  if (ask_yes_no(" ", "Do you wish to exit QNB (Y/n)?", "YN") != 'Y') {
    main_menu_selection = 0;
    return db_open ? Exit::to_menu : Exit::to_opening;
  }
  if (macro_active()) toggle_recording();
  if (start_options.display_kind == k_colour_display) {
    settings.background_colour = 0;
    settings.foreground_colour = 7;
    apply_colours();
  }
  clear_screen();
  show_info("DON'T FORGET TO BACKUP YOUR DATA!");
  set_cursor(22, 1);
  return Exit::leave;
}

void run_main_menu() {
  for (;;) {
    draw_main_menu();
    if (run_menu_items(k_main_menu, main_menu_selection).handler == nullptr) return;
  }
}

}  // namespace

void reset_all_state() {
  reset_dos_file_state();
  video_clear(7);
  video_set_cursor(1, 1);
  reset_shell_state();
  reset_help_state();
  reset_db_state();
  reset_address_state();
  reset_list_state();
  reset_print_state();
  reset_transfer_state();
  wire_program();
}

void apply_command_word(const std::string& word) {
  if (word.empty()) return;
  if (is_switch(word)) {
    const char c = word.size() > 1 ? ascii_upcase(word[1]) : 0;
    switch (c) {
      case 'P': start_options.check_printer = false; break;
      case 'M':
        start_options.display_kind = 0;
        start_options.direct_video = true;
        setup_screen(0);
        break;
      case 'C': start_options.display_kind = k_colour_display; break;
      case 'S': start_options.direct_video = false; break;
      case 'X': start_options.extra_duplicate_test = true; break;
      case 'D': start_options.check_disk_space = false; break;
      case '0': start_options.drop_empty_lists = false; break;
      default: break;
    }
    return;
  }
  if (word[0] == '@') {
    start_playback(word.substr(1));
    return;
  }
  settings.db_path = word.substr(0, 65);
  open_database(false);
}

void draw_main_menu() {
  help_context = help_screen::main_menu;
  draw_frame(1, 30, 20, 50, "MAIN MENU");
  add_menu_items(k_main_menu);
  center_text(22, format_text("Database: %s", db_open ? settings.db_path.c_str() : "not opened"));
}

int run_qnb(const std::vector<std::string>& words) {
  wire_program();
  macro_dialog_busy = false;
  load_settings();
  load_local_settings();
  // What a stopped session left half written beside QNB.SET.
  remove_stale_work_files("");
  detect_display();
  start_options = StartOptions{};
  start_options.display_kind = console().display_kind() == k_colour_display ? k_colour_display : 0;
  ditto_allowed = false;
  load_help_contexts();
  // The terminal gives the words in UTF-8; the program's names are code page 437.
  for (const std::string& w : words) apply_command_word(utf8_to_cp437(w));

  bool opening = true;
  for (;;) {
    if (opening) {
      while (!db_open) {
        show_title_screen(false);
        if (open_database(true) == OpenResult::escaped) break;
      }
      if (!db_open) {
        const Exit e = exit_sequence(false);
        if (e == Exit::leave) return 0;
        continue;  // back to the opening loop
      }
      opening = false;
    }
    import_location = db_dir;
    ditto_buffer = blank_form();
    run_main_menu();
    const Exit e = exit_sequence(true);
    if (e == Exit::leave) {
      // Closed, not left to the end of the process: the close stamps the index.
      if (db_open) close_database();
      return 0;
    }
    opening = e == Exit::to_opening;
  }
}
