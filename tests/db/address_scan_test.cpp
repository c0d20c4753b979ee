// The address cursor against what fetch_address gives, over files that end
// early, walks in and out of order, and deleted addresses.
#include "db/address_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "db/address_operations.h"
#include "tests/db/db_fixture.h"

namespace {

using Messages = std::vector<std::string>;

class AddressScanTest : public DbTest {
protected:
  // count addresses, each with its number in the first name and, every
  // third one, a Street line 2 and a Comment line 3 in the long-field file.
  void fill(int count) {
    install(50);
    open_files();
    for (int n = 1; n <= count; ++n) {
      AddressForm form = blank_form();
      put(form, 4, n % 7 == 0 ? "SEVEN" : "PLAIN");
      put(form, 2, "N" + std::to_string(n));
      put(form, 10, std::to_string(10000 + n) + "0000");
      if (n % 3 == 0) {
        put(form, 6, "Street two of " + std::to_string(n));
        put(form, 21, "Comment of " + std::to_string(n));
      }
      add_form(form);
    }
    ASSERT_TRUE(write_control_record());
  }

  // What the cursor gives for n, and what fetch_address gives.
  static void expect_same(AddressScan& scan, uint16_t n) {
    AddressForm by_scan = blank_form();
    ASSERT_TRUE(scan.at(n)) << n;
    scan.fetch(by_scan);
    const AddressRecord scanned = current_record;
    AddressForm by_fetch = blank_form();
    fetch_address(n, by_fetch);
    EXPECT_EQ(std::string(by_scan.data(), by_scan.size()), std::string(by_fetch.data(), by_fetch.size())) << n;
    EXPECT_EQ(scanned.status, current_record.status) << n;
    EXPECT_EQ(scanned.next_same_name, current_record.next_same_name) << n;
    EXPECT_EQ(scan.key_slot(), current_record.key_slot) << n;
    EXPECT_EQ(scan.sound_code(), current_record.sound_code) << n;
    if (scan.deleted()) return;  // its fields still hold what it had
    EXPECT_EQ(std::string(scan.field(2), 15), std::string(by_fetch.data() + k_address_field[2].offset, 15)) << n;
    EXPECT_EQ(std::string(scan.field(6), 30), std::string(by_fetch.data() + k_address_field[6].offset, 30)) << n;
  }
};

// More than a block of addresses, read in order, in reverse and at random
// (which makes the cursor read the whole file at once), with and without
// the long-field window: every address as fetch_address gives it.
TEST_F(AddressScanTest, EveryOrderGivesWhatFetchGives) {
  const int count = k_scan_block_records + 150;
  fill(count);
  ASSERT_EQ(delete_address(5), AddressResult::deleted);
  std::vector<uint16_t> order(count);
  for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = static_cast<uint16_t>(i + 1);
  std::vector<uint16_t> reversed(order.rbegin(), order.rend());
  std::vector<uint16_t> shuffled = order;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  for (const bool window : {true, false}) {
    for (const auto* walk : {&order, &reversed, &shuffled}) {
      AddressScan scan;
      ASSERT_TRUE(scan.begin(window));
      EXPECT_EQ(scan.end(), count + 1);
      for (uint16_t n : *walk) expect_same(scan, n);
    }
  }
  AddressScan scan;
  ASSERT_TRUE(scan.begin());
  ASSERT_TRUE(scan.at(5));
  EXPECT_TRUE(scan.deleted());
  EXPECT_EQ(messages_shown(), Messages{});
}

// A file cut inside address 4 of 6 given out: the cursor stops at 4 and
// says so once, however often it is asked; 0 and numbers never given out
// are refused without a word.
TEST_F(AddressScanTest, ShortFileIsReportedOnce) {
  fill(6);
  const std::string bytes = file_bytes("QN1");
  close_files();
  write_file("QN1", bytes.substr(0, bytes.size() - 2 * 148 - 100));
  open_files();
  AddressScan scan;
  ASSERT_TRUE(scan.begin());
  EXPECT_EQ(scan.end(), 4);
  EXPECT_EQ(scan.limit(), 7);
  EXPECT_EQ(addresses_in_file(), 3);
  for (uint16_t n = 1; n < 4; ++n) EXPECT_TRUE(scan.at(n)) << n;
  for (int n : {4, 6, 5, 4}) EXPECT_FALSE(scan.at(static_cast<uint16_t>(n))) << n;
  for (int n : {0, 7, 9000}) EXPECT_FALSE(scan.at(static_cast<uint16_t>(n))) << n;
  scan.report_short_file();
  EXPECT_EQ(messages_shown(), Messages{"Cannot read address #4"});
}

// What a field gives: short fields as stored (the Zip code runs on into its
// extension), long fields as text or blanks, and how far each may be read.
TEST_F(AddressScanTest, FieldsAndTheirLengths) {
  fill(3);
  AddressScan scan;
  ASSERT_TRUE(scan.begin(true));
  ASSERT_TRUE(scan.at(3));
  EXPECT_EQ(std::string(scan.field(10), 9), "100030000");
  EXPECT_EQ(std::string(scan.field(6), 30), "Street two of 3" + std::string(15, ' '));
  EXPECT_EQ(scan.long_field(1), nullptr);
  EXPECT_EQ(std::string(scan.field(7), 30), std::string(30, ' '));
  ASSERT_TRUE(scan.at(1));
  EXPECT_EQ(std::string(scan.field(6), 30), std::string(30, ' '));
  const struct {
    int field, characters;
  } cases[] = {{1, 121}, {4, 95}, {10, 23}, {18, 1}, {6, 30}, {21, 30}, {0, 0}, {22, 0}};
  for (const auto& c : cases) EXPECT_EQ(field_characters(c.field), c.characters) << c.field;
}

}  // namespace
