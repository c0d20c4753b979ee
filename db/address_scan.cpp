#include "db/address_scan.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "db/address_codec.h"
#include "db/address_fields.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "platform/little_endian.h"
#include "shell/messages.h"

namespace {

// Jumps tolerated before a walk in no order reads the whole file: a list
// sorted by another key jumps at nearly every address.
constexpr uint32_t k_jumps_before_whole = 64;

// The first block of a walk.
constexpr uint16_t k_first_block_records = 16;

constexpr char k_blank_field[k_long_field_size + 1] = "                              ";

}  // namespace

int field_characters(int field_number) {
  if (field_number < 1 || field_number > k_address_fields) return 0;
  const AddressField& f = k_address_field[field_number];
  if (f.record_offset < 0) return static_cast<int>(k_long_field_size);
  return static_cast<int>(k_record_sound_code) - f.record_offset;
}

const char* stored_field(const uint8_t* record, int field_number) {
  if (field_number < 1 || field_number > k_address_fields || k_address_field[field_number].record_offset < 0)
    return nullptr;
  return reinterpret_cast<const char*>(record) + k_address_field[field_number].record_offset;
}

const uint8_t* blank_stored_address() {
  static const AddressBlock blanks = [] {
    AddressBlock b;
    b.fill(' ');
    return b;
  }();
  return blanks.data();
}

uint16_t addresses_in_file() {
  if (address_handle == k_no_handle || control_record.next_address_number == 0) return 0;
  const uint16_t given = static_cast<uint16_t>(control_record.next_address_number - 1);
  const long size = dos_file_size(address_handle);
  if (size < static_cast<long>(k_control_record_size)) return 0;
  const long held = (size - static_cast<long>(k_control_record_size)) / static_cast<long>(k_address_record_size);
  return held < given ? static_cast<uint16_t>(held) : given;
}

bool AddressScan::begin(bool long_fields, uint16_t block_records) {
  block_records_ = block_records < k_scan_block_records ? k_scan_block_records : block_records;
  buffer_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(block_records_) * k_address_record_size]);
  if (!buffer_) return false;
  buffer_records_ = block_records_;
  long_fields_ = long_fields;
  if (long_fields && !take_long_field_window(window_)) return false;
  limit_ = control_record.next_address_number;
  end_ = static_cast<uint16_t>(addresses_in_file() + 1u);
  if (limit_ == 0) end_ = 0;
  first_ = held_ = current_ = last_asked_ = 0;
  jumps_ = 0;
  run_block_ = k_first_block_records;
  whole_ = reported_ = false;
  record_ = nullptr;
  return true;
}

void AddressScan::report(uint16_t n) {
  if (reported_) return;
  reported_ = true;
  show_error(format_text("Cannot read address #%u", static_cast<unsigned>(n)));
}

void AddressScan::report_short_file() {
  if (end_ < limit_) report(end_);
}

bool AddressScan::read_block(uint16_t n, uint16_t count) {
  const size_t bytes = static_cast<size_t>(count) * k_address_record_size;
  const uint32_t position = static_cast<uint32_t>(k_control_record_size + (n - 1u) * k_address_record_size);
  held_ = 0;
  if (address_handle == k_no_handle || dos_read_at(address_handle, buffer_.get(), bytes, position) != static_cast<long>(bytes))
    return false;
  first_ = n;
  held_ = count;
  return true;
}

bool AddressScan::load_whole_file() {
  const uint16_t records = static_cast<uint16_t>(end_ - 1u);
  std::unique_ptr<uint8_t[]> all(new (std::nothrow) uint8_t[static_cast<size_t>(records) * k_address_record_size]);
  if (!all) return false;
  const size_t bytes = static_cast<size_t>(records) * k_address_record_size;
  if (dos_read_at(address_handle, all.get(), bytes, static_cast<uint32_t>(k_control_record_size)) !=
      static_cast<long>(bytes))
    return false;
  buffer_ = std::move(all);
  buffer_records_ = records;
  first_ = 1;
  held_ = records;
  whole_ = true;
  return true;
}

bool AddressScan::read_at(uint16_t n) {
  record_ = nullptr;
  current_ = n;
  if (n == 0 || n >= limit_ || !buffer_) return false;
  if (n >= end_) {
    report(n);
    return false;
  }
  if (held_ == 0 || n < first_ || n - first_ >= held_) {
    // Close after the last one asked for: the walk goes on upwards.
    const bool onwards = last_asked_ != 0 && n > last_asked_ && n - last_asked_ <= block_records_;
    if (!onwards && last_asked_ != 0 && !whole_ && ++jumps_ > k_jumps_before_whole) load_whole_file();
    if (held_ == 0 || n < first_ || n - first_ >= held_) {
      const uint16_t room = static_cast<uint16_t>(end_ - n);
      // A walk starts with a small block and doubles it while it goes on:
      // a Find that stops at the next address reads little.
      const uint16_t count = onwards || last_asked_ == 0 ? std::min<uint16_t>(room, run_block_) : 1;
      if (onwards || last_asked_ == 0) run_block_ = static_cast<uint16_t>(std::min<uint32_t>(2u * run_block_, block_records_));
      if (!read_block(n, count)) {
        report(n);
        return false;
      }
    }
  }
  last_asked_ = n;
  record_ = buffer_.get() + static_cast<size_t>(n - first_) * k_address_record_size;
  return true;
}

AddressRecord AddressScan::record() const { return decode_address_record(record_); }

const char* AddressScan::long_field(int i) {
  const uint32_t number = get32(record_ + k_record_long_fields + 4 * static_cast<size_t>(i));
  if (number == 0) return nullptr;
  if (long_fields_) return long_field_text(window_, number);
  return read_long_field(number) ? long_field_buffer.text.data() : nullptr;
}

const char* AddressScan::long_field_or_blanks(int field_number) {
  const char* text = long_field(k_address_field[field_number].long_field);
  return text ? text : k_blank_field;
}

void AddressScan::fetch(AddressForm& form) {
  current_record = record();
  if (current_record.status == k_status_deleted) {
    form.fill(' ');
    return;
  }
  unpack_short_fields(current_record, form);
  for (int i = 0; i < k_long_fields; ++i) put_long_field(i, long_field(i), form);
}
