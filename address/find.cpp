#include "address/find.h"

#include <cstring>

#include "address/address_state.h"
#include "db/address_codec.h"
#include "db/address_fields.h"
#include "db/address_scan.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "db/record_io.h"
#include "platform/ascii.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

constexpr uint32_t k_interrupt_every = 10;

// Chain steps since the last key search began: a chain is at most as long
// as the addresses given out, so more steps mean a loop in a damaged file.
uint32_t chain_steps = 0;

bool case_folded() { return settings.case_sensitive == 0; }

void fold(char* text, int n) {
  if (case_folded()) upcase_copy(text, text, n);
}

// text is already folded when the compare is case-blind; the field is
// folded a byte at a time, stopping at the first difference.
bool equal_text(const char* field, const char* text, int length, bool folded) {
  if (!folded) return std::memcmp(field, text, static_cast<size_t>(length)) == 0;
  for (int i = 0; i < length; ++i)
    if (ascii_upcase(field[i]) != text[i]) return false;
  return true;
}

// Reads the address file from start, a block at a time, and returns the
// first present address that passes the test.
template <typename Test>
uint16_t block_scan(uint16_t start, bool long_fields, Test test) {
  AddressScan scan;
  if (!scan.begin(long_fields)) {
    show_error("Out of memory - cannot search database");
    return 0;
  }
  // ESC is looked for after every ten addresses, as when they were read
  // ten at a time.
  uint32_t since_check = 0;
  for (uint32_t n = start == 0 ? 1 : start; n < scan.end(); ++n) {
    if (scan.at(static_cast<uint16_t>(n)) && !scan.deleted() && test(scan)) return static_cast<uint16_t>(n);
    if (++since_check == k_interrupt_every) {
      since_check = 0;
      if (check_interrupt("search")) return 0;
    }
  }
  if (since_check != 0 && check_interrupt("search")) return 0;
  scan.report_short_file();
  return 0;
}

bool at_sign(const char* text) { return text[0] == '@'; }

// The fast search on the Last name: the newest address with the name, then
// down its chain.
uint16_t next_in_chain(uint16_t cur, bool first, const char* text) {
  if (first) {
    chain_steps = 0;
    char name[20];
    std::memcpy(name, text, sizeof name);
    const uint16_t head = lastname_chain_head(name);
    return head < control_record.next_address_number ? head : 0;
  }
  if (++chain_steps >= control_record.next_address_number) return 0;
  AddressRecord r;
  if (cur >= control_record.next_address_number || !read_address(r, cur)) return 0;
  return r.next_same_name < control_record.next_address_number ? r.next_same_name : 0;
}

// The match after cur (or the first when first is set), not yet fetched.
uint16_t search_from(uint16_t cur, bool first, int field, const char* text) {
  const auto start = static_cast<uint16_t>(first ? 1 : cur + 1u);
  if (!first && start == 0) return 0;
  if (field < 1 || field > k_address_fields) return 0;
  if (field == 4) {
    if (at_sign(text)) return sound_search(start, text, k_address_field[field].width);
    if (key_handle != k_no_handle) return next_in_chain(cur, first, text);
  }
  const int searched = field == 11 ? 10 : field;
  return scan_field(start, searched, find_length(searched), text);
}

}  // namespace

uint16_t database_limit() { return control_record.next_address_number; }

uint16_t scan_field(uint16_t start, int field, int length, const char* text) {
  if (field < 1 || field > k_address_fields || length < 1 || length > field_characters(field)) return 0;
  char folded[32];
  std::memcpy(folded, text, static_cast<size_t>(length));
  fold(folded, length);
  const bool folding = case_folded();
  return block_scan(start, k_address_field[field].long_field >= 0, [&](AddressScan& scan) {
    return equal_text(scan.field(field), folded, length, folding);
  });
}

uint16_t sound_search(uint16_t start, const char* text, int length) {
  if (!sound_search_on) {
    sound_search_code = sound_code(text + 1, length - 1);
    sound_search_on = true;
  }
  const int16_t code = sound_search_code;
  return block_scan(start, false, [code](const AddressScan& scan) { return scan.sound_code() == code; });
}

uint16_t find_first_match(int field, const char* text, AddressForm& form) {
  if (field < 1 || field > k_address_fields) return 0;
  // Only a new sound search computes its code again.
  sound_search_on = false;
  const uint16_t r = search_from(0, true, field, text);
  if (r != 0) fetch_address(r, form);
  if (r != 0 && current_record.status == k_status_deleted) return step_next(r, field, text, form);
  return r;
}

uint16_t step_next(uint16_t cur, int mode, const char* text, AddressForm& form) {
  const uint16_t limit = control_record.next_address_number;
  if (mode == k_browse) {
    for (uint32_t c = static_cast<uint32_t>(cur) + 1; c < limit; ++c) {
      fetch_address(static_cast<uint16_t>(c), form);
      if (current_record.status != k_status_deleted) return static_cast<uint16_t>(c);
    }
    sound_search_on = false;
    return 0;
  }
  // A search may deliver a deleted address (a damaged chain); go on after
  // it, at most once per address given out.
  uint16_t from = cur;
  for (uint32_t tries = 0; tries < limit; ++tries) {
    const uint16_t r = search_from(from, false, mode, text);
    if (r == 0) break;
    fetch_address(r, form);
    if (current_record.status != k_status_deleted) return r;
    from = r;
  }
  sound_search_on = false;
  return 0;
}

uint16_t step_previous(uint16_t cur, int, const char*, AddressForm& form) {
  uint16_t c = cur < control_record.next_address_number ? cur : control_record.next_address_number;
  while (c > 1) {
    --c;
    fetch_address(c, form);
    if (current_record.status != k_status_deleted) return c;
  }
  sound_search_on = false;
  return 0;
}
