// Sorting a list file of a database: the entries and header written back,
// what counts as a hole, and a list that stays as it was when the work files
// fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "lists/sort_screen.h"
#include "platform/dos_file.h"
#include "tests/lists/list_fixture.h"

namespace {

class SortListTest : public ListTest {
protected:
  void SetUp() override {
    ListTest::SetUp();
    old_dir_ = std::filesystem::current_path();
    // The work files go beside the list, not to the current directory.
    std::filesystem::create_directory(dir_ / "CWD");
    std::filesystem::current_path(dir_ / "CWD");
  }
  void TearDown() override {
    dos_set_disk_room(-1);
    std::filesystem::current_path(old_dir_);
    ListTest::TearDown();
  }

  // In runs of the DOS work area unless told otherwise.
  SortResult sort(const std::string& name, const char* codes, const char* directions,
                  size_t run_bytes = k_sort_area_bytes) {
    SortKeys keys;
    for (int i = 0; i < k_sort_keys; ++i) keys[i] = SortKey{codes[i], directions[i]};
    EXPECT_TRUE(open_list("", ListRequirement::any, false, "T:\\" + name + ".LST"));
    const SortResult r = sort_open_list(keys, nullptr, nullptr, nullptr, run_bytes);
    close_list();
    return r;
  }

  // Any file of the program's own beside the list, or anything at all in
  // the current directory.
  bool work_files_left() const {
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().rfind(".qnb-", 0) == 0) return true;
    return !std::filesystem::is_empty(dir_ / "CWD");
  }

  std::filesystem::path old_dir_;
};

TEST_F(SortListTest, EntriesAndHeaderWrittenBack) {
  add_people(3);
  // Criteria and reserved bytes the sort has no business with.
  const std::string criteria = list_bytes::criterion('L', 1, "NAME*", 'E', 'Z') + list_bytes::blank_criteria(9);
  write_list("A", list_bytes::header(1, "MAIL", 7, "Z   ", "D   ", 20, 0x5A) + criteria +
                      list_bytes::entries({3, 0, 1, 2, 0}));
  const SortResult r = sort("A", "L Z ", "DAAA");
  EXPECT_EQ(r.outcome, SortOutcome::sorted);
  EXPECT_EQ(r.emitted, 3);
  // Keys after a blank one are kept as typed.
  EXPECT_EQ(list_file_bytes("A"),
            list_bytes::header(1, "MAIL", 7, "L Z ", "DAAA", 20, 0x5A) + criteria + list_bytes::entries({3, 2, 1}));
}

TEST_F(SortListTest, DeletedAddressesFirstAscendingAndNumbersPastTheDatabaseDropped) {
  add_people(3);
  read_address(current_record, 1);
  current_record.status = k_status_deleted;
  EXPECT_TRUE(write_address(current_record, 1));
  struct Case {
    const char* directions;
    std::vector<unsigned> want;
  };
  for (const Case& c : {Case{"AAAA", {1, 2, 3}}, Case{"DAAA", {3, 2, 1}}}) {
    write_list("B", list_of(255, {2, 900, 1, 3, 4}));
    EXPECT_EQ(sort("B", "L   ", c.directions).outcome, SortOutcome::sorted);
    EXPECT_EQ(list_file_bytes("B"), list_bytes::header(255, "MAIL", 0, "L   ", std::string(c.directions)) +
                                        list_bytes::blank_criteria() + list_bytes::entries(c.want))
        << c.directions;
  }
  // Holes only: an empty list.
  write_list("C", list_of(255, {0, 0, 0}));
  EXPECT_EQ(sort("C", "Z   ", "AAAA").emitted, 0);
  // The file is written afresh: nothing of the old block is left past the count.
  EXPECT_EQ(list_file_bytes("C"), list_bytes::header(255, "MAIL", 0, "Z   ", "AAAA") + list_bytes::blank_criteria() +
                                      list_bytes::entries({}, false));
  EXPECT_FALSE(work_files_left());
}

