// The List Manager menu, merging two lists into a new manual list, and
// erasing a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/list_manager.h"
#include "lists/list_state.h"
#include "shell/shell_state.h"
#include "tests/lists/list_fixture.h"

namespace {

using list_bytes::blank_criteria;
using list_bytes::header;

class MergeEraseTest : public ListTest {
protected:
  // The merged list as it must be: manual, no sort order, entries written
  // one by one (no padding to a block).
  static std::string merged(const std::vector<unsigned>& entries) {
    return header(255, "MAIL", 0) + blank_criteria() + list_bytes::entries(entries, false);
  }
};

TEST_F(MergeEraseTest, SharedAddressesAreTakenOnceInTheOrderOfTheFirstList) {
  add_people(9);
  write_list("A", list_of(1, {3, 1, 2}));
  write_list("B", list_of(255, {2, 4, 0, 3, 5}));
  ASSERT_TRUE(start_test_console("\"A\" <RET> \"B\" <RET> \"C\" <RET> <SNAP> <SPACE>"));
  merge_lists();
  EXPECT_EQ(list_file_bytes("C"), merged({3, 1, 2, 4, 5}));
  EXPECT_EQ(messages_shown().at(0), "The merge is complete - there are 5 addresses in LIST C");
  const std::vector<ScreenDump> dumps = parse_dumps(headless_dumps());
  EXPECT_NE(dumps[0].rows[14].find("Merging     3 addresses from LIST A"), std::string::npos);
  EXPECT_NE(dumps[0].rows[15].find("Merging     5 addresses from LIST B"), std::string::npos);
  // The sources are not changed.
  EXPECT_EQ(list_file_bytes("A"), list_of(1, {3, 1, 2}));
}

TEST_F(MergeEraseTest, AListMergedWithItselfLosesItsDuplicatesAndHoles) {
  add_people(9);
  write_list("A", list_of(255, {5, 0, 5, 7, 0, 1, 7}));
  ASSERT_TRUE(start_test_console("\"A\" <RET> \"A\" <RET> \"SELF\" <RET> <SPACE>"));
  merge_lists();
  EXPECT_EQ(list_file_bytes("SELF"), merged({5, 7, 1}));
}

TEST_F(MergeEraseTest, WholeBlocksOnlyAndEntriesNamingNoAddressAreDropped) {
  add_people(300);
  std::vector<unsigned> first;
  for (unsigned i = 1; i <= 256; ++i) first.push_back(i);
  // A second block on disk beyond the count must not be read.
  std::string a = list_of(255, first) + std::string(2 * 256, '\x01');
  write_list("A", a);
  write_list("B", list_of(255, {301, 65535, 300, 0, 299}));
  ASSERT_TRUE(start_test_console("\"A\" <RET> \"B\" <RET> \"C\" <RET> <SPACE>"));
  merge_lists();
  first.push_back(300);
  first.push_back(299);
  EXPECT_EQ(list_file_bytes("C"), merged(first));
}

TEST_F(MergeEraseTest, ASourceListIsRefusedAsTheNewList) {
  add_people(4);
  write_list("A", list_of(255, {1, 2}));
  write_list("B", list_of(255, {3}));
  // B is refused (the sources stay whole); then C is taken.
  ASSERT_TRUE(start_test_console("\"A\" <RET> \"B\" <RET> \"b\" <RET> <SNAP> <ESC> \"C\" <RET> <SNAP> <SPACE>"));
  merge_lists();
  const std::vector<std::string> shown = messages_shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "B is a LIST being merged");
  EXPECT_EQ(list_file_bytes("B"), list_of(255, {3}));
  EXPECT_EQ(list_file_bytes("C"), merged({1, 2, 3}));
}

TEST_F(MergeEraseTest, EraseAsksAndForgetsTheCurrentListWhateverTheAnswer) {
  add_people(2);
  for (const char* answer : {"N", "Y"}) {
    write_list("OLD", list_of(255, {1}));
    current_list_name = "OLD";
    ASSERT_TRUE(start_test_console(std::string("\"O\" <RET> <SNAP> \"") + answer + "\" <SNAP> <SPACE>"));
    erase_list();
    const std::vector<std::string> shown = messages_shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "You are about to erase \\OLD");
    EXPECT_EQ(shown[1], std::string(answer) == "Y" ? "T:\\OLD.LST has been erased" : "T:\\OLD has NOT been erased");
    EXPECT_EQ(std::filesystem::exists(list_path("OLD")), std::string(answer) == "N");
    EXPECT_EQ(current_list_name, "");
  }
}

TEST_F(MergeEraseTest, WithoutADatabaseTheMenuIsDrawnAndSaysSo) {
  db_open = false;
  ASSERT_TRUE(start_test_console("<SNAP> <ESC>"));
  list_manager();
  const std::vector<ScreenDump> dumps = parse_dumps(headless_dumps());
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_NE(dumps[0].rows[2].find("LIST MANAGER"), std::string::npos);
  EXPECT_NE(dumps[0].rows[19].find("One Address a Household"), std::string::npos);
  EXPECT_NE(dumps[0].rows[21].find("ESC for Main Menu"), std::string::npos);
  EXPECT_EQ(messages_shown(), std::vector<std::string>{"No database open"});
}

}  // namespace
