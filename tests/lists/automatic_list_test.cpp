// Building automatic lists: what is selected, the counters and the notice,
// stopping, and the update offered by open_list.
#include "lists/automatic_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/record_io.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "shell/shell_state.h"
#include "tests/lists/list_fixture.h"

namespace {

class AutomaticListTest : public ListTest {
protected:
  void mark_deleted(uint16_t n) {
    AddressRecord r;
    ASSERT_TRUE(read_address(r, n));
    r.status = k_status_deleted;
    ASSERT_TRUE(write_address(r, n));
  }

  static CheckedCriteria checked_of(const std::vector<SelectionCriterion>& rows) {
    CheckedCriteria c;
    for (SelectionCriterion& r : c.records) r = blank_criterion();
    for (size_t i = 0; i < rows.size(); ++i) c.records[i] = rows[i];
    c.rows = static_cast<int>(rows.size());
    c.kind = rows.empty() ? ListKind::all_addresses : ListKind::by_criteria;
    return c;
  }

  static SelectionCriterion row(char code, uint8_t condition, const std::string& value, char continuation = 'E') {
    SelectionCriterion c = blank_criterion();
    c.field_code = code;
    c.condition = condition;
    value.copy(c.value.data(), value.size());
    c.continuation = continuation;
    return c;
  }

