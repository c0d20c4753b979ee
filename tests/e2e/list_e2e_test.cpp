// The List Manager through the real program on the headless console, as a
// new user works with it: automatic lists by criteria and of all addresses,
// the update offered after the database changed, Update List, merging and
// erasing. Every list file is checked byte by byte against a fixture laid out
// by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/address_codec.h"
#include "db/address_operations.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "tests/e2e/run_qnb.h"
#include "tests/e2e/screen_text.h"
#include "tests/lists/list_bytes.h"

namespace fs = std::filesystem;
using list_bytes::blank_criteria;
using list_bytes::criterion;
using list_bytes::entries;
using list_bytes::header;

namespace {

// The first member is the program's argument list, so MAIL opens at once. The /0 test copies these
// options and inserts its switch ahead of that name.
const QnbOptions k_options{{"MAIL"}, {}, false, true, 60};
// From the main menu to the end of the program.
const std::string k_leave = " <ESC> \"N\" \"Y\" <SPACE>";

// Holds the values the list criteria look at. zip9 is nine digits without a dash, so a
// zip-plus-four test on "1234" looks at its last four. An empty street2 leaves that field blank.
struct Person {
  const char* last;
  const char* state;
  const char* zip9;
  const char* street2;
};

// Ten addresses; 8 is deleted.
const std::vector<Person> k_people = {
    {"Smith", "NY", "100010000", ""},       {"Smythe", "CA", "900001234", ""},
    {"Jones", "NY", "100020000", "2nd Floor"}, {"Small", "NY", "100030000", ""},
    {"Brown", "TX", "750000000", ""},       {"Smith", "NY", "100040000", ""},
    {"Smith", "NY", "100050000", ""},       {"Smith", "NY", "100061234", ""},
    {"Lee", "TX", "750011234", ""},         {"King", "CA", "900020000", "top floor"},
};

// Overwrites the start of a field in the fixed-width form. No terminator is written and the rest
// keeps what blank_form put there. Text must fit the field, since the width isn't checked and the
// copy would run on into the next one.
void put(AddressForm& form, int field, const std::string& text) {
  text.copy(form.data() + k_address_field[field].offset, text.size());
}

// Fills the storage code's global path and handles, so one database is open at a time and
// close_database must follow. The drive variable is overwritten because each test directory is
// new. The path must be split before the files are opened, and the control record is read through
// those handles.
void open_files(const fs::path& dir) {
  setenv("QNB_DRIVE_T", dir.c_str(), 1);
  db_path = "T:\\MAIL";
  split_database_path();
  address_handle = open_database_file(1);
  key_handle = open_database_file(2);
  long_field_handle = open_database_file(3);
  ASSERT_TRUE(read_control_record());
}

// Stores the people after the last address, with the program's storage code.
void add_people(const std::vector<Person>& people) {
  // Addresses are numbered in the order they are stored: Smith, first in k_people, becomes 1 and
  // Lee becomes 9. The expected list entries rest on this order.
  for (const Person& p : people) {
    AddressForm form = blank_form();
    put(form, 2, "Pat");
    put(form, 4, p.last);
    put(form, 9, p.state);
    put(form, 10, p.zip9);
    put(form, 6, p.street2);
    ASSERT_EQ(store_new_address(form), AddressResult::stored);
  }
}

void build_database(const fs::path& dir) {
  setenv("QNB_DRIVE_T", dir.c_str(), 1);
  db_path = "T:\\MAIL";
  split_database_path();
  max_addresses = 50;
  key_table_size = 50;
  ASSERT_TRUE(create_database_files());
  open_files(dir);
  add_people(k_people);
  // Address 8 is a Smith in NY with zip ending 1234, so it would meet the NYX criteria if deleted
  // addresses weren't skipped. Nine of the ten addresses remain, hence "out of     9" in the
  // messages.
  ASSERT_EQ(delete_address(8), AddressResult::deleted);
  ASSERT_TRUE(write_control_record());
  close_database();
}

// Another session adds an address and commits: the counter moves on.
void change_database(const fs::path& dir) {
  open_files(dir);
  add_people({{"Smith", "NY", "100070000", ""}});
  // Storing addresses doesn't move the counter: after the ten of build_database the lists are
  // still stamped 0. Stepping it here makes those lists out of date, and it must reach the control
  // record before the files close.
  ++control_record.change_counter;
  ASSERT_TRUE(write_control_record());
  close_database();
}

// The first line of the message box on show, or "".
std::string list_box_text(const ScreenDump& d) {
  std::string r = row(d, 11);
  if (r.find("\u2551") == std::string::npos) return "";
  // The frame character takes three bytes in UTF-8, so three are replaced by one space. Each pass
  // removes one frame character, which ends the loop; the blanks at both ends are trimmed
  // afterwards.
  for (size_t at; (at = r.find("\u2551")) != std::string::npos;) r.replace(at, 3, " ");
  const size_t first = r.find_first_not_of(' ');
  return first == std::string::npos ? "" : r.substr(first, r.find_last_not_of(' ') - first + 1);
}

// Snaps count from 1 and the run holds one dump more than the script asks for, so the loop stops
// at size - 1: 16 dumps give the 15 texts compared below.
std::vector<std::string> boxes(const QnbRun& run) {
  std::vector<std::string> texts;
  for (size_t i = 1; i < run.dumps.size(); ++i) texts.push_back(list_box_text(run.snap(i)));
  return texts;
}

// The conditions combine strictly from left to right, '&' as and, '+' as or: (((NY and SM*) or
// *FLOOR) and # <= 6) or 1234. Address 7, a Smith in NY, passes the first part but fails # <= 6,
// and its zip ends in 0000, so it stays out. Address 2 is in CA and gets in by 1234 alone. Five
// blank criteria fill up the ten places.
const std::string k_nyx_criteria = criterion('S', 1, "NY", '&') + criterion('L', 1, "SM*", '+') +
                                   criterion('2', 1, "*FLOOR", '&') + criterion('#', 5, "6", '+') +
                                   criterion('9', 1, "1234", 'E') + blank_criteria(5);

TEST(ListE2E, NewUserCreatesUpdatesMergesAndErasesLists) {
  TempDir dir;
  build_database(dir.path);
  // Lists of another database and with another mark are never offered.
  std::ofstream(dir / "OTHER.LST", std::ios::binary)
      << header(1, "OTHERDB", 0) + blank_criteria() + entries({1});
  // This list names MAIL, so the mark 21 is what gets it refused, not its database.
  std::ofstream(dir / "BADMARK.LST", std::ios::binary)
      << header(1, "MAIL", 0, "    ", "    ", 21) + blank_criteria() + entries({1});

  // Each SNAP is checked below by its position, so adding one shifts the numbers after it. The TX
  // list is typed with a small s, a blank before the equals sign and END instead of a
  // continuation, and must still be stored as S, condition 1 and E.
  const std::string create =
      "\"L\" <SNAP> \"C\" <SNAP> \"nyx\" <RET> <SNAP> \"A\" <SNAP> \"N\""
      " \"S\" \"= \" \"NY\" <RET> \"&\"   \"L\" \"= \" \"SM*\" <RET> \"+\"   \"2\" \"= \" \"*floor\" <RET> \"&\""
      " \"#\" \"<=\" \"6\" <RET> \"+\"   \"9\" \"= \" \"1234\" <RET> \"e\" <SNAP> <END> <SNAP> <SPACE>"
      " \"C\" \"ALL\" <RET> \"A\" \"Y\" <SNAP> <SPACE>"
      " \"C\" \"TX\" <RET> \"A\" \"N\" \"s\" \" =\" \"TX\" <END> <SPACE>"
      " <ESC>";
  const QnbRun first = run_qnb_in(dir.path, create + k_leave, k_options);
  ASSERT_EQ(first.exit_code, 0);
  EXPECT_NE(row(first.snap(1), 3).find("LIST MANAGER"), std::string::npos);
  EXPECT_EQ(row(first.snap(2), 12), std::string(17, ' ') + "Enter the name of the LIST you wish to create:");
  EXPECT_EQ(list_box_text(first.snap(3)), "Which type of LIST do you want to create?");
  EXPECT_EQ(list_box_text(first.snap(4)), "Do you want to select ALL addresses");
  // Taken before END, so the entries still show as typed, with a small e. The first criterion is
  // on row 14, which puts the third on row 16 and the first unused one on row 19.
  const ScreenDump& criteria = first.snap(5);
  EXPECT_EQ(row(criteria, 1), "             FIELDS                    SELECTION CONDITIONS       CONTINUATION");
  EXPECT_EQ(row(criteria, 5), " L - Last name     Z/9 - Zip code       <  Less than                E - END");
  EXPECT_EQ(row(criteria, 11), " 6 - Comment #3      # - Address #");
  EXPECT_EQ(row(criteria, 13), "            FIELD    CONDITION        VALUE              CONTINUATION");
  EXPECT_EQ(row(criteria, 16), "             [2]        [= ]    [*floor              ]        [&]");
  EXPECT_EQ(row(criteria, 18), "             [9]        [= ]    [1234                ]        [e]");
  EXPECT_EQ(row(criteria, 19), "             [ ]        [  ]    [                    ]        [ ]");
  EXPECT_EQ(list_box_text(first.snap(6)), "The LIST has been created with     6 out of     9 addresses");
  EXPECT_EQ(list_box_text(first.snap(7)), "The LIST has been created with     9 out of     9 addresses");

  // Criteria as typed (codes and continuations upper-cased, values kept).
  std::string nyx = k_nyx_criteria;
  // A criterion takes 24 bytes with its value from byte 2, so the third value starts at 2 * 24 + 2
  // = 50.
  nyx.replace(2 * 24 + 2, 6, "*floor");
  EXPECT_EQ(read_text_file(dir / "NYX.LST"), header(1, "MAIL", 0) + nyx + entries({1, 2, 3, 4, 6, 9}));
  EXPECT_EQ(read_text_file(dir / "ALL.LST"), header(0, "MAIL", 0) + blank_criteria() + entries({1, 2, 3, 4, 5, 6, 7, 9, 10}));
  EXPECT_EQ(read_text_file(dir / "TX.LST"),
            header(1, "MAIL", 0) + criterion('S', 1, "TX", 'E') + blank_criteria(9) + entries({5, 9}));

  change_database(dir.path);  // address 11, counter 1

  // The fourteen RETURNs step through the criteria fields, four to a row: three rows make 12, and
  // two more reach the value of the fourth row, the 6 that becomes 7.
  const std::string work =
      "\"L\" \"U\" <SNAP> \"N\" <RET> <SNAP>"
      " <RET> <RET> <RET> <RET> <RET> <RET> <RET> <RET> <RET> <RET> <RET> <RET> <RET> <RET> <C-C> \"7\" <END>"
      " <SNAP> <SPACE>"
      // Merge: ALL is out of date and updated, TX too and kept as it is.
      " \"M\" \"A\" <RET> <SNAP> \"Y\" <SNAP> <SPACE> \"T\" <RET> <SNAP> \"N\" \"BOTH\" <RET> <SNAP> <SPACE>"
      " \"M\" \"N\" <RET> \"T\" <RET> <SNAP> \"NT\" <RET> <SNAP> <SPACE>"
      " \"E\" \"B\" <RET> <SNAP> \"Y\" <SNAP> <SPACE>"
      " <ESC>"
      // Typed names while a macro records: the refused lists.
      " <SF9> \"m1\" <RET> \"L\" \"U\" \"OTHER\" <RET> <SNAP> <ESC> <SNAP> <ESC> <ESC> <ESC>"
      " <SF9> \"m2\" <RET> \"L\" \"U\" \"BADMARK\" <RET> <SNAP> <ESC> <SNAP> <ESC> <ESC> <ESC>";
  const QnbRun second = run_qnb_in(dir.path, work + k_leave, k_options);
  ASSERT_EQ(second.exit_code, 0);
  // OTHER and BADMARK lie in the same directory but must be missing from this row.
  const ScreenDump& picker = second.snap(1);
  EXPECT_NE(row(picker, 1).find("Select the LIST you want to update:"), std::string::npos);
  EXPECT_EQ(row(picker, 5), "     ALL       NYX       TX");
  // The stored criteria come back: conditions in their stored form.
  EXPECT_EQ(row(second.snap(2), 15), "             [L]        [= ]    [SM*                 ]        [+]");
  EXPECT_EQ(row(second.snap(2), 17), "             [#]        [<=]    [6                   ]        [+]");
  const std::vector<std::string> shown = boxes(second);
  // The empty texts belong to the picker, the criteria screen and the merge screen, which have no
  // box on row 11. BOTH has 10 addresses because 5 and 9 of TX are already in ALL; NT has 7 + 2 -
  // 1 = 8, since 9 is in both lists.
  const std::vector<std::string> expected = {
      "",
      "",
      "The LIST has been updated with     7 out of    10 addresses",
      "LIST may need to be updated",
      "The LIST has been updated with    10 out of    10 addresses",
      "LIST may need to be updated",
      "The merge is complete - there are 10 addresses in LIST BOTH",
      "",
      "The merge is complete - there are 8 addresses in LIST NT",
      "You are about to erase BOTH",
      "BOTH.LST has been erased",
      "Cannot continue MACRO - error encountered",
      "LIST belongs to QNB Database OTHERDB",
      "Cannot continue MACRO - error encountered",
      "LIST is not compatible with QNB Plus",
  };
  // Must stop the test on a difference, because the loop below indexes both vectors by one count.
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(shown[i], expected[i]) << "snap " << i + 1;
  EXPECT_NE(row(second.snap(8), 15).find("Merging     7 addresses from LIST NYX"), std::string::npos);
  EXPECT_NE(row(second.snap(8), 16).find("Merging     2 addresses from LIST TX"), std::string::npos);

  // With the limit at 7, address 7 now passes. The new address 11 is a Smith in NY too, but fails
  // # <= 7 and its zip ends in 0000.
  nyx.replace(3 * 24 + 2, 1, "7");
  EXPECT_EQ(read_text_file(dir / "NYX.LST"), header(1, "MAIL", 1) + nyx + entries({1, 2, 3, 4, 6, 7, 9}));
  EXPECT_EQ(read_text_file(dir / "ALL.LST"),
            header(0, "MAIL", 1) + blank_criteria() + entries({1, 2, 3, 4, 5, 6, 7, 9, 10, 11}));
  // Refused: marked current without a rebuild.
  EXPECT_EQ(read_text_file(dir / "TX.LST"),
            header(1, "MAIL", 1) + criterion('S', 1, "TX", 'E') + blank_criteria(9) + entries({5, 9}));
  // A merge keeps the order of the first list and appends what is new from the second: 9 is not
  // repeated and 5 comes last, unsorted.
  EXPECT_EQ(read_text_file(dir / "NT.LST"),
            header(255, "MAIL", 1) + blank_criteria() + entries({1, 2, 3, 4, 6, 7, 9, 5}, false));
  EXPECT_FALSE(fs::exists(dir / "BOTH.LST"));
}

TEST(ListE2E, LeavingANewListsCriteriaKeepsAValidEmptyListOnlyWithSlashZero) {
  for (const bool keep : {false, true}) {
    // A fresh directory for each pass, so that a list kept by one can't be mistaken for the
    // other's result.
    TempDir dir;
    build_database(dir.path);
    QnbOptions options = k_options;
    if (keep) options.args.insert(options.args.begin(), "/0");
    const QnbRun run = run_qnb_in(dir.path, "\"L\" \"C\" \"EMPTY\" <RET> \"A\" \"N\" <ESC> <ESC>" + k_leave, options);
    ASSERT_EQ(run.exit_code, 0);
    ASSERT_EQ(fs::exists(dir / "EMPTY.LST"), keep);
    if (keep) {
      // Kept lists must be complete files: current stamp, ten blank criteria and a count of zero.
      EXPECT_EQ(read_text_file(dir / "EMPTY.LST"), header(1, "MAIL", 0) + blank_criteria() + entries({}));
    }
  }
}

}  // namespace
