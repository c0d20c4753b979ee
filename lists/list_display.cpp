// The list display: the open list browsed in list order, with removing,
// changing, printing, finding and one level of undo.
#include "address/address_screen.h"
#include "address/address_state.h"
#include "address/browse.h"
#include "db/address_operations.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"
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

enum class ListUndo { none, remove, change };

struct ListUndoRecord {
  ListUndo kind = ListUndo::none;
  uint16_t address = 0;
  uint16_t position = 0;
};

uint16_t list_limit() { return static_cast<uint16_t>(list_count() + 1u); }

uint16_t find_in_list(int field, const char* text, AddressForm& form) { return list_find_first_match(1, field, text, form); }

// The address at exactly this position: 0 for a hole (a removed entry).
uint16_t entry_at(uint16_t position) {
  uint16_t p = position;
  const uint16_t address = position == 0 ? 0 : list_address_at(p, +1);
  return p == position ? address : 0;
}

void draw_display_screen() {
  draw_list_screen("DISPLAY ADDRESSES IN LIST");
  put_text(21, 27, "Remove");
}

void show_position(uint16_t position, uint16_t address) {
  put_text(3, 12, format_text("%5u", static_cast<unsigned>(position)));
  show_address_number(address);
}

}  // namespace

void display_list() {
  help_context = help_screen::display_list;
  if (!open_list(" the LIST you want to display:", ListRequirement::any, true, "", ListAccess::read)) return;
  const int context = help_screen::display_list;
  help_context = context;
  address_rules = true;

  uint16_t position = 0;
  int mode = k_browse;
  char text[k_search_text_size] = {};
  AddressForm form = blank_form();
  Browser b;
  b.number = &position;
  b.mode = &mode;
  b.text = text;
  b.edit_form = &form;
  b.fetched = blank_form();
  b.step_next = list_step_next;
  b.step_previous = list_step_previous;
  b.find_first_match = find_in_list;
  b.limit = list_limit;

  KeySet keys;
  function_key_set(keys);
  add_browse_keys(keys);
  replace_last_key(keys, key::ctrl('R'));

  draw_display_screen();
  cursor_to_first_field();
  browse_first(b);
  uint16_t shown = entry_at(position);
  show_position(position, shown);

  ListUndoRecord undo;
  entry_modified = false;
  for (;;) {
    const KeyCode k = edit_fields(form.data(), k_form_size, keys);
    switch (k) {
      case key::f5:
      case key::ctrl('R'):
        // A removed entry stays on the screen as a blank form: nothing is
        // left there to remove.
        if (shown == 0) {
          show_error("Select an address before removing it from list");
        } else if (const char* refused = list_write_refusal()) {
          show_error(refused);
        } else if (ask_yes_no("You are about to remove this address from the list", "Do you want to continue (N/y)?",
                              "NY") != 'Y') {
          show_info("Address NOT removed from list");
        } else {
          set_list_entry(position, 0);
          if (!write_held_block()) {
            // Nothing may say removed while the file still holds the entry.
            set_list_entry(position, shown);
            (void)write_held_block();
            report_disk_full();
            show_info("Address NOT removed from list");
            break;
          }
          undo = ListUndoRecord{ListUndo::remove, shown, position};
          shown = 0;
          form = blank_form();
          draw_fields(form.data(), k_form_size);
          entry_modified = false;
          show_info("Address removed from list");
          browse_next(b);
        }
        break;
      case key::f6:
        if (shown == 0) {
          show_error("Select an address before printing");
          break;
        }
        {
          help_context = help_screen::print_manager;
          address_rules = false;
          const OpenList keep_list = open_list_file;
          const AddressRecord keep_record = current_record;
          open_quick_print(shown, form);
          open_list_file = keep_list;
          current_record = keep_record;
          address_rules = true;
          draw_display_screen();
          draw_fields(form.data(), k_form_size);
          help_context = context;
        }
        break;
      case key::f9:
      case key::ctrl('U'):
        if (undo.kind == ListUndo::none) {
          show_error("Nothing to UNDO");
        } else if (undo.kind == ListUndo::remove) {
          set_list_entry(undo.position, undo.address);
          if (write_held_block()) {
            show_info("Previous remove undone");
          } else {
            set_list_entry(undo.position, 0);
            (void)write_held_block();
            report_disk_full();
          }
        } else if (undo_last(UndoKind::changed, undo.address) != AddressResult::change_undone) {
          show_error("Nothing to UNDO");
        } else {
          undo_memory = UndoMemory{};
          show_info("Previous change undone");
          commit_database();
          // The shown address may be the one put back.
          if (shown == undo.address) {
            list_step_next(static_cast<uint16_t>(position - 1), k_browse, text, b.fetched);
            show_fetched(b);
          }
        }
        undo = ListUndoRecord{};
        break;
      case key::end:
        if (db_access_mode == AccessMode::read_only) {
          show_error("Database has read only access");
        } else if (!entry_modified || shown == 0) {
          show_error("Nothing to update");
        } else {
          const AddressResult r = update_address(shown, form);
          if (r == AddressResult::updated) {
            show_info("Address updated");
            undo = ListUndoRecord{ListUndo::change, shown, position};
            commit_database();
          } else {
            if (r == AddressResult::disk_full) report_disk_full();
            show_info("Address NOT updated");
          }
          entry_modified = false;
          browse_next(b);
        }
        break;
      case key::esc:
        address_rules = false;
        close_list();
        return;
      default: browse_step_key(b, k, "Position"); break;
    }
    shown = entry_at(position);
    show_position(position, shown);
  }
}
