#include "db/records.h"

#include <cstring>

namespace {

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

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
  r.max_addresses = get16(&b[0]);
  r.key_table_size = get16(&b[2]);
  r.unique_lastnames = get16(&b[4]);
  r.next_long_field = get32(&b[10]);
  r.next_address_number = get16(&b[14]);
  r.format_mark = b[19];
  r.change_counter = get32(&b[25]);
  r.raw = b;
  return r;
}

ControlBlock encode_control_record(const ControlRecord& r) {
  ControlBlock b = r.raw;
  put16(&b[0], r.max_addresses);
  put16(&b[2], r.key_table_size);
  put16(&b[4], r.unique_lastnames);
  put32(&b[10], r.next_long_field);
  put16(&b[14], r.next_address_number);
  b[19] = r.format_mark;
  put32(&b[25], r.change_counter);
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
  get_text(b + 0, r.title);
  get_text(b + 10, r.first_name);
  get_text(b + 25, r.middle_initial);
  get_text(b + 26, r.last_name);
  get_text(b + 46, r.street1);
  get_text(b + 76, r.city);
  get_text(b + 96, r.state);
  get_text(b + 98, r.zip);
  get_text(b + 103, r.zip_ext);
  get_text(b + 107, r.phone_area);
  get_text(b + 110, r.phone_exchange);
  get_text(b + 113, r.phone_number);
  get_text(b + 117, r.list_indicators);
  r.sound_code = static_cast<int16_t>(get16(b + 121));
  r.status = b[123];
  r.key_slot = get16(b + 124);
  r.next_same_name = get16(b + 126);
  for (int i = 0; i < k_long_fields; ++i) r.long_field[i] = get32(b + 128 + 4 * i);
  return r;
}

AddressBlock encode_address_record(const AddressRecord& r) {
  AddressBlock block;
  uint8_t* b = block.data();
  put_text(b + 0, r.title);
  put_text(b + 10, r.first_name);
  put_text(b + 25, r.middle_initial);
  put_text(b + 26, r.last_name);
  put_text(b + 46, r.street1);
  put_text(b + 76, r.city);
  put_text(b + 96, r.state);
  put_text(b + 98, r.zip);
  put_text(b + 103, r.zip_ext);
  put_text(b + 107, r.phone_area);
  put_text(b + 110, r.phone_exchange);
  put_text(b + 113, r.phone_number);
  put_text(b + 117, r.list_indicators);
  put16(b + 121, static_cast<uint16_t>(r.sound_code));
  b[123] = r.status;
  put16(b + 124, r.key_slot);
  put16(b + 126, r.next_same_name);
  for (int i = 0; i < k_long_fields; ++i) put32(b + 128 + 4 * i, r.long_field[i]);
  return block;
}

AddressRecord blank_address_record() {
  AddressBlock blanks;
  blanks.fill(' ');
  return decode_address_record(blanks.data());
}

LastnameKey decode_lastname_key(const LastnameKeyBlock& b) {
  LastnameKey k;
  get_text(b.data(), k.name);
  k.head = get16(&b[20]);
  return k;
}

LastnameKeyBlock encode_lastname_key(const LastnameKey& k) {
  LastnameKeyBlock b;
  put_text(b.data(), k.name);
  put16(&b[20], k.head);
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