TEST_F(SortListTest, FailingWorkFilesLeaveTheListAsItWas) {
  add_people(5);
  std::vector<unsigned> entries;
  for (unsigned i = 0; i < 2000; ++i) entries.push_back(5 - i % 5);
  write_list("D", list_of(255, entries));
  const std::string before = list_file_bytes("D");

  // Room for the first run's merge only.
  dos_set_disk_room(17 * 1792 + 10);
  EXPECT_EQ(sort("D", "L   ", "AAAA").outcome, SortOutcome::disk_full);
  dos_set_disk_room(-1);
  EXPECT_EQ(list_file_bytes("D"), before);
  EXPECT_FALSE(work_files_left());

  // Room for both work files but not for the sorted list: the old one stays.
  dos_set_disk_room(2 * 17 * 2000 + 300);
  EXPECT_EQ(sort("D", "L   ", "AAAA").outcome, SortOutcome::emit_failed);
  dos_set_disk_room(-1);
  EXPECT_EQ(list_file_bytes("D"), before);
  EXPECT_FALSE(work_files_left());

  EXPECT_EQ(sort("D", "L   ", "AAAA").outcome, SortOutcome::sorted);
  EXPECT_FALSE(work_files_left());
  std::vector<unsigned> want;
  for (unsigned n = 1; n <= 5; ++n) want.insert(want.end(), 400, n);
  EXPECT_EQ(list_file_bytes("D"),
            list_bytes::header(255, "MAIL", 0, "L   ", "AAAA") + list_bytes::blank_criteria() + list_bytes::entries(want));
}

TEST_F(SortListTest, ADiskSortNeedsNoCurrentDirectory) {
  // The work files go beside the list: a current directory that cannot be
  // written (here one that is gone) does not matter.
  add_people(5);
  std::vector<unsigned> entries;
  for (unsigned i = 0; i < 2000; ++i) entries.push_back(5 - i % 5);
  write_list("E", list_of(255, entries));
  std::filesystem::remove(dir_ / "CWD");
  const SortResult r = sort("E", "L   ", "AAAA");
  std::filesystem::create_directory(dir_ / "CWD");
  EXPECT_EQ(r.outcome, SortOutcome::sorted);
  EXPECT_TRUE(r.on_disk);
  EXPECT_FALSE(work_files_left());
}

TEST(SortFieldsTest, ChecksAndMessages) {
  struct Case {
    const char* typed;  // code, direction, for keys 1 to 4
    const char* message;
    const char* codes;
    const char* directions;
  };
  const Case cases[] = {
      {"l zd    ", nullptr, "LZ  ", "ADAA"},
      {"LA  F   ", nullptr, "L F ", "AAAA"},
      // A "D" beside a blank key: the header's byte must say "A".
      {"LD DZD  ", nullptr, "L Z ", "DADA"},
      {"        ", "Specify at least 1 sort key", "", ""},
      {"9A      ", "Invalid field code", "", ""},
      {"L #     ", "Invalid field code", "", ""},
      {"LX      ", "Invalid direction - use A or D", "", ""},
      {"LA   x  ", "Invalid direction - use A or D", "", ""},
  };
  for (const Case& c : cases) {
    SortFields fields;
    std::memcpy(fields, c.typed, sizeof fields);
    SortKeys keys;
    const char* message = check_sort_fields(fields, keys);
    if (c.message == nullptr) {
      EXPECT_EQ(message, nullptr) << c.typed;
      for (int i = 0; i < k_sort_keys; ++i) {
        EXPECT_EQ(keys[i].code, c.codes[i]) << c.typed;
        EXPECT_EQ(keys[i].direction, c.directions[i]) << c.typed;
      }
    } else {
      EXPECT_STREQ(message, c.message) << c.typed;
    }
  }
}

}  // namespace
