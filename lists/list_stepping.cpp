// Stepping through the open list for the browse engine of the list display.
#include <cstring>

#include "address/address_state.h"
#include "db/address_codec.h"
#include "db/address_fields.h"
#include "db/db_state.h"
#include "lists/list_file.h"
#include "lists/list_screens.h"
#include "shell/field_editor.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

// The address at position (moved forward over holes) fetched into form; 0
// with a form of spaces when the list has none there.
uint16_t fetch_at(uint16_t& position, AddressForm& form) {
  const uint16_t address = position >= 1 && position <= list_count() ? list_address_at(position, +1) : 0;
  fetch_address(address, form);
  return address;
}

bool deleted_address(uint16_t address) { return address != 0 && current_record.status == k_status_deleted; }

}  // namespace

uint16_t list_step_next(uint16_t position, int mode, const char* text, AddressForm& form) {
  const uint16_t count = list_count();
  auto candidate_after = [&](uint32_t p) -> uint32_t {
    if (mode != k_browse) return p + 1 > count ? 0 : list_find_first_match(static_cast<uint16_t>(p + 1), mode, text, form);
    return p + 1 > count ? count : p + 1;
  };
  uint32_t c = candidate_after(position);
  // A deleted address is passed over, at most once per position.
  for (;;) {
    if (c < 1 || c > count) {
      form = blank_form();
      return 0;
    }
    auto p = static_cast<uint16_t>(c);
    const uint16_t address = fetch_at(p, form);
    if (address == 0) return 0;
    if (!deleted_address(address)) return p;
    c = mode != k_browse ? candidate_after(p) : p + 1u;
  }
}

uint16_t list_step_previous(uint16_t position, int, const char*, AddressForm& form) {
  uint16_t p = position > list_count() + 1u ? static_cast<uint16_t>(list_count()) : static_cast<uint16_t>(position - (position > 0));
  while (p > 0) {
    const uint16_t address = list_address_at(p, -1);
    if (address == 0) break;
    fetch_address(address, form);
    if (!deleted_address(address)) return p;
    --p;
  }
  form = blank_form();
  return 0;
}

uint16_t list_find_first_match(uint16_t start, int field, const char* text, AddressForm& form) {
  if (field < 1 || field > k_address_fields) return 0;
  if (field == 4 && text[0] == '@') {
    show_error("Sound Search not available from a list");
    return 0;
  }
  const int width = find_length(field);
  const bool fold = settings.case_sensitive == 0;
  char wanted[32];
  std::memcpy(wanted, text, static_cast<size_t>(width));
  if (fold) upcase_copy(wanted, wanted, width);
  const uint16_t count = list_count();
  for (uint32_t p = start == 0 ? 1 : start; p <= count; ++p) {
    auto at = static_cast<uint16_t>(p);
    const uint16_t address = list_address_at(at, +1);
    if (address == 0) break;
    p = at;
    fetch_address(address, form);
    // A deleted address reads as spaces; it matches nothing.
    if (!deleted_address(address)) {
      char got[32];
      std::memcpy(got, form.data() + k_address_field[field].offset, static_cast<size_t>(width));
      if (fold) upcase_copy(got, got, width);
      if (std::memcmp(got, wanted, static_cast<size_t>(width)) == 0) return at;
    }
    if (check_interrupt("search")) return 0;
  }
  return 0;
}