  // Builds into a new list NEW and returns its entries as stored.
  std::vector<unsigned> build(const CheckedCriteria& checked, const std::string& keys = "<SNAP> <ESC>") {
    EXPECT_TRUE(start_test_console(keys));
    EXPECT_TRUE(create_list_file("T:\\NEW.LST"));
    EXPECT_TRUE(start_new_list(checked.kind));
    EXPECT_TRUE(store_criteria(checked));
    build_list(checked, false);
    EXPECT_TRUE(commit_list_rewrite());
    close_list();
    EXPECT_TRUE(start_test_console(""));
    EXPECT_TRUE(open_list("", ListRequirement::automatic, false, "T:\\NEW.LST"));
    const std::vector<unsigned> found = walk();
    close_list();
    return found;
  }
};

TEST_F(AutomaticListTest, TheNoticeCountsExaminedAddressesWithoutTheDeleted) {
  add_people(10);
  mark_deleted(2);
  mark_deleted(5);
  // #<=6 & not Name1: 3, 4 and 6 (2 and 5 deleted).
  const std::vector<unsigned> found =
      build(checked_of({row('#', 5, "6", '&'), row('L', 6, "NAME1", 'E')}), "<SNAP> <SPACE>");
  EXPECT_EQ(found, (std::vector<unsigned>{3, 4, 6}));
  EXPECT_EQ(messages_shown().size(), 0u);  // the console was restarted to read the list back
}

TEST_F(AutomaticListTest, NoticeTexts) {
  add_people(10);
  mark_deleted(2);
  mark_deleted(5);
  ASSERT_TRUE(start_test_console("<SNAP> <SPACE>"));
  ASSERT_TRUE(create_list_file("T:\\N.LST"));
  const CheckedCriteria some = checked_of({row('#', 5, "6", '&'), row('L', 6, "NAME1", 'E')});
  EXPECT_TRUE(store_criteria(some));
  EXPECT_EQ(build_list(some, false), 3);
  EXPECT_EQ(messages_shown().at(0), "The LIST has been created with     3 out of     8 addresses");

  ASSERT_TRUE(start_test_console("<SNAP> <ESC>"));
  const CheckedCriteria none = checked_of({row('L', 1, "NOBODY")});
  EXPECT_TRUE(store_criteria(none));
  EXPECT_EQ(build_list(none, true), 0);
  EXPECT_EQ(messages_shown().at(0), "No addresses have been found for the LIST");
  EXPECT_TRUE(commit_list_rewrite());
  close_list();
  EXPECT_EQ(list_file_bytes("N").substr(264, 2), list_bytes::le16(0));
}

TEST_F(AutomaticListTest, AllAddressesListSkipsOnlyTheDeleted) {
  add_people(6);
  mark_deleted(6);
  mark_deleted(1);
  EXPECT_EQ(build(checked_of({}), "<SNAP> <SPACE>"), (std::vector<unsigned>{2, 3, 4, 5}));
}

TEST_F(AutomaticListTest, LongFieldsAreReadFromTheLongFieldFile) {
  // Street line 2 only on some addresses, stored in the long-field file.
  for (int i = 1; i <= 30; ++i) {
    AddressForm form = blank_form();
    const std::string last = "Name" + std::to_string(i);
    last.copy(form.data() + k_address_field[4].offset, last.size());
    const std::string street2 = i % 3 == 0 ? "Suite " + std::to_string(i) : "";
    street2.copy(form.data() + k_address_field[6].offset, street2.size());
    add_form(form);
  }
  EXPECT_TRUE(write_control_record());
  std::vector<unsigned> expected;
  for (unsigned i = 3; i <= 30; i += 3) expected.push_back(i);
  EXPECT_EQ(build(checked_of({row('2', 1, "SUITE*")}), "<SNAP> <SPACE>"), expected);
  EXPECT_EQ(build(checked_of({row('2', 1, "")}), "<SNAP> <SPACE>").size(), 20u);
}

TEST_F(AutomaticListTest, CountersEvery21stAddressAndStoppingKeepsWhatWasSelected) {
  add_people(250);
  // ESC typed ahead stops after the first group of 100; N answers "continue?".
  ASSERT_TRUE(start_test_console("~<ESC> <SNAP> \"N\" <SNAP> <SPACE>"));
  ASSERT_TRUE(create_list_file("T:\\STOP.LST"));
  const CheckedCriteria all = checked_of({});
  EXPECT_TRUE(store_criteria(all));
  EXPECT_EQ(build_list(all, false), 100);
  EXPECT_TRUE(commit_list_rewrite());
  close_list();
  const std::vector<ScreenDump> dumps = parse_dumps(headless_dumps());
  ASSERT_GE(dumps.size(), 2u);
  // At the question: the counters of address 84, the last multiple of 21.
  EXPECT_EQ(dumps[0].rows[13], std::string(25, ' ') + "ADDRESS #             # IN LIST");
  EXPECT_EQ(dumps[0].rows[14], std::string(27, ' ') + "   84" + std::string(18, ' ') + "   84");
  EXPECT_EQ(messages_shown().at(1), "The LIST has been created with   100 out of   100 addresses");
  EXPECT_EQ(list_file_bytes("STOP").substr(264, 2), list_bytes::le16(100));
}

TEST_F(AutomaticListTest, AFailedBlockWriteStopsTheBuildWithoutCountingTheLostBlock) {
  add_people(300);
  write_list("FULL", list_of(0, {}));
  // A handle that cannot write stands for a full disk.
  ASSERT_TRUE(start_test_console("<SNAP> <ESC> <SNAP> <ESC> <SNAP> <ESC>"));
  open_list_file.handle = dos_open("T:\\FULL.LST", DosMode::read);
  ASSERT_NE(open_list_file.handle, k_no_handle);
  const BuildCounts counts =
      select_addresses(compile_selection(ListKind::all_addresses, checked_of({}).records, false), BuildWatch{});
  close_list();
  EXPECT_EQ(counts.selected, 0);
  EXPECT_EQ(counts.examined, 256u);  // stopped at the first full block
  // Once: the count is not written after the build stopped.
  EXPECT_EQ(messages_shown(), (std::vector<std::string>{"Disk is full"}));
  EXPECT_EQ(list_file_bytes("FULL"), list_of(0, {}));
}

TEST_F(AutomaticListTest, AcceptedUpdateRebuildsAndThenOpens) {
  add_people(4);
  control_record.change_counter = 3;
  settings.list_auto_update = true;
  // Built at stamp 1 with Name2 only; the database now has Name2 at 2.
  write_list("OLD", list_bytes::header(1, "MAIL", 1, "L   ", "A   ", 20, 0x5A) +
                        list_bytes::criterion('L', 2, "NAME2", 'E') + list_bytes::blank_criteria(9) +
                        list_bytes::entries({2, 4, 1}));
  ASSERT_TRUE(start_test_console("<SNAP> \"Y\" <SNAP> <SPACE>"));
  ASSERT_TRUE(open_list("", ListRequirement::any, true, "T:\\OLD.LST"));
  EXPECT_EQ(walk(), (std::vector<unsigned>{3, 4}));
  close_list();
  const std::vector<std::string> shown = messages_shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "LIST may need to be updated");
  EXPECT_EQ(shown[1], "The LIST has been updated with     2 out of     4 addresses");
  // New stamp, sort order forgotten, criteria as stored; block 0 written
  // whole, so the old third entry is gone.
  EXPECT_EQ(list_file_bytes("OLD"), list_bytes::header(1, "MAIL", 3, "    ", "    ", 20, 0x5A) +
                                        list_bytes::criterion('L', 2, "NAME2", 'E') +
                                        list_bytes::blank_criteria(9) + list_bytes::le16(2) + list_bytes::le16(3) +
                                        list_bytes::le16(4) + std::string(512 - 4, '\0'));
}

TEST_F(AutomaticListTest, AnUpdateThatFindsNothingErasesTheListAndThePickerFollows) {
  add_people(4);
  control_record.change_counter = 3;
  settings.list_auto_update = true;
  write_list("GONE", list_bytes::header(1, "MAIL", 1) + list_bytes::criterion('L', 1, "NOBODY", 'E') +
                         list_bytes::blank_criteria(9) + list_bytes::entries({2}));
  ASSERT_TRUE(start_test_console("<SNAP> \"Y\" <SNAP> <ESC> <SNAP> <ESC> <SNAP> <ESC>"));
  EXPECT_FALSE(open_list("", ListRequirement::any, true, "T:\\GONE.LST"));
  EXPECT_FALSE(std::filesystem::exists(list_path("GONE")));
  const std::vector<std::string> shown = messages_shown();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[1], "No addresses have been found for the LIST");
  EXPECT_EQ(shown[2], "Cannot open LIST");
}

}  // namespace
