// Find Duplicate Addresses and One Address a Household through the real
// program on the headless console: a merge that takes a field from the other
// address, its Undo giving back every byte of the three database files, and
// a list that names a merged-away address showing it as a hole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "db/db_state.h"
#include "db/database.h"
#include "lists/household_list.h"
#include "tests/e2e/db_build.h"
#include "tests/e2e/run_qnb.h"
#include "tests/e2e/screen_text.h"

namespace fs = std::filesystem;

namespace {

const QnbOptions k_options{{"MAIL"}, {{"QNB_FREE_BYTES", "5000000"}}, false, true, 60};

// From a screen of a manager's menu to the end of the program.
constexpr const char* k_quit = " <ESC> <ESC> <ESC> \"N\" \"Y\" <SPACE>";

AddressForm form_with(std::initializer_list<std::pair<int, std::string>> fields) {
  AddressForm form = blank_form();
  for (const auto& [field, text] : fields) text.copy(form.data() + k_address_field[field].offset, text.size());
  return form;
}

// The whole screen, for a failure message.
std::string screen_text(const ScreenDump& d) {
  std::string text = d.header + "\n";
  for (const std::string& r : d.rows) text += r + "\n";
  return text;
}

// count screen cells of a dump's row from column col (1-based); each cell is
// one UTF-8 character.
std::string cells(const std::string& row_text, int col, int count) {
  std::string out;
  int at = 1;
  for (size_t i = 0; i < row_text.size();) {
    size_t len = 1;
    const auto lead = static_cast<unsigned char>(row_text[i]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    if (at >= col && at < col + count) out += row_text.substr(i, len);
    i += len;
    ++at;
  }
  while (at < col + count) {
    if (at >= col) out += ' ';
    ++at;
  }
  return out;
}

bool box_shows(const ScreenDump& d, const std::string& text) { return row(d, 11).find(text) != std::string::npos; }

struct DatabaseFiles {
  std::string qn1, qn2, qn3;
  bool operator==(const DatabaseFiles&) const = default;
};

DatabaseFiles files_of(const fs::path& dir) {
  return {read_text_file(dir / "MAIL.QN1"), read_text_file(dir / "MAIL.QN2"), read_text_file(dir / "MAIL.QN3")};
}

uint8_t status_of(const std::string& qn1, unsigned n) { return static_cast<uint8_t>(qn1.at(64 + (n - 1) * 148 + 123)); }
std::string field_of(const std::string& qn1, unsigned n, int field) {
  const AddressField& f = k_address_field[field];
  return qn1.substr(64 + (n - 1) * 148 + static_cast<size_t>(f.record_offset), static_cast<size_t>(f.width));
}

class DuplicatesE2E : public ::testing::Test {
protected:
  void SetUp() override {
    build_database(dir_.path,
                   {form_with({{2, "Robert"}, {4, "Smith"}, {5, "12 Oak Street"}, {10, "12345"}}),
                    form_with({{2, "Mary"}, {4, "Jones"}, {5, "3 Elm Rd"}, {10, "12345"}}),
                    form_with({{2, "BOB"}, {4, "SMITH"}, {5, "12 Oak St."}, {10, "12345"}, {11, "6789"},
                               {19, "Met at the fair"}}),
                    form_with({{2, "Robert"}, {4, "Smith"}, {5, "14 Oak St"}, {10, "12345"}})});
    // A manual list of all four, written by the program's own list writer.
    ASSERT_TRUE(open_database_files());
    ASSERT_TRUE(read_control_record());
    ASSERT_TRUE(write_manual_list("T:\\PICKS.LST", {1, 2, 3, 4}));
    ASSERT_TRUE(write_manual_list("T:\\MIXED.LST", {3, 2, 4, 1}));
    close_database();
  }
  TempDir dir_;
};

// Special Functions, Find Duplicate Addresses, the same person.
constexpr const char* k_find = "\"S\" \"F\" \"P\" ";
// Down to the Zip code line and take it from the other address.
constexpr const char* k_take_zip = "<DOWN> <DOWN> <DOWN> <DOWN> <DOWN> <DOWN> <DOWN> <DOWN> <DOWN> \"T\" ";

TEST_F(DuplicatesE2E, MergeTakesAFieldAndUndoGivesBackEveryByte) {
  const DatabaseFiles before = files_of(dir_.path);
  // The zip line, then Comment 1 three lines down: the kept address gets a
  // new long-field record, which Undo must cut off again.
  const std::string keys = std::string(k_find) + "<SNAP> " + k_take_zip + "<DOWN> <DOWN> <DOWN> \"T\" " +
                           "<SNAP> <END> <SNAP> \"Y\" <SNAP> <SPACE> <SNAP> <SPACE> <SNAP> <F9> <SNAP> <SPACE> <SNAP>";
  const QnbRun run = run_qnb_in(dir_.path, keys + k_quit, k_options);
  ASSERT_EQ(run.exit_code, 0) << screen_text(run.snap(0));
  // The group: 1 kept, 3 beside it, the differing lines marked; 4 (next
  // door) is no part of it.
  const ScreenDump& group = run.snap(1);
  EXPECT_NE(row(group, 3).find("FIND DUPLICATE ADDRESSES"), std::string::npos);
  EXPECT_NE(row(group, 5).find("Group 1 of 1"), std::string::npos) << row(group, 5);
  EXPECT_NE(row(group, 5).find("Keep #1"), std::string::npos);
  EXPECT_NE(row(group, 5).find("Other #3 (1 of 1)"), std::string::npos);
  EXPECT_EQ(cells(row(group, 7), 2, 13), "*First name  ");
  EXPECT_EQ(cells(row(group, 6), 2, 6), " Title");
  EXPECT_EQ(cells(row(group, 15), 2, 9), "*Zip code");
  EXPECT_EQ(cells(row(group, 15), 17, 10), "12345     ");
  EXPECT_EQ(cells(row(group, 15), 49, 10), "12345-6789");
  EXPECT_EQ(cells(row(group, 18), 2, 10), "*Comment 1");
  EXPECT_EQ(cells(row(group, 18), 49, 15), "Met at the fair");
  // Taken: the line no longer differs.
  EXPECT_EQ(cells(row(run.snap(2), 15), 2, 1), " ");
  EXPECT_EQ(cells(row(run.snap(2), 15), 17, 10), "12345-6789");
  EXPECT_TRUE(box_shows(run.snap(3), "You are about to merge 2 addresses into address #1"));
  EXPECT_TRUE(box_shows(run.snap(4), "Addresses merged"));
  EXPECT_TRUE(box_shows(run.snap(5), "No more duplicate addresses"));
  EXPECT_NE(row(run.snap(6), 11).find("No more duplicate addresses"), std::string::npos);
  EXPECT_TRUE(box_shows(run.snap(7), "Previous merge undone"));
  EXPECT_NE(row(run.snap(8), 5).find("Other #3"), std::string::npos);  // the group is back
  EXPECT_TRUE(files_of(dir_.path) == before);
}

// Two spellings of one last name are two keys of the index: the merge frees
// one slot and moves the kept address into the other chain; Undo puts the
// slots, the chains and the count of names back as they were.
TEST(DuplicatesUndoE2E, KeySlotsAndChainsComeBack) {
  TempDir dir;
  build_database(dir.path, {form_with({{2, "Pat"}, {4, "O'Brien"}, {5, "5 Elm St"}, {10, "11111"}}),
                            form_with({{2, "Pat"}, {4, "OBrien"}, {5, "5 Elm Street"}, {10, "11111"}}),
                            form_with({{2, "Kim"}, {4, "O'Brien"}, {5, "9 Bay Rd"}, {10, "22222"}})});
  const DatabaseFiles before = files_of(dir.path);
  // Take the Last name of 2 into 1, merge, then undo.
  const std::string keys = std::string(k_find) + "<DOWN> <DOWN> <DOWN> \"T\" <END> \"Y\" <SPACE> <SPACE>" +
                           " <SNAP> <F9> <SPACE> <ESC>";
  const QnbRun run = run_qnb_in(dir.path, keys + std::string(" <ESC> <ESC> \"N\" \"Y\" <SPACE>"), k_options);
  ASSERT_EQ(run.exit_code, 0) << screen_text(run.snap(0));
  EXPECT_NE(row(run.snap(1), 11).find("No more duplicate addresses"), std::string::npos);
  const DatabaseFiles after = files_of(dir.path);
  EXPECT_EQ(after.qn2, before.qn2);
  EXPECT_EQ(after.qn1, before.qn1);
  EXPECT_EQ(after.qn3, before.qn3);
  // The same merge kept does change the index.
  const std::string kept = std::string(k_find) + "<DOWN> <DOWN> <DOWN> \"T\" <END> \"Y\" <SPACE> <SPACE> <ESC>";
  ASSERT_EQ(run_qnb_in(dir.path, kept + std::string(" <ESC> <ESC> \"N\" \"Y\" <SPACE>"), k_options).exit_code, 0);
  EXPECT_NE(files_of(dir.path).qn2, before.qn2);
  EXPECT_EQ(status_of(files_of(dir.path).qn1, 2), 2);
}

TEST_F(DuplicatesE2E, EscDuringTheScanAsksAndStops) {
  const std::string keys = std::string("\"S\" \"F\" \"P\" ~<ESC> <SNAP> \"N\" <SNAP>") + " <ESC> \"N\" \"Y\" <SPACE>";
  const QnbRun run = run_qnb_in(dir_.path, keys + std::string(" <ESC> \"N\" \"Y\" <SPACE>"), k_options);
  EXPECT_TRUE(box_shows(run.snap(1), "You have interrupted the search process"));
  EXPECT_NE(row(run.snap(1), 7).find("Reading address     4 of     4"), std::string::npos) << row(run.snap(1), 7);
  // Back on the menu, no group shown.
  EXPECT_NE(row(run.snap(2), 3).find("SPECIAL FUNCTIONS"), std::string::npos);
  EXPECT_FALSE(run.shows("Group 1 of 1"));
}

TEST_F(DuplicatesE2E, AReadOnlySessionLooksButNeitherMergesNorUndoes) {
  const DatabaseFiles before = files_of(dir_.path);
  const int fd = ::open((dir_ / "MAIL.QN1").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // another session holds it
  const std::string keys = std::string("\"Y\" ") + k_find + "<SNAP> <END> <SNAP> <ESC> <F9> <SNAP> <ESC>";
  const QnbRun run = run_qnb_in(dir_.path, keys + k_quit, k_options);
  ::close(fd);
  ASSERT_EQ(run.exit_code, 0) << screen_text(run.snap(0));
  EXPECT_NE(row(run.snap(1), 5).find("Group 1 of 1"), std::string::npos);
  EXPECT_TRUE(box_shows(run.snap(2), "Database has read only access"));
  EXPECT_TRUE(box_shows(run.snap(3), "Database has read only access"));
  EXPECT_TRUE(files_of(dir_.path) == before);
}

TEST_F(DuplicatesE2E, KeptMergeDeletesTheOtherAndTheListSkipsIt) {
  const DatabaseFiles before = files_of(dir_.path);
  const std::string keys = std::string(k_find) + k_take_zip + "<END> \"Y\" <SPACE> <SPACE> <ESC>" +
                           " <ESC> \"L\" \"D\" \"PICKS\" <RET> <SNAP> <F3> <SNAP> <F3> <SNAP>";
  const QnbRun run = run_qnb_in(dir_.path, keys + k_quit, k_options);
  ASSERT_EQ(run.exit_code, 0) << screen_text(run.snap(0));
  const DatabaseFiles after = files_of(dir_.path);
  EXPECT_EQ(status_of(after.qn1, 3), 2);
  EXPECT_EQ(field_of(after.qn1, 1, 11), "6789");
  EXPECT_EQ(field_of(after.qn1, 1, 2).substr(0, 6), "Robert");
  EXPECT_EQ(status_of(after.qn1, 4), status_of(before.qn1, 4));
  // The change was committed: the change counter moved on by one.
  EXPECT_EQ(static_cast<uint8_t>(after.qn1[25]), static_cast<uint8_t>(before.qn1[25]) + 1);
  // The list still names 3; its display passes over it, from 2 to 4.
  std::vector<std::string> shown;
  for (size_t s = 1; s <= 3; ++s) shown.push_back(row(run.snap(s), 3));
  EXPECT_NE(shown[0].find("Address #1"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("Address #2"), std::string::npos) << shown[1];
  EXPECT_NE(shown[2].find("Address #4"), std::string::npos) << shown[2];
}

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }

// A manual list of MAIL laid out from its format: header, ten blank
// criteria, the count and the entries.
std::string manual_list_bytes(uint32_t stamp, const std::vector<uint16_t>& entries) {
  std::string b;
  b += static_cast<char>(255);
  b += std::string("MAIL") + std::string(5, '\0');
  b += le16(stamp & 0xFFFF) + le16(stamp >> 16);
  b += std::string(8, ' ');
  b += static_cast<char>(20);
  b += '\0';
  b += std::string(240, ' ');
  b += le16(static_cast<unsigned>(entries.size()));
  for (const uint16_t e : entries) b += le16(e);
  return b;
}

TEST_F(DuplicatesE2E, OneAddressAHouseholdKeepsTheLowestNumberOfEachDoorInListOrder) {
  const std::string keys = "\"L\" \"O\" \"MIXED\" <RET> <SNAP> \"HOMES\" <RET> <SNAP> <SPACE>"
                           " \"O\" \"HOMES\" <RET> \"MIXED\" <RET> <SNAP> <ESC> <ESC> <ESC>";
  const QnbRun run = run_qnb_in(dir_.path, keys + std::string(" <ESC> \"N\" \"Y\" <SPACE>"), k_options);
  ASSERT_EQ(run.exit_code, 0) << screen_text(run.snap(0));
  EXPECT_NE(row(run.snap(1), 3).find("ONE ADDRESS A HOUSEHOLD"), std::string::npos);
  EXPECT_NE(row(run.snap(1), 8).find("4 addresses in LIST MIXED"), std::string::npos);
  EXPECT_TRUE(box_shows(run.snap(2), "There are 3 addresses in LIST HOMES, one a household"));
  // 3 and 1 share a door (12 Oak St and 12 Oak Street): 1, the lower, is
  // kept where 1 stood.
  const uint32_t stamp = static_cast<uint8_t>(read_text_file(dir_ / "MAIL.QN1")[25]);
  EXPECT_EQ(read_text_file(dir_ / "HOMES.LST"), manual_list_bytes(stamp, {2, 4, 1}));
  // The source cannot be written over.
  EXPECT_TRUE(box_shows(run.snap(3), "MIXED is the LIST being read"));
  EXPECT_EQ(read_text_file(dir_ / "MIXED.LST"), manual_list_bytes(stamp, {3, 2, 4, 1}));
}

}  // namespace
