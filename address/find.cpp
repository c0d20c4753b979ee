#include "address/find.h"

#include <cstring>
#include <memory>
#include <new>

#include "address/address_state.h"
#include "db/address_codec.h"
#include "db/address_fields.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "db/record_io.h"
#include "platform/ascii.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_block = 10;

// Chain steps since the last key search began: a chain is at most as long
// as the addresses given out, so more steps mean a loop in a damaged file.
uint32_t chain_steps = 0;

bool case_folded() { return settings.case_sensitive == 0; }

void fold(char* text, int n) {
  if (case_folded()) upcase_copy(text, text, n);
}

// One past the last address the scans may read: the file may hold fewer
// records than next_address_number claims, and each record beyond its end
// would only repeat the read error.
uint16_t scan_end() {
  const uint16_t limit = control_record.next_address_number;
  const long size = dos_file_size(address_handle);
  if (size < 0) return limit;
  const long held = (size - static_cast<long>(k_control_record_size)) / static_cast<long>(k_address_record_size);
  if (held + 1 < static_cast<long>(limit)) return static_cast<uint16_t>(held < 0 ? 1 : held + 1);
  return limit;
}

// Once for a scan that reached the end of a short file.
void report_short_file(uint16_t end) {
  if (end < control_record.next_address_number) show_error(format_text("Cannot read address #%u", static_cast<unsigned>(end)));
}

using RecordTest = bool (*)(const uint8_t* record, const void* what);

struct FieldTest {
  int offset;
  int length;
  const char* text;  // already folded
};

// text is already folded when the compare is case-blind; the field is
// folded a byte at a time, stopping at the first difference.
bool equal_text(const char* field, const char* text, int length, bool folded) {
  if (!folded) return std::memcmp(field, text, static_cast<size_t>(length)) == 0;
  for (int i = 0; i < length; ++i)
    if (ascii_upcase(field[i]) != text[i]) return false;
  return true;
}

bool field_equals(const uint8_t* record, const void* what) {
  const FieldTest& t = *static_cast<const FieldTest*>(what);
  return equal_text(reinterpret_cast<const char*>(record) + t.offset, t.text, t.length, case_folded());
}

bool sound_equals(const uint8_t* record, const void* what) {
  return record_sound_code(record) == *static_cast<const int16_t*>(what);
}

// Reads the address file from start in blocks of ten records, and returns
// the first present address that passes the test.
uint16_t block_scan(uint16_t start, RecordTest test, const void* what) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[k_block * k_address_record_size]);
  if (!buffer) {
    show_error("Out of memory - cannot search database");
    return 0;
  }
  const uint16_t end = scan_end();
  uint32_t n = start == 0 ? 1 : start;
  while (n < end) {
    const auto count = static_cast<uint16_t>(end - n < k_block ? end - n : k_block);
    if (read_addresses(buffer.get(), static_cast<uint16_t>(n), count)) {
      for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* record = buffer.get() + static_cast<size_t>(i) * k_address_record_size;
        if (record_status(record) != k_status_deleted && test(record, what)) return static_cast<uint16_t>(n + i);
      }
    }
    n += count;
    if (check_interrupt("search")) return 0;
  }
  report_short_file(end);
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
  const AddressField& f = k_address_field[field == 11 ? 10 : field];
  if (field == 4) {
    if (at_sign(text)) return sound_search(start, text, f.width);
    if (key_handle != k_no_handle) return next_in_chain(cur, first, text);
  }
  if (f.long_field >= 0) return scan_long_field(start, f.offset, f.width, text);
  return scan_field(start, f.record_offset, find_length(field == 11 ? 10 : field), text);
}

}  // namespace

uint16_t database_limit() { return control_record.next_address_number; }

uint16_t scan_field(uint16_t start, int offset, int length, const char* text) {
  if (length < 1 || length > 30 || offset < 0 || offset + length > static_cast<int>(k_address_record_size)) return 0;
  char folded[32];
  std::memcpy(folded, text, static_cast<size_t>(length));
  fold(folded, length);
  const FieldTest test{offset, length, folded};
  return block_scan(start, field_equals, &test);
}

uint16_t scan_long_field(uint16_t start, int form_offset, int length, const char* text) {
  if (length < 1 || length > static_cast<int>(k_long_field_size) || form_offset < 0 ||
      form_offset + length > k_form_size)
    return 0;
  char folded[k_long_field_size];
  std::memcpy(folded, text, static_cast<size_t>(length));
  fold(folded, length);
  AddressForm form;
  const uint16_t end = scan_end();
  for (uint32_t n = start == 0 ? 1 : start; n < end; ++n) {
    fetch_address(static_cast<uint16_t>(n), form);
    if (current_record.status != k_status_deleted && equal_text(form.data() + form_offset, folded, length, case_folded()))
      return static_cast<uint16_t>(n);
    if (check_interrupt("search")) return 0;
  }
  report_short_file(end);
  return 0;
}

uint16_t sound_search(uint16_t start, const char* text, int length) {
  if (!sound_search_on) {
    sound_search_code = sound_code(text + 1, length - 1);
    sound_search_on = true;
  }
  const int16_t code = sound_search_code;
  return block_scan(start, sound_equals, &code);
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
