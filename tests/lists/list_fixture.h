// A database MAIL on drive T: with a few addresses, opened into the database
// state, and list files written byte by byte next to it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db_state.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "tests/db/db_fixture.h"
#include "tests/lists/list_bytes.h"

class ListTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    reset_list_state();
    install(400);
    open_files();
    db_dir = "T:\\";
    db_name = "MAIL";
    db_open = true;
  }

  void TearDown() override {
    reset_list_state();
    db_open = false;
    db_dir.clear();
    db_name.clear();
    DbTest::TearDown();
  }

  // Addresses 1..count with last names Name1, Name2, ...
  void add_people(int count) {
    for (int i = 1; i <= count; ++i) add_address(("Name" + std::to_string(i)).c_str(), "Person", "12345");
    EXPECT_TRUE(write_control_record());
  }

  std::filesystem::path list_path(const std::string& name) const { return dir_ / (name + ".LST"); }

  void write_list(const std::string& name, const std::string& bytes) const {
    std::ofstream(list_path(name), std::ios::binary | std::ios::trunc) << bytes;
  }

  std::string list_file_bytes(const std::string& name) const {
    std::ifstream in(list_path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A complete list of MAIL with the kind, stamp and entries.
  static std::string list_of(unsigned kind, const std::vector<unsigned>& entries, uint32_t stamp = 0) {
    return list_bytes::header(kind, "MAIL", stamp) + list_bytes::blank_criteria() + list_bytes::entries(entries);
  }

  // Every address of the open list in list order.
  static std::vector<unsigned> walk() {
    std::vector<unsigned> found;
    for (uint16_t p = 1; p <= list_count(); ++p) {
      const uint16_t n = list_address_at(p, 1);
      if (n == 0) break;
      found.push_back(n);
    }
    return found;
  }
};
