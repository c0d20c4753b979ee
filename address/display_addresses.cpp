// The Display and Modify screens: one stored address at a time, moved
// through with the browse engine; Modify also updates, deletes and undoes.
#include "address/address_manager.h"
#include "address/address_screen.h"
#include "address/browse.h"
#include "address/find.h"
#include "db/address_codec.h"
#include "db/db_state.h"
#include "help/help_contexts.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

void draw_display_screen(bool modify) {
  draw_address_screen(true);
  draw_browse_legend();
  center_text(2, modify ? "MODIFY ADDRESSES" : "DISPLAY ADDRESSES");
  if (!modify) {
    put_text(21, 70, "<disabled>");
    put_text(21, 27, "<disabled>");
    put_text(22, 49, "<disabled>");
  }
}

// An address is on the screen: a number, and not the blank left by a delete.
bool address_shown() { return current_address != 0 && current_record.status != k_status_deleted; }

// The number of the address undone, or 0 after the message.
uint16_t undo_on_screen() {
  const uint16_t n = undo_memory.number;
  switch (undo_last(undo_memory.kind, n)) {
    case AddressResult::delete_undone: show_info("Previous delete undone"); return n;
    case AddressResult::change_undone: show_info("Previous change undone"); return n;
    case AddressResult::disk_full: report_disk_full(); return 0;
    default: show_error("Nothing to UNDO"); return 0;
  }
}

}  // namespace

bool display_addresses(bool modify) {
  if (control_record.next_address_number <= 1) {
    show_error("No addresses in database");
    return false;
  }
  // Display and Modify share one help topic.
  const int context = help_screen::modify_display;
  help_context = context;
  address_rules = true;
  undo_memory = UndoMemory{};

  AddressForm form = blank_form();
  Browser b;
  b.number = &current_address;
  b.mode = &browse_mode;
  b.text = search_text;
  b.edit_form = &form;
  b.step_next = step_next;
  b.step_previous = step_previous;
  b.find_first_match = find_first_match;
  b.limit = database_limit;

  draw_display_screen(modify);
  KeySet keys;
  function_key_set(keys);
  add_browse_keys(keys);
  replace_last_key(keys, key::ctrl('R'));

  if (current_address != 0) {
    current_address = step_next(static_cast<uint16_t>(current_address - 1), k_browse, search_text, form);
    draw_fields(form.data(), k_form_size);
  } else {
    draw_fields(form.data(), k_form_size);
  }
  cursor_to_first_field();
  browse_mode = k_browse;
  show_address_number(current_address);

  bool changed = false;
  for (;;) {
    entry_modified = false;
    const KeyCode k = edit_fields(form.data(), k_form_size, keys);
    switch (k) {
      case key::f6:
        if (!address_shown()) {
          show_error("Select an address before printing");
          break;
        }
        {
          help_context = help_screen::print_manager;
          address_rules = false;
          const AddressRecord keep = current_record;
          open_quick_print(current_address, form);
          current_record = keep;
          address_rules = true;
          draw_display_screen(modify);
          draw_fields(form.data(), k_form_size);
          cursor_to_first_field();
          help_context = context;
        }
        break;
      case key::f5:
      case key::ctrl('R'):
        if (!modify) {
          signal_error();
        } else if (!address_shown()) {
          show_error("You must select an address before deleting it");
        } else if (ask_yes_no("You are about to delete this address from the database",
                              "Do you want to continue (N/y)?", "NY") != 'Y') {
          show_info("Address NOT deleted");
        } else if (delete_address(current_address) == AddressResult::disk_full) {
          report_disk_full();
          show_info("Address NOT deleted");
        } else {
          form = blank_form();
          draw_fields(form.data(), k_form_size);
          show_info("Address deleted");
          changed = true;
          browse_next(b);
        }
        break;
      case key::f9:
      case key::ctrl('U'):
        if (!modify) {
          signal_error();
        } else if (const uint16_t n = undo_on_screen(); n != 0) {
          current_address = static_cast<uint16_t>(n - 1);
          browse_mode = k_browse;
          undo_memory = UndoMemory{};
          browse_next(b);
        }
        break;
      case key::end:
        if (!modify) {
          signal_error();
        } else if (!address_shown() || !entry_modified) {
          show_error("Nothing to update");
        } else {
          const AddressResult r = update_address(current_address, form);
          if (r == AddressResult::updated) {
            show_info("Address updated");
          } else {
            if (r == AddressResult::disk_full) report_disk_full();
            show_info("Address NOT updated");
          }
          ditto_buffer = form;
          field_table.cursor_offset = field_table.field[field_table.current_field].offset;
          draw_fields(form.data(), k_form_size);
          entry_modified = false;
          changed = true;
          browse_next(b);
        }
        break;
      case key::esc:
        if (modify && entry_modified) {
          signal_error();
          if (ask_yes_no("Changes have NOT been saved", "Are you sure you want to exit (N/y)?", "NY") == 'N') {
            browse_mode = k_browse;
            break;
          }
        }
        address_rules = false;
        return changed;
      default: browse_step_key(b, k, "Address"); break;
    }
    show_address_number(current_address);
  }
}
