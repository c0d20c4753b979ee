#include "lists/sort_source.h"

#include <cstring>
#include <memory>
#include <new>

#include "db/address_fields.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "platform/little_endian.h"

namespace {

constexpr uint16_t k_read_block = 100;

struct SourceState {
  std::unique_ptr<uint8_t[]> buffer;
  uint16_t first = 0;  // the addresses held: first .. first + held - 1
  uint16_t held = 0;
  uint16_t last_asked = 0;
  uint16_t readable_end = 0;  // one past the last address the file holds
  int fields[k_sort_keys] = {};
  int field_count = 0;
};

SourceState source;

// The addresses the file really holds: next_address_number may claim more,
// and a read past the end would only be reported.
uint16_t readable_end() {
  const uint16_t limit = control_record.next_address_number;
  const long size = dos_file_size(address_handle);
  if (size < 0) return limit;
  const long held = (size - static_cast<long>(k_control_record_size)) / static_cast<long>(k_address_record_size);
  if (held + 1 < static_cast<long>(limit)) return static_cast<uint16_t>(held < 0 ? 1 : held + 1);
  return limit;
}

// Makes address n one of the held ones; false when it cannot be read.
bool hold(uint16_t n) {
  if (n >= source.first && n - source.first < source.held) return true;
  // Walking upwards reads ahead; a jump reads one record.
  const bool ascending = source.last_asked != 0 && n > source.last_asked && n - source.last_asked <= k_read_block;
  const uint16_t room = static_cast<uint16_t>(source.readable_end - n);
  const uint16_t count = ascending ? (room < k_read_block ? room : k_read_block) : 1;
  source.first = n;
  source.held = read_addresses(source.buffer.get(), n, count) ? count : 0;
  return source.held != 0;
}

// The key's characters as the form holds them: the Zip code's nine include
// its extension, which lies after it in the record as in the form.
void copy_field(const uint8_t* stored, int field, AddressForm& form) {
  const AddressField& f = k_address_field[field];
  char* to = form.data() + f.offset;
  const auto width = static_cast<size_t>(f.sort_width);
  if (f.record_offset >= 0) {
    std::memcpy(to, stored + f.record_offset, width);
    return;
  }
  std::memset(to, ' ', width);
  const uint32_t number = get32(stored + k_record_long_fields + 4 * static_cast<size_t>(f.long_field));
  if (number != 0 && read_long_field(number)) std::memcpy(to, long_field_buffer.text.data(), width);
}

void blank_fields(AddressForm& form) {
  for (int i = 0; i < source.field_count; ++i) {
    const AddressField& f = k_address_field[source.fields[i]];
    std::memset(form.data() + f.offset, ' ', static_cast<size_t>(f.sort_width));
  }
}

}  // namespace

bool begin_sort_source(const SortKeys keys) {
  source = SourceState{};
  source.buffer.reset(new (std::nothrow) uint8_t[k_read_block * k_address_record_size]);
  if (!source.buffer) return false;
  source.field_count = sort_keys_in_force(keys);
  for (int i = 0; i < source.field_count; ++i) {
    source.fields[i] = sort_key_field(keys[i].code);
  }
  source.readable_end = readable_end();
  return true;
}

void sort_source_fetch(uint16_t n, AddressForm& form) {
  if (n == 0 || n >= source.readable_end || !hold(n)) {
    blank_fields(form);
    return;
  }
  source.last_asked = n;
  const uint8_t* stored = source.buffer.get() + static_cast<size_t>(n - source.first) * k_address_record_size;
  if (record_status(stored) == k_status_deleted) {
    blank_fields(form);
    return;
  }
  for (int i = 0; i < source.field_count; ++i) copy_field(stored, source.fields[i], form);
}

void end_sort_source() { source = SourceState{}; }
