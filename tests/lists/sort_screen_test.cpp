// Sort List as the user meets it: the messages of a disk sort that cannot
// write its work files or cannot open the key file again afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/db_state.h"
#include "lists/sort_screen.h"
#include "platform/dos_file.h"
#include "shell/local_settings.h"
#include "tests/db/test_console.h"
#include "tests/lists/list_fixture.h"

namespace {

// The text of each box a key was read under, among those looked for.
std::vector<std::string> boxes_shown(const std::vector<std::string>& known) {
  std::vector<std::string> found;
  for (const ScreenDump& d : parse_dumps(headless_dumps())) {
    if (d.header.rfind("--- snap", 0) != 0 || d.rows.size() < 11) continue;
    std::string text;
    for (const std::string& k : known) {
      if (d.rows[10].find(k) != std::string::npos) text = k;
    }
    found.push_back(text);
  }
  return found;
}

class SortScreenTest : public ListTest {
protected:
  void SetUp() override {
    ListTest::SetUp();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    db_path = "T:\\MAIL";
    db_access_mode = AccessMode::read_write;
    add_people(5);
    std::vector<unsigned> entries;
    for (unsigned i = 0; i < 1800; ++i) entries.push_back(5 - i % 5);
    write_list("BIG", list_of(255, entries));
  }
  void TearDown() override {
    dos_set_disk_room(-1);
    std::filesystem::current_path(old_dir_);
    ListTest::TearDown();
  }
  std::filesystem::path old_dir_;
};

const std::vector<std::string> k_messages = {"Out of disk space", "Cannot open database file #2",
                                             "Finished sorting list"};

TEST_F(SortScreenTest, OutOfDiskSpaceLeavesTheListAndReopensTheKeyFile) {
  // In today's area the list is sorted in one run and only its new file
  // meets the full disk; in the DOS area the work files meet it first.
  const std::string before = list_file_bytes("BIG");
  for (const char* area : {"", "32000"}) {
    ASSERT_TRUE(set_local_setting("sort.area", area));
    ASSERT_TRUE(start_test_console("<RET> \"L\" <END> <SNAP> <ESC>"));
    dos_set_disk_room(100);
    sort_list();
    dos_set_disk_room(-1);
    const std::vector<std::string> shown = boxes_shown({"Out of disk space", "Disk is full", "Finished sorting list"});
    EXPECT_EQ(shown, std::vector<std::string>{*area ? "Out of disk space" : "Disk is full"}) << area;
    EXPECT_EQ(list_file_bytes("BIG"), before);
    EXPECT_TRUE(db_open);
    EXPECT_NE(key_handle, k_no_handle);
  }
  reset_local_settings_state();
}

TEST_F(SortScreenTest, KeyFileThatCannotBeOpenedAgainClosesTheDatabase) {
  // Gone while the sort runs: the program holds it open until then.
  std::filesystem::remove(dir_ / "MAIL.QN2");
  ASSERT_TRUE(start_test_console("<RET> \"L\" <END> <SNAP> <ESC> <SNAP> <SPACE>"));
  sort_list();
  EXPECT_EQ(boxes_shown(k_messages), (std::vector<std::string>{"Cannot open database file #2", "Finished sorting list"}));
  EXPECT_FALSE(db_open);
  EXPECT_EQ(key_handle, k_no_handle);
  // The sort itself is complete.
  std::vector<unsigned> want;
  for (unsigned n = 1; n <= 5; ++n) want.insert(want.end(), 360, n);
  EXPECT_EQ(list_file_bytes("BIG"),
            list_bytes::header(255, "MAIL", 0, "L   ", "AAAA") + list_bytes::blank_criteria() + list_bytes::entries(want));
}

}  // namespace
