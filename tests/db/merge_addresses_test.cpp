#include "db/merge_addresses.h"

#include <gtest/gtest.h>

#include "db/address_codec.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "tests/db/test_console.h"
#include "tests/e2e/db_build.h"
#include "tests/e2e/run_qnb.h"

namespace {

AddressForm form_with(std::initializer_list<std::pair<int, std::string>> fields) {
  AddressForm form = blank_form();
  for (const auto& [field, text] : fields) text.copy(form.data() + k_address_field[field].offset, text.size());
  return form;
}

std::string files_of(const TempDir& dir) {
  return read_text_file(dir / "MAIL.QN1") + "|" + read_text_file(dir / "MAIL.QN2") + "|" +
         read_text_file(dir / "MAIL.QN3");
}

class MergeTest : public ::testing::Test {
protected:
  void SetUp() override {
    build_database(dir_.path, {form_with({{2, "Robert"}, {4, "Smith"}, {5, "12 Oak St"}, {10, "12345"}}),
                               form_with({{2, "Bob"}, {4, "Smith"}, {5, "12 Oak Street"}, {10, "12345"},
                                          {19, "Met at the fair"}})});
    ASSERT_TRUE(start_test_console());
    ASSERT_TRUE(open_database_files());
    ASSERT_TRUE(read_control_record());
    address_count = 2;
  }
  void TearDown() override {
    dos_set_disk_room(-1);
    close_database();
  }
  // Address 1 with the comment of address 2: one long field to append.
  AddressForm kept_with_comment() {
    AddressForm form;
    fetch_address(1, form);
    const std::string comment = "Met at the fair";
    comment.copy(form.data() + k_address_field[19].offset, comment.size());
    return form;
  }
  TempDir dir_;
};

TEST_F(MergeTest, MergedAndPutBackByteForByte) {
  const std::string before = files_of(dir_);
  DatabaseSnapshot snapshot;
  ASSERT_TRUE(take_database_snapshot(snapshot));
  ASSERT_EQ(merge_addresses(1, kept_with_comment(), {2}), MergeResult::merged);
  EXPECT_EQ(address_count, 1);
  AddressForm merged;
  fetch_address(1, merged);
  EXPECT_EQ(std::string(merged.data() + k_address_field[19].offset, 15), "Met at the fair");
  EXPECT_NE(files_of(dir_), before);
  ASSERT_TRUE(restore_database_snapshot(snapshot));
  EXPECT_EQ(files_of(dir_), before);
  EXPECT_EQ(address_count, 2);
  EXPECT_EQ(control_record.next_long_field, 2u);  // as read from the file again
}

TEST_F(MergeTest, AWriteThatFailsIsNoMerge) {
  const std::string before = files_of(dir_);
  DatabaseSnapshot snapshot;
  ASSERT_TRUE(take_database_snapshot(snapshot));
  // The comment's long field cannot be appended: the kept address would be
  // stored without it, which is not what was asked.
  dos_set_disk_room(0);
  EXPECT_EQ(merge_addresses(1, kept_with_comment(), {2}), MergeResult::disk_full);
  dos_set_disk_room(-1);
  ASSERT_TRUE(restore_database_snapshot(snapshot));
  EXPECT_EQ(files_of(dir_), before);
}

TEST_F(MergeTest, NothingToRestoreWithoutASnapshot) {
  EXPECT_FALSE(restore_database_snapshot(DatabaseSnapshot{}));
  EXPECT_EQ(merge_addresses(3, blank_form(), {1}), MergeResult::not_present);
}

}  // namespace
