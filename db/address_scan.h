// The one reader of the address file for everything that walks many
// addresses (Find, automatic lists, sort keys, printing, the zip report,
// export, the index check): it owns the block buffer, knows how many
// records the file really holds, decodes through records.h and reports a
// short read once per scan.
//
// Addresses asked for in increasing order are read a block (64 KB or more)
// at a time. Addresses asked for out of order are read one at a time until
// the jumps show the walk is in no order at all; then the whole file is
// read into memory once (at most 65,000 records, under 10 MB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "db/address_fields.h"
#include "db/long_field_window.h"
#include "db/records.h"
#include "platform/little_endian.h"
#include "shell/address_form.h"

// Records read per block: 448 x 148 bytes, just over 64 KB.
constexpr uint16_t k_scan_block_records = 448;

class AddressScan {
 public:
  AddressScan() = default;
  AddressScan(const AddressScan&) = delete;
  AddressScan& operator=(const AddressScan&) = delete;

  // Takes the block buffer (and, with long_fields, a window on the
  // long-field file) and measures the address file. False when the memory
  // cannot be had; nothing is shown.
  // block_records: how many records a read takes at most (a whole-file
  // check reads larger blocks than a Find that may stop at the first one).
  [[nodiscard]] bool begin(bool long_fields = false, uint16_t block_records = k_scan_block_records);

  // One past the last address the file holds whole: next_address_number,
  // or less for a file cut short.
  uint16_t end() const { return end_; }
  // The addresses given out: one past the highest.
  uint16_t limit() const { return limit_; }

  // Makes address n the current one. False for 0 or a number not given
  // out (silently), and for one given out that cannot be read: that is
  // reported once per scan ("Cannot read address #%u").
  bool at(uint16_t n) {
    if (held_ != 0 && n >= first_ && n - first_ < held_) {
      current_ = last_asked_ = n;
      record_ = buffer_.get() + static_cast<size_t>(n - first_) * k_address_record_size;
      return true;
    }
    return read_at(n);
  }
  // Reports a file that ends before the addresses given out, once, as a
  // scan that reached end() does.
  void report_short_file();

  // The current address (after at() returned true).
  uint16_t number() const { return current_; }
  bool deleted() const { return record_[k_record_status] == k_status_deleted; }
  // A short field's characters as stored; for a long field its text, or
  // blanks when it is 0 or cannot be read (needs begin(true)).
  const char* field(int field_number) {
    const int offset = k_address_field[field_number].record_offset;
    return offset >= 0 ? reinterpret_cast<const char*>(record_) + offset : long_field_or_blanks(field_number);
  }
  // Long field i (0-4, AddressRecord order): its text, nullptr for blank.
  const char* long_field(int i);
  int16_t sound_code() const { return static_cast<int16_t>(get16(record_ + k_record_sound_code)); }
  uint16_t key_slot() const { return get16(record_ + k_record_key_slot); }
  uint16_t next_same_name() const { return get16(record_ + k_record_next_same_name); }
  // The stored bytes, for the selection test that reads them in place.
  const uint8_t* stored() const { return record_; }
  AddressRecord record() const;
  // current_record and form as fetch_address gives them: a deleted address
  // gives a blank form. Long fields come through the window with
  // begin(true), else one read each.
  void fetch(AddressForm& form);

 private:
  bool read_at(uint16_t n);
  const char* long_field_or_blanks(int field_number);
  bool read_block(uint16_t n, uint16_t count);
  bool load_whole_file();
  void report(uint16_t n);

  std::unique_ptr<uint8_t[]> buffer_;
  size_t buffer_records_ = 0;
  uint16_t block_records_ = k_scan_block_records;
  uint16_t run_block_ = 0;  // the next block of a walk upwards
  uint16_t first_ = 0;  // the records held: first_ .. first_ + held_ - 1
  uint16_t held_ = 0;
  uint16_t end_ = 0;
  uint16_t limit_ = 0;
  uint16_t current_ = 0;
  uint16_t last_asked_ = 0;
  uint32_t jumps_ = 0;
  bool whole_ = false;
  bool reported_ = false;
  bool long_fields_ = false;
  const uint8_t* record_ = nullptr;
  LongFieldWindow window_;
};

// The characters AddressScan::field gives of a field: up to the end of the
// record's text for a short field (the Zip code runs on into its extension),
// 30 for a long field.
int field_characters(int field_number);

// A short field's characters in the stored bytes of an address, nullptr
// for a long field or no field.
const char* stored_field(const uint8_t* record, int field_number);

// A stored address of blanks, what a read that failed leaves, for a test
// that reads stored bytes in place.
const uint8_t* blank_stored_address();

// The addresses the address file holds whole, counting from 1, at most
// those given out (next_address_number - 1).
uint16_t addresses_in_file();
