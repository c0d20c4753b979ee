#include "db/record_io.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "db/db_state.h"
#include "db/index_stamp.h"
#include "db/record_memory.h"
#include "platform/little_endian.h"
#include "shell/messages.h"

namespace {

// The byte where record first starts. Record 0 does not exist, and a
// position past 4 GB cannot be one of ours.
bool record_position(uint32_t first, uint32_t size, uint32_t* position) {
  if (first == 0) return false;
  const uint64_t p = static_cast<uint64_t>(first - 1) * size;
  if (p > UINT32_MAX) return false;
  *position = static_cast<uint32_t>(p);
  return true;
}

bool read_at(DosHandle handle, void* buffer, uint32_t first, size_t bytes, uint32_t size) {
  uint32_t position;
  if (handle == k_no_handle || !record_position(first, size, &position)) return false;
  return dos_read_at(handle, buffer, bytes, position) == static_cast<long>(bytes);
}

bool write_at(DosHandle handle, const void* buffer, uint32_t first, size_t bytes, uint32_t size) {
  uint32_t position;
  if (handle == k_no_handle || !record_position(first, size, &position)) return false;
  note_database_write();
  return dos_write_at(handle, buffer, bytes, position) == static_cast<long>(bytes);
}

// Address n sits after the 64-byte control record.
constexpr uint32_t address_position(uint16_t n) {
  return static_cast<uint32_t>(k_control_record_size + (static_cast<size_t>(n) - 1) * k_address_record_size);
}

bool slot_in_table(uint16_t slot) { return slot >= 1 && slot <= key_table_size; }

// With the record memory on, a block is read with the blocks around it,
// those of its aligned group, in one read: the chains and the probes of an
// import touch most of them sooner or later.
constexpr uint16_t k_address_group = 32;
constexpr uint16_t k_key_group = 128;

struct Group {
  uint16_t first;
  uint16_t count;
};

// The group of n among blocks 1 to last (last >= n).
Group group_of(uint16_t n, uint16_t last, uint16_t size) {
  const uint32_t first = (static_cast<uint32_t>(n - 1) / size) * size + 1;
  const uint32_t end = std::min<uint32_t>(first + size - 1, last);
  return {static_cast<uint16_t>(first), static_cast<uint16_t>(end - first + 1)};
}

// Address n read with its group, the group remembered. False: not read
// that way (the caller reads n alone, as without the memory).
bool read_address_with_group(uint16_t n, uint8_t* block) {
  const uint16_t given_out = control_record.next_address_number > 0 ? control_record.next_address_number - 1 : 0;
  const Group g = group_of(n, std::max(n, given_out), k_address_group);
  std::array<uint8_t, k_address_group * k_address_record_size> bytes;
  const size_t size = static_cast<size_t>(g.count) * k_address_record_size;
  if (dos_read_at(address_handle, bytes.data(), size, address_position(g.first)) != static_cast<long>(size))
    return false;
  remember_addresses(bytes.data(), g.first, g.count);
  std::memcpy(block, bytes.data() + static_cast<size_t>(n - g.first) * k_address_record_size, k_address_record_size);
  return true;
}

bool read_key_remembered(uint16_t slot, uint8_t* block) {
  if (remembered_key(slot, block)) return true;
  const Group g = group_of(slot, key_table_size, k_key_group);
  std::array<uint8_t, k_key_group * k_lastname_key_size> bytes;
  if (!read_records(key_handle, bytes.data(), g.first, g.count, k_lastname_key_size)) return false;
  remember_keys(bytes.data(), g.first, g.count);
  std::memcpy(block, bytes.data() + static_cast<size_t>(slot - g.first) * k_lastname_key_size, k_lastname_key_size);
  return true;
}

}  // namespace

bool read_records(DosHandle handle, void* buffer, uint16_t first, uint16_t count, uint32_t size) {
  return read_at(handle, buffer, first, static_cast<size_t>(count) * size, size);
}

bool write_records(DosHandle handle, const void* buffer, uint16_t first, uint16_t count, uint32_t size) {
  return write_at(handle, buffer, first, static_cast<size_t>(count) * size, size);
}

bool read_control_record() {
  // A short read leaves the bytes it got over the previous contents.
  ControlBlock block = control_record.raw;
  long got = -1;
  if (address_handle != k_no_handle) got = dos_read_at(address_handle, block.data(), block.size(), 0);
  control_record = decode_control_record(block);
  if (got != static_cast<long>(block.size())) {
    show_error("Cannot read control record");
    return false;
  }
  return true;
}

