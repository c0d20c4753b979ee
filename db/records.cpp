#include "db/records.h"

#include <cstring>

#include "db/address_fields.h"
#include "platform/little_endian.h"

namespace {

// Where the fields of the control record lie.
constexpr size_t k_max_addresses_at = 0;
constexpr size_t k_key_table_size_at = 2;
constexpr size_t k_unique_lastnames_at = 4;
constexpr size_t k_next_long_field_at = 10;
constexpr size_t k_next_address_number_at = 14;
constexpr size_t k_format_mark_at = 19;
constexpr size_t k_change_counter_at = 25;
// And of a last-name key.
constexpr size_t k_key_head_at = 20;

template <size_t N>
void get_text(const uint8_t* p, std::array<char, N>& text) {
  std::memcpy(text.data(), p, N);
}

template <size_t N>
void put_text(uint8_t* p, const std::array<char, N>& text) {
  std::memcpy(p, text.data(), N);
}

}  // namespace

ControlRecord decode_control_record(const ControlBlock& b) {
  ControlRecord r;
  r.max_addresses = get16(&b[k_max_addresses_at]);
  r.key_table_size = get16(&b[k_key_table_size_at]);
  r.unique_lastnames = get16(&b[k_unique_lastnames_at]);
  r.next_long_field = get32(&b[k_next_long_field_at]);
  r.next_address_number = get16(&b[k_next_address_number_at]);
  r.format_mark = b[k_format_mark_at];
  r.change_counter = get32(&b[k_change_counter_at]);
  r.raw = b;
  return r;
}

ControlBlock encode_control_record(const ControlRecord& r) {
  ControlBlock b = r.raw;
  put16(&b[k_max_addresses_at], r.max_addresses);
  put16(&b[k_key_table_size_at], r.key_table_size);
  put16(&b[k_unique_lastnames_at], r.unique_lastnames);
  put32(&b[k_next_long_field_at], r.next_long_field);
  put16(&b[k_next_address_number_at], r.next_address_number);
  b[k_format_mark_at] = r.format_mark;
  put32(&b[k_change_counter_at], r.change_counter);
  return b;
}

ControlRecord new_control_record(uint16_t max_addresses) {
  ControlRecord r;
  r.max_addresses = max_addresses;
  r.key_table_size = max_addresses;
  r.next_long_field = 1;
  r.next_address_number = 1;
  r.format_mark = k_format_mark;
  r.raw = encode_control_record(r);
  return r;
}

AddressRecord decode_address_record(const uint8_t* b) {
  AddressRecord r;
  for_each_short_field(r, [b](int field, auto& text) { get_text(b + k_address_field[field].record_offset, text); });
  r.sound_code = record_sound_code(b);
  r.status = record_status(b);
  r.key_slot = get16(b + k_record_key_slot);
  r.next_same_name = get16(b + k_record_next_same_name);
  for (int i = 0; i < k_long_fields; ++i) r.long_field[i] = get32(b + k_record_long_fields + 4 * i);
  return r;
}

AddressBlock encode_address_record(const AddressRecord& r) {
  AddressBlock block;
  uint8_t* b = block.data();
  for_each_short_field(r, [b](int field, const auto& text) { put_text(b + k_address_field[field].record_offset, text); });
  put16(b + k_record_sound_code, static_cast<uint16_t>(r.sound_code));
  b[k_record_status] = r.status;
  put16(b + k_record_key_slot, r.key_slot);
  put16(b + k_record_next_same_name, r.next_same_name);
  for (int i = 0; i < k_long_fields; ++i) put32(b + k_record_long_fields + 4 * i, r.long_field[i]);
  return block;
}

uint8_t record_status(const uint8_t* b) { return b[k_record_status]; }

int16_t record_sound_code(const uint8_t* b) { return static_cast<int16_t>(get16(b + k_record_sound_code)); }

AddressRecord blank_address_record() {
  AddressBlock blanks;
  blanks.fill(' ');
  return decode_address_record(blanks.data());
}

LastnameKey decode_lastname_key(const LastnameKeyBlock& b) {
  LastnameKey k;
  get_text(b.data(), k.name);
  k.head = get16(&b[k_key_head_at]);
  return k;
}

LastnameKeyBlock encode_lastname_key(const LastnameKey& k) {
  LastnameKeyBlock b;
  put_text(b.data(), k.name);
  put16(&b[k_key_head_at], k.head);
  return b;
}

LastnameKey empty_lastname_key() {
  LastnameKey k;
  k.name.fill(' ');
  k.name[0] = k_key_empty;
  k.head = 0;
  return k;
}

LongFieldRecord decode_long_field(const LongFieldBlock& b) {
  LongFieldRecord r;
  get_text(b.data(), r.text);
  return r;
}

LongFieldBlock encode_long_field(const LongFieldRecord& r) {
  LongFieldBlock b;
  put_text(b.data(), r.text);
  return b;
}
