// A database MAIL built by the program's own storage code, for end-to-end
// tests that start from stored addresses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "db/address_codec.h"
#include "db/address_operations.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "db/record_io.h"

// A database MAIL in dir, written in this process by the storage code the
// program uses; deleted holds the numbers to mark deleted.
inline void build_database(const std::filesystem::path& dir, const std::vector<AddressForm>& forms, const std::set<uint16_t>& deleted = {},
                           uint16_t slots = 100) {
  setenv("QNB_DRIVE_T", dir.c_str(), 1);
  db_path = "T:\\MAIL";
  split_database_path();
  max_addresses = slots;
  key_table_size = slots;
  ASSERT_TRUE(create_database_files());
  address_handle = open_database_file(1);
  key_handle = open_database_file(2);
  long_field_handle = open_database_file(3);
  ASSERT_TRUE(read_control_record());
  for (const AddressForm& form : forms) {
    const uint16_t n = control_record.next_address_number;
    pack_address(form);
    current_record.key_slot = link_lastname(lastname_text.data(), n);
    store_long_fields();
    current_record.status = k_status_new;
    ASSERT_TRUE(write_address(current_record, n));
    ++control_record.next_address_number;
  }
  for (uint16_t n : deleted) {
    ASSERT_TRUE(read_address(current_record, n));
    delete_address(n);
  }
  ASSERT_TRUE(write_control_record());
  close_database();
}
