// The add screen: the database browsed as on the Display screen, the shown
// address appended to the open manual list.
#include "address/address_screen.h"
#include "address/address_state.h"
#include "address/browse.h"
#include "address/find.h"
#include "db/db_state.h"
#include "help/help_contexts.h"
#include "lists/list_file.h"
#include "lists/list_screen_frame.h"
#include "lists/list_screens.h"
#include "lists/list_state.h"
#include "shell/field_editor.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

// The last selection, for one level of undo.
struct Selection {
  bool made = false;
  uint16_t position = 0;
};

// Appends the addresses the user selects from the position after count;
// the new count.
uint16_t run_add_screen(uint16_t count) {
  help_context = help_screen::add_to_list;
  address_rules = true;
  draw_list_screen("ADD ADDRESSES TO LIST");
  put_text(3, 2, "         ");
  put_text(21, 27, "<disabled>");
  put_text(22, 27, "Select     ");
  put_text(21, 70, "Quit      ");

  uint16_t number = 0;
  int mode = k_browse;
  char text[k_search_text_size] = {};
  AddressForm form = blank_form();
  Browser b;
  b.number = &number;
  b.mode = &mode;
  b.text = text;
  b.edit_form = &form;
  b.step_next = step_next;
  b.step_previous = step_previous;
  b.find_first_match = find_first_match;
  b.limit = database_limit;

  KeySet keys;
  function_key_set(keys);
  add_browse_keys(keys);
  replace_last_key(keys, key::ctrl('S'));

  cursor_to_first_field();
  b.fetched = blank_form();
  number = step_next(0, k_browse, text, b.fetched);
  show_fetched(b);
  show_address_number(number);

  Selection undo;
  for (;;) {
    const KeyCode k = edit_fields(form.data(), k_form_size, keys);
    switch (k) {
      case key::f6:
      case key::ctrl('S'):
        if (number == 0) {
          show_error("Locate an address before selecting it");
          break;
        }
        if (count == UINT16_MAX) {
          signal_error();
          break;
        }
        // A block that cannot be written keeps the selection out of the
        // count, so the list never claims an entry that is not stored.
        if (!append_list_entry(count, number)) {
          report_disk_full();
          break;
        }
        undo = Selection{true, static_cast<uint16_t>(count + 1)};
        ++count;
        show_list_size(count);
        show_info("Current record added to list");
        browse_next(b);
        break;
      case key::f9:
      case key::ctrl('U'):
        if (!undo.made) {
          show_error("Nothing to UNDO");
          break;
        }
        set_list_entry(undo.position, 0);
        --count;
        show_list_size(count);
        undo = Selection{};
        show_info("Previous selection undone");
        break;
      case key::end:
      case key::esc: address_rules = false; return count;
      default: browse_step_key(b, k, "Address"); break;
    }
    show_address_number(number);
  }
}

}  // namespace

void fill_new_manual_list() {
  const uint16_t count = run_add_screen(0);
  if (!finish_list_entries(count)) {
    report_disk_full();
    close_list();  // abandoned: no list of that name is left half written
  }
}

void add_addresses_to_list() {
  help_context = help_screen::add_to_list;
  if (!open_list(" the LIST to which you want to add addresses:", ListRequirement::manual, false)) return;
  const uint16_t count = list_count();
  read_list_block(static_cast<uint16_t>(count / k_block_entries));
  const uint16_t new_count = run_add_screen(count);
  if (!finish_list_entries(new_count)) report_disk_full();
  close_list();
}
