#include "shell/startup.h"

#include <cstring>

#include "address/address_manager.h"
#include "db/database.h"
#include "db/db_state.h"
#include "help/help_contexts.h"
#include "help/help_manager.h"
#include "platform/cp437.h"
#include "platform/version.h"
#include "print/form_manager.h"
#include "shell/macro.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "shell/shell_state.h"

namespace {

// The banner: '#' cells of the letters are upper half blocks, '+' cells of
// the plus sign full blocks.
constexpr const char* k_banner[9] = {
    " ############     ##          ##   ############                  ",
    "##          ##    ####        ##   ##          ##        ++      ",
    "##          ##    ## ##       ##   ##          ##        ++      ",
    "##          ##    ##   ##     ##   ##          ##        ++      ",
    "##          ##    ##     ##   ##   ############      ++++++++++  ",
    "##     ##   ##    ##       ## ##   ##          ##        ++      ",
    "##       ## ##    ##         ###   ##          ##        ++      ",
    " ############     ##          ##   ##          ##        ++      ",
    "              ##  ##          ##   ############                  ",
};

void draw_banner() {
  for (int r = 0; r < 9; ++r) {
    std::string row = k_banner[r];
    for (char& c : row) {
      if (c == '#') c = static_cast<char>(223);
      if (c == '+') c = static_cast<char>(219);
    }
    put_text(7 + r, 4, row);
  }
}

void center_in_box(int row, const char* text) {
  const int len = static_cast<int>(std::strlen(text));
  put_text(row, 15 + (51 - len) / 2, text);
}

enum class Exit { leave, to_menu, to_opening };

}  // namespace

void apply_command_word(const std::string& word) {
  if (word.empty()) return;
  if (is_switch(word)) {
    char c = word.size() > 1 ? word[1] : 0;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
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

namespace {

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
    const KeyCode k = run_menu(main_menu_selection);
    switch (k) {
      case 'A':
        ditto_allowed = true;
        address_manager();
        ditto_allowed = false;
        break;
      case 'F': form_manager(); break;
      case 'S': special_functions_menu(); break;
      case key::esc: return;
      default: break;  // the List, Print and Transfer Managers
    }
  }
}

}  // namespace

bool is_switch(const std::string& word) {
  if (word.size() < 1) return false;
  if (word[0] == '-') return word.size() > 1;
  if (word[0] != '/') return false;
  return word.find('/', 1) == std::string::npos;
}

void show_title_screen(bool closing) {
  clear_screen();
  draw_box(1, 1, 5, 80);
  if (closing) {
    put_text(2, 6, "T h i s  p r o g r a m  h a s  b e e n  b r o u g h t  t o  y o u  b y");
    put_text(4, 23, "T o v e l  I n t e r n a t i o n a l");
  } else {
    put_text(2, 23, "T o v e l  I n t e r n a t i o n a l");
    put_text(4, 32, "p r e s e n t s");
  }
  draw_banner();
  const char* name = " T O V E L   Q U E N B Y   P L U S ";
  put_text(16, 21, name);
  recolour(16, 21, 15, static_cast<int>(std::strlen(name)));
  center_text(17, k_program_version_text);
  draw_box(19, 15, 23, 65);
  center_in_box(20, "Addresses, mailing lists and labels");
  center_in_box(22, "Press F10 on any screen for help");
}

void draw_main_menu() {
  help_context = help_screen::main_menu;
  draw_frame(1, 30, 20, 50, "MAIN MENU");
  add_menu_item("Address Manager", -6);
  add_menu_item("List Manager", 8);
  add_menu_item("Form Manager", 10);
  add_menu_item("Print Manager", 12);
  add_menu_item("Transfer Manager", 14);
  add_menu_item("Special Functions", 16);
  add_menu_item("ESC to Quit", 18);
  menu_count = 7;
  center_text(22, format_text("Database: %s", db_open ? settings.db_path.c_str() : "not opened"));
}

int run_qnb(const std::vector<std::string>& words) {
  macro_dialog_busy = false;
  load_settings();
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
    ditto_buffer = blank_form();
    run_main_menu();
    const Exit e = exit_sequence(true);
    if (e == Exit::leave) return 0;
    opening = e == Exit::to_opening;
  }
}
