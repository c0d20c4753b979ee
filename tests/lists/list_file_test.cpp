// The open list: its checks, stepping over holes, block-wise writing and
// damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/record_io.h"
#include "lists/list_check.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "shell/shell_state.h"
#include "tests/lists/list_fixture.h"

namespace {

using list_bytes::blank_criteria;
using list_bytes::header;

class ListFileTest : public ListTest {};

TEST_F(ListFileTest, RefusedListsShowTheirMessageAndLeaveNothingOpen) {
  add_people(3);
  struct Case {
    const char* what;
    std::string bytes;
    ListRequirement required;
    const char* message;
  };
  const std::string rest = blank_criteria() + list_bytes::entries({1, 2});
  const std::vector<Case> cases = {
      {"wrong mark, all else sound", header(1, "MAIL", 0, "    ", "    ", 19) + rest, ListRequirement::any,
       "LIST is not compatible with QNB Plus"},
      {"shorter than a header", header(1, "MAIL", 0).substr(0, 23), ListRequirement::any,
       "LIST is not compatible with QNB Plus"},
      {"empty file", "", ListRequirement::any, "LIST is not compatible with QNB Plus"},
      {"unknown kind", header(7, "MAIL", 0) + rest, ListRequirement::any, "LIST is not compatible with QNB Plus"},
      {"another database", header(1, "OTHERS", 0) + rest, ListRequirement::any, "LIST belongs to QNB Database OTHERS"},
      {"owner without its NUL", header(1, "MAILBOXE", 0).replace(9, 1, "S") + rest, ListRequirement::any,
       "LIST belongs to QNB Database MAILBOXES"},
      {"manual for automatic", header(255, "MAIL", 0) + rest, ListRequirement::automatic, "Select an AUTOMATIC LIST"},
      {"automatic for manual", header(0, "MAIL", 0) + rest, ListRequirement::manual, "Select a MANUAL LIST"},
  };
  for (const Case& c : cases) {
    write_list("BAD", c.bytes);
    // The refusal, then the picker finds no list of MAIL.
    ASSERT_TRUE(start_test_console());
    EXPECT_FALSE(open_list(" the LIST you want to display:", c.required, false, "T:\\BAD.LST")) << c.what;
    const std::vector<std::string> shown = messages_shown();
    ASSERT_GE(shown.size(), 1u) << c.what;
    EXPECT_EQ(shown[0], c.message) << c.what;
    EXPECT_EQ(open_list_file.handle, k_no_handle) << c.what;
    EXPECT_EQ(list_file_bytes("BAD"), c.bytes) << c.what;
  }
}

TEST_F(ListFileTest, AMissingFileCannotBeOpened) {
  ASSERT_TRUE(start_test_console());
  EXPECT_FALSE(open_list(" the LIST you want to display:", ListRequirement::any, false, "T:\\NONE.LST"));
  EXPECT_EQ(messages_shown().at(0), "Cannot open LIST");
}

TEST_F(ListFileTest, AListThatRefusesWritingIsStillOfferedAndRead) {
  add_people(2);
  write_list("RO", list_of(255, {2, 1}));
  std::filesystem::permissions(list_path("RO"), std::filesystem::perms::owner_read);
  if (std::ofstream(list_path("RO"), std::ios::app)) GTEST_SKIP() << "permissions do not bind this user";
  EXPECT_TRUE(list_belongs_to_database("T:\\RO.LST"));
  ASSERT_TRUE(start_test_console("<SNAP> <ESC>"));
  ASSERT_TRUE(open_list("", ListRequirement::any, true, "T:\\RO.LST", ListAccess::read));
  EXPECT_TRUE(open_list_file.read_only);
  EXPECT_EQ(list_write_refusal(), std::string(k_list_read_only));
  uint16_t p = 1;
  EXPECT_EQ(list_address_at(p, 1), 2);
  close_list();
}

TEST_F(ListFileTest, OpeningReadsCountAndFirstBlockAndNamesTheList) {
  add_people(5);
  write_list("FRIENDS", list_of(255, {3, 1, 5}));
  ASSERT_TRUE(start_test_console());
  ASSERT_TRUE(open_list("", ListRequirement::manual, true, "T:\\FRIENDS.LST"));
  EXPECT_EQ(list_count(), 3);
  EXPECT_EQ(open_list_file.held_block, 0);
  EXPECT_EQ(current_list_name, "FRIENDS");
  EXPECT_EQ(walk(), (std::vector<unsigned>{3, 1, 5}));
  close_list();
}

TEST_F(ListFileTest, StepsPassOverHolesBothWays) {
  add_people(9);
  write_list("HOLES", list_of(255, {1, 2, 3, 4, 0, 0, 7, 0}));
  ASSERT_TRUE(start_test_console());
  ASSERT_TRUE(open_list("", ListRequirement::any, false, "T:\\HOLES.LST"));
  struct Case {
    uint16_t start;
    int step;
    uint16_t address;
    uint16_t position;
  };
  for (const Case& c : {Case{5, 1, 7, 7}, Case{6, -1, 4, 4}, Case{8, 1, 0, 9}, Case{8, -1, 7, 7}, Case{0, 1, 0, 0},
                        Case{9, -1, 0, 9}, Case{1, -1, 1, 1}}) {
    uint16_t p = c.start;
    EXPECT_EQ(list_address_at(p, c.step), c.address) << c.start << " step " << c.step;
    EXPECT_EQ(p, c.position) << c.start << " step " << c.step;
  }
  close_list();

  // Six entries, 5 and 6 holes: from 5 nothing is left.
  write_list("SIX", list_of(255, {1, 2, 3, 4, 0, 0}));
  ASSERT_TRUE(open_list("", ListRequirement::any, false, "T:\\SIX.LST"));
  uint16_t p = 5;
  EXPECT_EQ(list_address_at(p, 1), 0);
  EXPECT_EQ(p, 7);
  close_list();
}

TEST_F(ListFileTest, EntriesNamingNoAddressReadAsHoles) {
  add_people(4);  // next_address_number is 5
  write_list("DAMAGED", list_of(255, {0, 5, 65535, 2, 4}));
  ASSERT_TRUE(start_test_console());
  ASSERT_TRUE(open_list("", ListRequirement::any, false, "T:\\DAMAGED.LST"));
  EXPECT_EQ(walk(), (std::vector<unsigned>{2, 4}));
  close_list();
}

TEST_F(ListFileTest, ACountBeyondTheFileReadsHolesNotAnotherBlock) {
  add_people(20);
  // 300 entries claimed, only block 0 present (entries 1..20 repeated).
  std::vector<unsigned> first_block;
  for (int i = 0; i < 256; ++i) first_block.push_back(1 + i % 20);
  std::string bytes = header(255, "MAIL", 0) + blank_criteria() + list_bytes::entries(first_block);
  bytes.replace(264, 2, list_bytes::le16(300));
  write_list("LONG", bytes);
  ASSERT_TRUE(start_test_console());
  ASSERT_TRUE(open_list("", ListRequirement::any, false, "T:\\LONG.LST"));
  EXPECT_EQ(list_count(), 300);
  EXPECT_EQ(walk().size(), 256u);
  uint16_t p = 257;
  EXPECT_EQ(list_address_at(p, 1), 0);
  EXPECT_EQ(p, 301);
  // Back into block 0 and forward again: block 1 is read afresh each time.
  p = 256;
  EXPECT_EQ(list_address_at(p, -1), first_block[255]);
  EXPECT_FALSE(read_list_block(1));
  EXPECT_EQ(open_list_file.block[0], 0);
  close_list();

  // A count field the file does not hold reads as 0.
  write_list("NOCOUNT", header(1, "MAIL", 0) + blank_criteria() + "\x05");
  ASSERT_TRUE(open_list("", ListRequirement::any, false, "T:\\NOCOUNT.LST"));
  EXPECT_EQ(list_count(), 0);
  close_list();
}

TEST_F(ListFileTest, AppendedEntriesGoOutInWholeBlocks) {
  add_people(3);
  for (const unsigned count : {255u, 256u, 257u}) {
    ASSERT_TRUE(create_list_file("T:\\BUILT.LST"));
    ASSERT_TRUE(start_new_list(ListKind::manual));
    std::vector<unsigned> numbers;
    for (unsigned i = 0; i < count; ++i) {
      numbers.push_back(1 + i % 3);
      ASSERT_TRUE(append_list_entry(static_cast<uint16_t>(i), static_cast<uint16_t>(numbers.back())));
    }
    ASSERT_TRUE(finish_list_entries(static_cast<uint16_t>(count)));
    ASSERT_TRUE(commit_list_rewrite());
    close_list();
    // 256 entries fill exactly one block; the 257th starts block 1 at 778,
    // the rest of which is holes.
    const std::string bytes = list_file_bytes("BUILT");
    EXPECT_EQ(bytes, header(255, "MAIL", 0) + blank_criteria() + list_bytes::entries(numbers)) << count;
    EXPECT_EQ(bytes.size(), 266u + 512 * (count > 256 ? 2 : 1)) << count;
  }
}

TEST_F(ListFileTest, AChangedEntryIsWrittenWhenAnotherBlockIsNeededOrOnClose) {
  add_people(3);
  std::vector<unsigned> numbers(300, 1);
  write_list("EDIT", list_of(255, numbers));
  ASSERT_TRUE(start_test_console());
  ASSERT_TRUE(open_list("", ListRequirement::any, false, "T:\\EDIT.LST"));
  set_list_entry(2, 0);    // block 0 held: changed in the buffer
  set_list_entry(300, 3);  // block 1 needed: block 0 is written first
  close_list();            // block 1 written on close
  numbers[1] = 0;
  numbers[299] = 3;
  EXPECT_EQ(list_file_bytes("EDIT"), list_of(255, numbers));
}

TEST_F(ListFileTest, HeaderAndCriteriaWritesKeepTheRestOfTheFile) {
  add_people(3);
  std::string bytes = header(1, "MAIL", 4, "    ", "    ", 20, 0x5A) +
                      list_bytes::criterion('S', 1, "NY", 'E', 0x5A) + blank_criteria(9) + list_bytes::entries({2});
  write_list("AUTO", bytes);
  ASSERT_TRUE(start_test_console());
  ASSERT_TRUE(open_list("", ListRequirement::automatic, false, "T:\\AUTO.LST"));
  ASSERT_TRUE(read_list_criterion(1));
  EXPECT_EQ(open_list_file.criterion.field_code, 'S');
  open_list_file.criterion.field_code = 'C';
  ASSERT_TRUE(write_list_criterion(1));
  open_list_file.header.sort_codes = {'Z', ' ', ' ', ' '};
  ASSERT_TRUE(write_list_header());
  EXPECT_TRUE(list_sorted_by_zip());
  close_list();
  bytes[14] = 'Z';
  bytes[24] = 'C';
  EXPECT_EQ(list_file_bytes("AUTO"), bytes);
}

TEST_F(ListFileTest, OutOfDateListAnsweredNoIsMarkedCurrent) {
  add_people(3);
  control_record.change_counter = 9;
  const std::string bytes = list_of(1, {1, 2}, 4);
  struct Case {
    bool auto_update;
    bool offer;
    const char* keys;
    uint32_t stamp_after;
    bool asked;
  };
  for (const Case& c : {Case{true, true, "<SNAP> \"N\"", 9, true}, Case{false, true, "", 4, false},
                        Case{true, false, "", 4, false}}) {
    write_list("OLD", bytes);
    settings.list_auto_update = c.auto_update;
    ASSERT_TRUE(start_test_console(c.keys));
    ASSERT_TRUE(open_list("", ListRequirement::any, c.offer, "T:\\OLD.LST"));
    close_list();
    EXPECT_EQ(list_file_bytes("OLD").substr(10, 4), list_bytes::le32(c.stamp_after));
    const std::vector<std::string> shown = messages_shown();
    EXPECT_EQ(!shown.empty() && shown[0] == "LIST may need to be updated", c.asked);
    EXPECT_EQ(list_file_bytes("OLD").substr(24), bytes.substr(24));
  }
  // Marked current: no question the second time.
  settings.list_auto_update = true;
  write_list("OLD", list_of(1, {1, 2}, 9));
  ASSERT_TRUE(start_test_console(""));
  ASSERT_TRUE(open_list("", ListRequirement::any, true, "T:\\OLD.LST"));
  close_list();
}

}  // namespace
