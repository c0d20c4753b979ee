// The add screen against a full disk: a selection whose block cannot be
// written is reported and not counted, and the stored list stays whole.
#include <gtest/gtest.h>

#include "lists/list_screens.h"
#include "platform/dos_file.h"
#include "tests/db/test_console.h"
#include "tests/lists/list_fixture.h"

namespace {

// The message of each box a key was read under (the address screen shows
// through around the box, so the texts are looked for).
std::vector<std::string> boxes_shown() {
  const char* known[] = {"Disk is full", "Current record added to list"};
  std::vector<std::string> found;
  for (const ScreenDump& d : parse_dumps(headless_dumps())) {
    if (d.header.rfind("--- snap", 0) != 0 || d.rows.size() < 11) continue;
    std::string text;
    for (const char* k : known) {
      if (d.rows[10].find(k) != std::string::npos) text = k;
    }
    found.push_back(text);
  }
  return found;
}

class ListAddTest : public ListTest {
protected:
  void TearDown() override {
    dos_set_disk_room(-1);
    ListTest::TearDown();
  }
};

TEST_F(ListAddTest, SelectionOnAFullDiskIsReportedAndNotCounted) {
  add_people(3);
  // 255 entries: the next selection fills block 0 and writes it.
  const std::vector<unsigned> entries(255, 2);
  write_list("M", list_of(255, entries));
  const std::string before = list_file_bytes("M");

  ASSERT_TRUE(start_test_console("<RET> <F6> <SNAP> <ESC> <END> <SNAP> <ESC>"));
  dos_set_disk_room(0);
  add_addresses_to_list();
  dos_set_disk_room(-1);
  EXPECT_EQ(boxes_shown(), (std::vector<std::string>{"Disk is full", "Disk is full"}));
  EXPECT_EQ(list_file_bytes("M"), before);

  ASSERT_TRUE(start_test_console("<RET> <F6> <SNAP> <SPACE> <END>"));
  add_addresses_to_list();
  EXPECT_EQ(boxes_shown(), std::vector<std::string>{"Current record added to list"});
  std::vector<unsigned> after = entries;
  after.push_back(1);
  EXPECT_EQ(list_file_bytes("M"), list_of(255, after));
}

}  // namespace
