// The TRANSFER MANAGER menu and the TRANSFER FILE FORMAT menu.
#include "transfer/transfer_manager.h"

#include <algorithm>
#include <array>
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

namespace {

// One item per format under its key, from row 6 down: the eleven DOS
// formats, then those of today, then the leave item (the frame grows by two
// rows to hold them). Choosing a format is the menu's one action, so the
// items need no handler.
struct FormatMenu {
  static constexpr int k_items = k_transfer_formats + k_today_formats;
  std::array<std::string, k_items> texts;
  std::array<MenuItem, k_items + 1> items{};

  FormatMenu() {
    for (int i = 0; i < k_items; ++i) {
      const bool dos = i < k_transfer_formats;
      const char key = dos ? k_transfer_format[i].key : k_today_format[i - k_transfer_formats].key;
      const char* name = dos ? k_transfer_format[i].name : k_today_format[i - k_transfer_formats].name;
      std::string& text = texts[static_cast<size_t>(i)];
      text = std::string(1, key) + " = " + name;
      text.resize(std::max<size_t>(text.size(), 21), ' ');
      items[static_cast<size_t>(i)] = MenuItem{static_cast<unsigned char>(key), text.c_str(), 6 + i, nullptr};
    }
    items[k_items] = MenuItem{key::esc, "ESC to Exit", 20, nullptr};
  }
};

}  // namespace

void file_format_menu() {
  static const FormatMenu menu;
  help_context = help_screen::transfer_format;
  draw_frame(1, 26, 22, 54, "TRANSFER FILE FORMAT");
  add_menu_items(menu.items);
  const MenuItem& chosen = run_menu_items(menu.items, format_menu_selection);
  if (chosen.key == key::esc) return;
  for (const TodayFormat& f : k_today_format) {
    if (chosen.key != static_cast<unsigned char>(f.key)) continue;
    if (!choose_today_format(&f)) show_error("Cannot write QNBPLUS.CFG");
    return;
  }
  if (!set_transfer_format(settings, static_cast<char>(chosen.key))) return;
  settings_changed = true;
  if (!choose_today_format(nullptr)) show_error("Cannot write QNBPLUS.CFG");
}

void import_duplicate_switch(const char* name) {
  if (key_handle == k_no_handle) {
    show_error("Duplicate checking is disabled");
    return;
  }
  settings.import_duplicate_checking = ask_option(name);
}

namespace {

std::string duplicate_label(void*) {
  return format_text("Dup Checking: %s", settings.import_duplicate_checking ? "ON" : "OFF");
}

constexpr MenuItem k_transfer_menu[] = {
    {'F', "File Format", 6, [](void*) { file_format_menu(); }},
    {'D', "Dup Checking", 9,
     [](void*) {
       help_context = help_screen::import_duplicates;
       import_duplicate_switch("Import duplicate checking");
     },
     duplicate_label},
    {'I', "Import Addresses", 11,
     [](void*) {
       help_context = help_screen::import_addresses;
       import_addresses();
     }},
    {'U', "Undo Import", 13,
     [](void*) {
       help_context = help_screen::undo_import;
       undo_import();
     }},
    {'E', "Export Addresses", 15,
     [](void*) {
       help_context = help_screen::export_addresses;
       export_addresses();
     }},
    {key::esc, "ESC for Main Menu", 17, nullptr},
};

}  // namespace

void transfer_manager() {
  for (;;) {
    help_context = help_screen::transfer_manager;
    draw_frame(1, 29, 19, 51, "TRANSFER MANAGER");
    add_menu_items(k_transfer_menu);
    center_text(7, format_text("[%s]", current_format_name(settings).c_str()));
    if (!db_open) {
      show_error("No database open");
      return;
    }
    if (run_menu_items(k_transfer_menu, transfer_menu_selection).handler == nullptr) return;
  }
}