bool write_control_record() {
  const ControlBlock block = encode_control_record(control_record);
  if (address_handle == k_no_handle) return false;
  note_database_write();
  return dos_write_at(address_handle, block.data(), block.size(), 0) == static_cast<long>(block.size());
}

bool read_addresses(uint8_t* buffer, uint16_t first, uint16_t count) {
  const size_t bytes = static_cast<size_t>(count) * k_address_record_size;
  const bool ok = first != 0 && address_handle != k_no_handle &&
                  dos_read_at(address_handle, buffer, bytes, address_position(first)) == static_cast<long>(bytes);
  if (!ok) {
    // Blanks, so a caller that ignores the result never sees another address.
    std::memset(buffer, ' ', bytes);
    show_error(format_text("Cannot read address #%u", static_cast<unsigned>(first)));
  }
  return ok;
}

bool read_address(AddressRecord& record, uint16_t n) {
  AddressBlock block;
  bool ok = n != 0 && address_handle != k_no_handle && record_memory_on() && read_address_with_group(n, block.data());
  if (!ok) {
    ok = read_addresses(block.data(), n, 1);
    if (ok) remember_addresses(block.data(), n, 1);
  }
  record = decode_address_record(block.data());
  return ok;
}

bool write_address(const AddressRecord& record, uint16_t n) {
  const AddressBlock block = encode_address_record(record);
  if (n == 0 || address_handle == k_no_handle) return false;
  note_database_write();
  const bool ok =
      dos_write_at(address_handle, block.data(), block.size(), address_position(n)) == static_cast<long>(block.size());
  if (ok) remember_address(record, n);
  else forget_addresses(n, 1);
  return ok;
}

bool write_addresses(const uint8_t* buffer, uint16_t first, uint16_t count) {
  const size_t bytes = static_cast<size_t>(count) * k_address_record_size;
  if (first == 0 || address_handle == k_no_handle) return false;
  note_database_write();
  const bool ok = dos_write_at(address_handle, buffer, bytes, address_position(first)) == static_cast<long>(bytes);
  if (ok) remember_addresses(buffer, first, count);
  else forget_addresses(first, count);
  return ok;
}

bool write_long_fields(const LongFieldBlock* blocks, uint32_t first, size_t count) {
  // The blocks are arrays of bytes, laid side by side without padding.
  static_assert(sizeof(LongFieldBlock) == k_long_field_size);
  return write_at(long_field_handle, blocks, first, count * k_long_field_size, k_long_field_size);
}

bool write_address_links(uint16_t n, uint16_t key_slot, uint16_t next_same_name) {
  uint8_t links[4];
  put16(links, key_slot);
  put16(links + 2, next_same_name);
  if (n == 0 || address_handle == k_no_handle) return false;
  note_database_write();
  // The two links lie side by side in the record.
  static_assert(k_record_next_same_name == k_record_key_slot + 2);
  const bool ok = dos_write_at(address_handle, links, sizeof links, address_position(n) + k_record_key_slot) ==
                  static_cast<long>(sizeof links);
  if (ok) remember_address_link(n, next_same_name);
  else forget_addresses(n, 1);
  return ok;
}

bool read_lastname_key(uint16_t slot) {
  LastnameKeyBlock block;
  // A slot number from a damaged record may lie outside the table: refused
  // like a short read rather than read from wherever it points.
  bool ok = slot_in_table(slot) && key_handle != k_no_handle && record_memory_on() &&
            read_key_remembered(slot, block.data());
  if (!ok) {
    ok = slot_in_table(slot) && read_records(key_handle, block.data(), slot, 1, k_lastname_key_size);
    if (ok) remember_keys(block.data(), slot, 1);
  }
  if (!ok) {
    block.fill(' ');
    show_error("Cannot read lastname key");
  }
  key_buffer = decode_lastname_key(block);
  return ok;
}

bool write_lastname_key(uint16_t slot) {
  if (!slot_in_table(slot)) return false;
  const LastnameKeyBlock block = encode_lastname_key(key_buffer);
  const bool ok = write_records(key_handle, block.data(), slot, 1, k_lastname_key_size);
  if (ok) remember_keys(block.data(), slot, 1);
  else forget_keys(slot, 1);
  return ok;
}

bool read_long_field(uint32_t number) {
  LongFieldBlock block;
  const bool ok = read_at(long_field_handle, block.data(), number, block.size(), k_long_field_size);
  if (!ok) block.fill(' ');
  long_field_buffer = decode_long_field(block);
  return ok;
}

bool write_long_field(uint32_t number) {
  const LongFieldBlock block = encode_long_field(long_field_buffer);
  return write_at(long_field_handle, block.data(), number, block.size(), k_long_field_size);
}

bool file_exists(const std::string& path) { return dos_file_exists(path); }
