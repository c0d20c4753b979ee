// The stored records of a database and their byte layouts: the control
// record at the start of the address file, the address records, the
// last-name key slots and the long-field records. All numbers little-endian,
// text blank-padded without terminators.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t k_control_record_size = 64;
constexpr size_t k_address_record_size = 148;
constexpr size_t k_lastname_key_size = 22;
constexpr size_t k_long_field_size = 30;

constexpr uint8_t k_format_mark = 20;
constexpr uint16_t k_max_address_number = 65000;

using ControlBlock = std::array<uint8_t, k_control_record_size>;
using AddressBlock = std::array<uint8_t, k_address_record_size>;
using LastnameKeyBlock = std::array<uint8_t, k_lastname_key_size>;
using LongFieldBlock = std::array<uint8_t, k_long_field_size>;

struct ControlRecord {
  uint16_t max_addresses = 0;
  uint16_t key_table_size = 0;
  uint16_t unique_lastnames = 0;
  uint32_t next_long_field = 0;
  uint16_t next_address_number = 0;
  uint8_t format_mark = 0;
  uint32_t change_counter = 0;
  // The whole block as read; the fields above are laid over it when it is
  // written, so reserved bytes keep whatever an older program put there.
  ControlBlock raw{};
};

ControlRecord decode_control_record(const ControlBlock& b);
ControlBlock encode_control_record(const ControlRecord& r);
// The control record of a newly installed database.
ControlRecord new_control_record(uint16_t max_addresses);

// status values; only k_status_deleted means anything to readers.
constexpr uint8_t k_status_new = 0;
constexpr uint8_t k_status_changed = 1;
constexpr uint8_t k_status_deleted = 2;

constexpr int k_long_fields = 5;

struct AddressRecord {
  std::array<char, 10> title;
  std::array<char, 15> first_name;
  std::array<char, 1> middle_initial;
  std::array<char, 20> last_name;
  std::array<char, 30> street1;
  std::array<char, 20> city;
  std::array<char, 2> state;
  std::array<char, 5> zip;
  std::array<char, 4> zip_ext;
  std::array<char, 3> phone_area;
  std::array<char, 3> phone_exchange;
  std::array<char, 4> phone_number;
  std::array<char, 4> list_indicators;
  int16_t sound_code;
  uint8_t status;
  uint16_t key_slot;
  uint16_t next_same_name;
  // Street lines 2 and 3, Comment lines 1 to 3; 0 = blank.
  std::array<uint32_t, k_long_fields> long_field;
};

// Where the numbers of an AddressRecord lie; its text fields lie where
// k_address_field (db/address_fields.h) puts them.
constexpr size_t k_record_sound_code = 121;
constexpr size_t k_record_status = 123;
constexpr size_t k_record_key_slot = 124;
constexpr size_t k_record_next_same_name = 126;
constexpr size_t k_record_long_fields = 128;

// Which member holds which form field, the one list of them: each short text
// field with its field number (the four List indicators as one block from
// field 15). visit(field, member).
template <typename Record, typename Visit>
void for_each_short_field(Record& r, Visit visit) {
  visit(1, r.title);
  visit(2, r.first_name);
  visit(3, r.middle_initial);
  visit(4, r.last_name);
  visit(5, r.street1);
  visit(8, r.city);
  visit(9, r.state);
  visit(10, r.zip);
  visit(11, r.zip_ext);
  visit(12, r.phone_area);
  visit(13, r.phone_exchange);
  visit(14, r.phone_number);
  visit(15, r.list_indicators);
}

AddressRecord decode_address_record(const uint8_t* bytes);  // 148 bytes
AddressBlock encode_address_record(const AddressRecord& r);
// What a failed read leaves: the record of 148 blank bytes.
AddressRecord blank_address_record();
// Read in place from the 148 bytes of a stored record, as scans do.
uint8_t record_status(const uint8_t* bytes);
int16_t record_sound_code(const uint8_t* bytes);

// First byte of a key slot: never used, or freed when its chain emptied.
constexpr char k_key_empty = 0;
constexpr char k_key_freed = 2;

struct LastnameKey {
  std::array<char, 20> name;  // upper case; name[0] doubles as the slot state
  uint16_t head;
};

LastnameKey decode_lastname_key(const LastnameKeyBlock& b);
LastnameKeyBlock encode_lastname_key(const LastnameKey& k);
// A slot as installation writes it: state 0, blanks, head 0.
LastnameKey empty_lastname_key();
inline bool key_in_use(const LastnameKey& k) { return k.name[0] != k_key_empty && k.name[0] != k_key_freed; }

struct LongFieldRecord {
  std::array<char, k_long_field_size> text;
};

LongFieldRecord decode_long_field(const LongFieldBlock& b);
LongFieldBlock encode_long_field(const LongFieldRecord& r);
