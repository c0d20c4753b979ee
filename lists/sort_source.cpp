#include "lists/sort_source.h"

#include <cstring>
#include <memory>
#include <new>

#include "db/address_codec.h"
#include "db/db_state.h"
#include "db/record_io.h"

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

void copy_field(const AddressRecord& r, int field, AddressForm& form) {
  char* to = form.data() + k_address_field[field].offset;
  switch (field) {
    case 1: std::memcpy(to, r.title.data(), r.title.size()); break;
    case 2: std::memcpy(to, r.first_name.data(), r.first_name.size()); break;
    case 4: std::memcpy(to, r.last_name.data(), r.last_name.size()); break;
    case 5: std::memcpy(to, r.street1.data(), r.street1.size()); break;
    case 8: std::memcpy(to, r.city.data(), r.city.size()); break;
    case 9: std::memcpy(to, r.state.data(), r.state.size()); break;
    case 10:
      std::memcpy(to, r.zip.data(), r.zip.size());
      std::memcpy(form.data() + k_address_field[11].offset, r.zip_ext.data(), r.zip_ext.size());
      break;
    case 12: std::memcpy(to, r.phone_area.data(), r.phone_area.size()); break;
    case 15:
    case 16:
    case 17:
    case 18: *to = r.list_indicators[static_cast<size_t>(field - 15)]; break;
    default:
      for (int i = 0; i < k_long_fields; ++i) {
        if (k_long_field_number[i] != field) continue;
        std::memset(to, ' ', k_long_field_size);
        if (r.long_field[i] != 0 && read_long_field(r.long_field[i])) {
          std::memcpy(to, long_field_buffer.text.data(), k_long_field_size);
        }
      }
      break;
  }
}

void blank_fields(AddressForm& form) {
  for (int i = 0; i < source.field_count; ++i) {
    const int f = source.fields[i];
    const int width = f == 10 ? k_address_field[10].width + k_address_field[11].width : k_address_field[f].width;
    std::memset(form.data() + k_address_field[f].offset, ' ', static_cast<size_t>(width));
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
  const AddressRecord r =
      decode_address_record(source.buffer.get() + static_cast<size_t>(n - source.first) * k_address_record_size);
  if (r.status == k_status_deleted) {
    blank_fields(form);
    return;
  }
  for (int i = 0; i < source.field_count; ++i) copy_field(r, source.fields[i], form);
}

void end_sort_source() { source = SourceState{}; }
