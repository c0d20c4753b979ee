#include "lists/list_manager.h"

#include <string>

#include "db/db_state.h"
#include "db/record_io.h"
#include "help/help_contexts.h"
#include "lists/automatic_list.h"
#include "lists/household_list.h"
#include "lists/list_file.h"
#include "lists/list_screens.h"
#include "lists/list_state.h"
#include "lists/sort_screen.h"
#include "shell/file_names.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

void draw_list_menu();

// Fills the new list of the kind chosen; false when the user went back to the
// kind question.
enum class Filled { done, back, abandoned };

Filled fill_new_list(KeyCode kind) {
  if (kind == 'M') {
    if (!start_new_list(ListKind::manual)) {
      report_disk_full();
      close_list();
      return Filled::done;
    }
    fill_new_manual_list();
    return Filled::done;
  }
  const KeyCode all = ask_yes_no("Do you want to select ALL addresses", "from the database (Y/n)?", "YN");
  if (all == key::esc) return Filled::back;
  // The header and an empty count go first, so that leaving the criteria
  // screen leaves a valid empty list rather than a file of no bytes.
  if (!start_new_list(all == 'Y' ? ListKind::all_addresses : ListKind::by_criteria)) {
    report_disk_full();
    close_list();
    return Filled::abandoned;
  }
  create_automatic_list(all == 'Y');
  return Filled::done;
}

}  // namespace

void create_list() {
  help_context = help_screen::create_list;
  std::string name;
  for (;;) {
    clear_screen();
    if (!ask_file_name(db_dir, name, ".LST", k_type_new, 12, " the name of the LIST you wish to create:")) return;
    if (create_list_file(name)) break;
    show_error("Cannot create LIST");
  }
  for (;;) {
    help_context = help_screen::create_list;
    const KeyCode kind = ask_yes_no("Which type of LIST do you want to create?", "Automatic (A) or Manual (M)", "AM");
    if (kind == key::esc) {
      close_list();  // nothing of it was written; a file of that name stays
      return;
    }
    const Filled filled = fill_new_list(kind);
    if (filled == Filled::back) continue;
    break;
  }
  if (close_new_list()) current_list_name = bare_list_name(name);
}

namespace {

// Another session writes this database and its lists: only reading here.
bool refused_in_use() {
  if (!db_in_use_elsewhere) return false;
  show_error("Database has read only access");
  return true;
}

constexpr MenuItem k_list_menu[] = {
    {'C', "Create List", 6, [](void*) { if (!refused_in_use()) create_list(); }},
    {'D', "Display Addresses in List", 8, [](void*) { display_list(); }},
    {'A', "Add Addresses to List", 10, [](void*) { if (!refused_in_use()) add_addresses_to_list(); }},
    {'U', "Update List", 12, [](void*) { if (!refused_in_use()) update_list(); }},
    {'S', "Sort List", 14, [](void*) { if (!refused_in_use()) sort_list(); }},
    {'M', "Merge Lists", 16, [](void*) { if (!refused_in_use()) merge_lists(); }},
    {'E', "Erase List", 18, [](void*) { if (!refused_in_use()) erase_list(); }},
    {'O', "One Address a Household", 20, [](void*) { if (!refused_in_use()) one_address_a_household(); }},
    {key::esc, "ESC for Main Menu", 22, nullptr},
};

void draw_list_menu() {
  // Two rows longer than it was, for the item added after Erase List.
  draw_frame(1, 26, 24, 54, "LIST MANAGER");
  add_menu_items(k_list_menu);
}

}  // namespace

void list_manager() {
  if (db_open) read_control_record();
  open_list_file.file_name.clear();
  open_list_file.count = 0;
  for (;;) {
    help_context = help_screen::list_manager;
    draw_list_menu();
    if (!db_open) {
      show_error("No database open");
      return;
    }
    if (run_menu_items(k_list_menu, list_menu_selection).handler == nullptr) return;
  }
}
