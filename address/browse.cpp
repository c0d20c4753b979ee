#include "address/browse.h"

#include <cstring>

#include "address/address_state.h"
#include "db/address_fields.h"
#include "db/db_state.h"
#include "shell/field_editor.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

// What a step that finds nothing puts back.
struct Saved {
  uint16_t number;
  AddressRecord record;
};

Saved save(const Browser& b) { return Saved{*b.number, current_record}; }

void restore(Browser& b, const Saved& s) {
  *b.number = s.number;
  current_record = s.record;
}

void show_searching(const char* text) { show_status(format_text("Searching for: %s", text)); }

}  // namespace

void show_fetched(Browser& b) {
  ditto_buffer = *b.edit_form;
  *b.edit_form = b.fetched;
  draw_fields(b.edit_form->data(), k_form_size);
  FieldTable& t = field_table;
  t.cursor_offset = t.field[t.current_field].offset;
  entry_modified = false;
}

void browse_first(Browser& b) {
  const Saved s = save(b);
  const uint16_t r = b.step_next(0, k_browse, b.text, b.fetched);
  *b.number = r;
  // With no present address the screen shows a blank form and number 0.
  show_fetched(b);
  if (r == 0) current_record = s.record;
  *b.mode = k_browse;
}

void browse_last(Browser& b) {
  const Saved s = save(b);
  const uint16_t r = b.step_previous(b.limit(), k_browse, b.text, b.fetched);
  *b.number = r;
  show_fetched(b);
  if (r == 0) current_record = s.record;
  *b.mode = k_browse;
}

void browse_next(Browser& b) {
  const Saved s = save(b);
  const bool finding = *b.mode != k_browse;
  if (finding) show_searching(b.text);
  const uint16_t r = b.step_next(*b.number, *b.mode, b.text, b.fetched);
  if (finding) show_status("");
  if (r != 0) {
    *b.number = r;
    show_fetched(b);
    return;
  }
  restore(b, s);
  if (finding) {
    show_info("No more addresses match find criteria");
    *b.mode = k_browse;
  }
}

void browse_previous(Browser& b) {
  const Saved s = save(b);
  const uint16_t r = b.step_previous(*b.number, k_browse, b.text, b.fetched);
  if (r != 0) {
    *b.number = r;
    show_fetched(b);
  } else {
    restore(b, s);
  }
  *b.mode = k_browse;
}

void browse_goto(Browser& b, const char* label) {
  const Saved s = save(b);
  const uint8_t keep = normal_attr;
  // The digits are typed inside the status box, in its colour.
  normal_attr = message_attr;
  show_status(format_text("%s number:       ", label));
  const uint16_t limit = b.limit();
  const int m = limit > 1 ? enter_number(11, 47, 1, limit - 1u) : 0;
  show_status("");
  if (m != 0) {
    const uint16_t r = b.step_next(static_cast<uint16_t>(m - 1), k_browse, b.text, b.fetched);
    if (r != 0) {
      *b.number = r;
      show_fetched(b);
    } else {
      show_error("Address # not found");
      restore(b, s);
    }
  }
  *b.mode = k_browse;
  normal_attr = keep;
}

void browse_find(Browser& b) {
  FieldTable& t = field_table;
  int field = t.current_field;
  if (field == 11) {
    field = 10;
    t.current_field = 10;
    t.cursor_offset = t.field[10].offset;
  }
  if (field < 1 || field > k_address_fields) return;
  const int length = find_length(field);
  std::memset(b.text, 0, k_search_text_size);
  std::memcpy(b.text, b.edit_form->data() + k_address_field[field].offset, static_cast<size_t>(length));

  show_searching(b.text);
  const Saved s = save(b);
  const uint16_t r = b.find_first_match(field, b.text, b.fetched);
  show_status("");
  if (r != 0) {
    *b.mode = field;
    *b.number = r;
    show_fetched(b);
    return;
  }
  restore(b, s);
  show_error("No addresses match find criteria");
  *b.mode = k_browse;
}

bool browse_step_key(Browser& b, KeyCode k, const char* label) {
  switch (k) {
    case key::f1:
    case key::ctrl('A'): browse_first(b); return true;
    case key::f2:
    case key::ctrl('Z'): browse_last(b); return true;
    case key::f3:
    case key::down: browse_next(b); return true;
    case key::f4:
    case key::up: browse_previous(b); return true;
    case key::f7: browse_goto(b, label); return true;
    case key::f8:
    case key::ctrl('F'): browse_find(b); return true;
    default: return false;
  }
}
