// A database in a scratch directory, mounted as drive T:, its three files
// built byte by byte as installation lays them out, and opened into the
// database state.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "db/address_codec.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "tests/db/test_console.h"
#include "db/record_io.h"
#include "platform/video.h"

inline std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }

inline std::string le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

// The 64 bytes of a new database's control record.
inline std::string new_control_bytes(unsigned slots) {
  std::string b(64, '\0');
  b.replace(0, 2, le16(slots));
  b.replace(2, 2, le16(slots));
  b.replace(10, 4, le32(1));
  b.replace(14, 2, le16(1));
  b[19] = 20;
  return b;
}

// One never-used key slot: state 0, 19 blanks, head 0.
inline std::string empty_slot_bytes() { return std::string(1, '\0') + std::string(19, ' ') + le16(0); }

class DbTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = headless_dir() / "db";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    setenv("QNB_DRIVE_T", dir_.c_str(), 1);
    unsetenv("QNB_SCREEN_ATTRS");
    settings = default_settings();
    // The files below are this database's: what reopens them by name finds them.
    db_path = "T:\\MAIL";
    start_options = StartOptions{};
    video_clear(7);
    ASSERT_TRUE(start_test_console());
  }

  void TearDown() override { close_files(); }

  std::string host(const char* ext) const { return (dir_ / (std::string("MAIL.") + ext)).string(); }

  void write_file(const char* ext, const std::string& bytes) const {
    std::ofstream out(host(ext), std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  std::string file_bytes(const char* ext) const {
    std::ifstream in(host(ext), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A freshly installed database with this many key slots.
  void install(unsigned slots) {
    write_file("QN1", new_control_bytes(slots));
    std::string keys;
    for (unsigned i = 0; i < slots; ++i) keys += empty_slot_bytes();
    write_file("QN2", keys);
    write_file("QN3", std::string(30, ' '));
  }

  // Opens the files as they stand and takes the counts from the control record.
  void open_files() {
    close_files();
    address_handle = dos_open("T:\\MAIL.QN1", DosMode::read_write);
    key_handle = dos_open("T:\\MAIL.QN2", DosMode::read_write);
    long_field_handle = dos_open("T:\\MAIL.QN3", DosMode::read_write);
    ASSERT_NE(address_handle, k_no_handle);
    control_record = ControlRecord{};
    read_control_record();
    max_addresses = control_record.max_addresses;
    key_table_size = control_record.key_table_size;
  }

  void close_files() {
    for (DosHandle* h : {&address_handle, &key_handle, &long_field_handle}) {
      dos_close(*h);
      *h = k_no_handle;
    }
  }

  // Stores a new address as the entry screen does: pack, link, long fields,
  // write. Returns its number.
  uint16_t add_address(const char* last, const char* first, const char* zip9, const char* street = "") {
    AddressForm form = blank_form();
    put(form, 4, last);
    put(form, 2, first);
    put(form, 10, zip9);
    put(form, 5, street);
    return add_form(form);
  }

  uint16_t add_form(const AddressForm& form) {
    const uint16_t n = control_record.next_address_number;
    pack_address(form);
    current_record.status = k_status_new;
    current_record.key_slot = link_lastname(lastname_text.data(), n);
    store_long_fields();
    EXPECT_TRUE(write_address(current_record, n));
    ++control_record.next_address_number;
    return n;
  }

  static void put(AddressForm& form, int field, const std::string& text) {
    text.copy(form.data() + k_address_field[field].offset, text.size());
  }

  std::filesystem::path dir_;
};
