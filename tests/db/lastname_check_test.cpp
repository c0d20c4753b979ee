#include "db/lastname_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/db/db_fixture.h"

namespace {

std::string name20(const std::string& s) { return s + std::string(20 - s.size(), ' '); }
std::string slot_bytes(const std::string& name, unsigned head) { return name20(name) + le16(head); }

// Address n's bytes at offset in the address file, and key slot s's.
size_t at_address(unsigned n, size_t offset) { return 64 + (n - 1) * 148 + offset; }
size_t at_slot(unsigned s, size_t offset = 0) { return (s - 1) * 22 + offset; }

class LastnameCheckTest : public DbTest {
protected:
  // SMITH 1 and 3, JONES 2, LEE 4 in a table of 10: SMITH hashes to slot 3,
  // JONES to 8, LEE to 6.
  void build() {
    install(10);
    open_files();
    add_address("SMITH", "A", "111111111");
    add_address("Jones", "B", "222222222");
    add_address("smith", "C", "333333333");
    add_address("LEE", "D", "444444444");
    EXPECT_TRUE(write_control_record());
    close_files();
  }

public:
  using DbTest::file_bytes;
  using DbTest::write_file;

  void patch(const char* ext, size_t at, const std::string& bytes) {
    std::string b = file_bytes(ext);
    b.replace(at, bytes.size(), bytes);
    write_file(ext, b);
  }
};

TEST_F(LastnameCheckTest, IndexAsStoredIsWhole) {
  build();
  // The layout the damaged cases below start from.
  ASSERT_EQ(file_bytes("QN2").substr(at_slot(3), 22), slot_bytes("SMITH", 3));
  ASSERT_EQ(file_bytes("QN2").substr(at_slot(8), 22), slot_bytes("JONES", 2));
  ASSERT_EQ(file_bytes("QN2").substr(at_slot(6), 22), slot_bytes("LEE", 4));
  open_files();
  EXPECT_TRUE(lastname_index_whole());
  // A freed slot, a deleted address and one with a blank name are as the
  // program leaves them.
  unlink_lastname(4, true);
  AddressRecord r;
  ASSERT_TRUE(read_address(r, 4));
  r.status = k_status_deleted;
  EXPECT_TRUE(write_address(r, 4));
  add_address("", "E", "555555555");
  EXPECT_TRUE(write_control_record());
  EXPECT_TRUE(lastname_index_whole());
  EXPECT_TRUE(messages_shown().empty());
}

TEST_F(LastnameCheckTest, DamageIsFoundAndTheRebuiltIndexIsAsStoringMadeIt) {
  struct Case {
    const char* what;
    std::function<void(LastnameCheckTest&)> damage;
    bool all_present = true;  // the rebuilt index is then the one storing made
  };
  const std::vector<Case> cases = {
      {"a key names an address never given out",
       [](LastnameCheckTest& t) { t.patch("QN1", 14, le16(4)); }, false},
      {"a chain runs into another name's",
       [](LastnameCheckTest& t) { t.patch("QN1", at_address(1, 126), le16(2)); }},
      {"a chain loops", [](LastnameCheckTest& t) { t.patch("QN1", at_address(1, 126), le16(3)); }},
      {"a deleted address is still linked", [](LastnameCheckTest& t) { t.patch("QN1", at_address(1, 123), "\x02"); },
       false},
      {"an address is left out of its chain", [](LastnameCheckTest& t) { t.patch("QN2", at_slot(3, 20), le16(1)); }},
      {"an address names a freed key", [](LastnameCheckTest& t) { t.patch("QN2", at_slot(6), "\x02"); }},
      {"an address names another name's key",
       [](LastnameCheckTest& t) { t.patch("QN1", at_address(4, 124), le16(8)); }},
      {"a key with an empty chain", [](LastnameCheckTest& t) { t.patch("QN2", at_slot(1), slot_bytes("OLD", 0)); }},
      {"two keys for one name", [](LastnameCheckTest& t) { t.patch("QN2", at_slot(4), slot_bytes("SMITH", 3)); }},
      {"a key in lower case", [](LastnameCheckTest& t) { t.patch("QN2", at_slot(6), "Lee"); }},
      {"a key its probe cannot reach",
       [](LastnameCheckTest& t) {
         t.patch("QN2", at_slot(6), empty_slot_bytes());
         t.patch("QN2", at_slot(10), slot_bytes("LEE", 4));
         t.patch("QN1", at_address(4, 124), le16(10));
       }},
      {"a key file shorter than its table",
       [](LastnameCheckTest& t) { t.write_file("QN2", t.file_bytes("QN2").substr(0, 22 * 9)); }},
  };
  build();
  const std::string keys = file_bytes("QN2");
  const std::string addresses = file_bytes("QN1");
  for (const Case& c : cases) {
    write_file("QN1", addresses);
    write_file("QN2", keys);
    c.damage(*this);
    open_files();
    EXPECT_FALSE(lastname_index_whole()) << c.what;
    EXPECT_TRUE(rebuild_lastname_index()) << c.what;
    EXPECT_TRUE(lastname_index_whole()) << c.what;
    if (c.all_present) {
      EXPECT_EQ(file_bytes("QN2"), keys) << c.what;
      EXPECT_EQ(file_bytes("QN1").substr(at_address(1, 124), 4), le16(3) + le16(0)) << c.what;
      EXPECT_EQ(file_bytes("QN1").substr(at_address(3, 124), 4), le16(3) + le16(1)) << c.what;
      EXPECT_EQ(control_record.unique_lastnames, 3) << c.what;
    }
    close_files();
  }
  EXPECT_TRUE(messages_shown().empty());
}

TEST_F(LastnameCheckTest, RebuildLeavesBlankNamesAndNamesPastAFullTableWithoutKeys) {
  install(2);
  open_files();
  add_address("SMITH", "A", "111111111");
  add_address("JONES", "B", "222222222");
  add_address("LEE", "C", "333333333");  // the table is full: no key
  add_address("", "D", "444444444");
  add_address("SMITH", "E", "555555555");
  ASSERT_TRUE(start_test_console());
  AddressRecord r;
  ASSERT_TRUE(read_address(r, 5));
  r.next_same_name = 2;  // into JONES's chain
  EXPECT_TRUE(write_address(r, 5));
  EXPECT_TRUE(write_control_record());
  EXPECT_FALSE(lastname_index_whole());
  EXPECT_TRUE(rebuild_lastname_index());
  EXPECT_TRUE(lastname_index_whole());
  for (const uint16_t n : {uint16_t{3}, uint16_t{4}}) {
    ASSERT_TRUE(read_address(r, n));
    EXPECT_EQ(r.key_slot, 0) << n;
  }
  ASSERT_TRUE(read_address(r, 5));
  EXPECT_EQ(r.next_same_name, 1);
  EXPECT_EQ(control_record.unique_lastnames, 2);
  EXPECT_TRUE(messages_shown().empty());
}

// Probes that run past the table's end: CC, CM and CW all start at slot 10
// of 10 and are stored in slots 10, 1 and 2. Each is found; emptied slot 10
// (with CC's key moved to slot 3, behind CW) leaves CM and CW out of reach.
TEST_F(LastnameCheckTest, ProbesPastTheTableEnd) {
  install(10);
  open_files();
  for (const char* name : {"CC", "CM", "CW"}) add_address(name, "A", "111111111");
  EXPECT_TRUE(write_control_record());
  ASSERT_EQ(file_bytes("QN2").substr(at_slot(10), 22), slot_bytes("CC", 1));
  ASSERT_EQ(file_bytes("QN2").substr(at_slot(2), 22), slot_bytes("CW", 3));
  EXPECT_TRUE(lastname_index_whole());
  close_files();
  patch("QN2", at_slot(10), empty_slot_bytes());
  patch("QN2", at_slot(3), slot_bytes("CC", 1));
  patch("QN1", at_address(1, 124), le16(3));
  open_files();
  EXPECT_FALSE(lastname_index_whole());
  EXPECT_TRUE(rebuild_lastname_index());
  EXPECT_TRUE(lastname_index_whole());
  EXPECT_EQ(file_bytes("QN2").substr(at_slot(10), 22), slot_bytes("CC", 1));
}

}  // namespace

TEST_F(LastnameCheckTest, EveryCharacterOfANameIsComparedWithItsKey) {
  // Twenty characters in mixed case with a u umlaut and a sharp s of code
  // page 437, which the key keeps as they are.
  install(10);
  open_files();
  add_address("M\x81ller-Stra\xE1" "enbauers", "A", "111111111");
  EXPECT_TRUE(write_control_record());
  close_files();
  const std::string addresses = file_bytes("QN1");
  struct Case {
    const char* what;
    size_t at;  // in the stored name
    const char* byte;
    bool whole;
  };
  const Case cases[] = {
      {"as stored", 0, "M", true},
      {"a letter in lower case", 7, "s", true},
      {"the first character", 0, "N", false},
      {"a middle character", 9, "x", false},
      {"the sharp s", 11, "\xC1", false},
      {"the last character", 19, "z", false},
      {"the umlaut's case-bit neighbour", 1, "\xA1", false},
  };
  for (const Case& c : cases) {
    write_file("QN1", addresses);
    patch("QN1", at_address(1, 26 + c.at), c.byte);
    open_files();
    EXPECT_EQ(lastname_index_whole(), c.whole) << c.what;
    close_files();
  }
}
