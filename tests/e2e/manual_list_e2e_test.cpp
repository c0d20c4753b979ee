// Manual lists and sorting through the real program on the headless
// console: a user builds a list by hand, adds to it, browses, removes,
// changes, finds and sorts, and the list file is checked byte by byte after
// each session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "address/address_manager.h"
#include "db/address_codec.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "db/record_io.h"
#include "tests/e2e/db_build.h"
#include "tests/e2e/run_qnb.h"
#include "tests/e2e/screen_text.h"

namespace fs = std::filesystem;

namespace {

const QnbOptions k_options{{"MAIL"}, {{"QNB_FREE_BYTES", "5000000"}}, false, true, 60};

// From the List Manager menu to the end of the program.
constexpr const char* k_quit = " <ESC> <ESC> \"N\" \"Y\" <SPACE>";

int number_after(const ScreenDump& d, int r, const char* label) {
  std::smatch m;
  const std::string text = row(d, r);
  return std::regex_search(text, m, std::regex(std::string(label) + " *([0-9]+)")) ? std::stoi(m[1]) : -1;
}
int address_on_screen(const ScreenDump& d) { return number_after(d, 3, "Address #"); }
int position_on_screen(const ScreenDump& d) { return number_after(d, 3, "POSITION:"); }
int size_on_screen(const ScreenDump& d) { return number_after(d, 2, "SIZE:"); }

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
unsigned u16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
uint32_t u32(const std::string& b, size_t at) { return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16; }

// A list file laid out from its format: header, ten blank criteria, count,
// then the entries in whole blocks of 256.
std::string list_bytes(uint8_t kind, uint32_t stamp, const std::string& codes, const std::string& directions,
                       const std::vector<uint16_t>& entries, size_t blocks) {
  std::string b;
  b += static_cast<char>(kind);
  b += std::string("MAIL") + std::string(5, '\0');
  b += le32(stamp);
  b += codes + directions;
  b += static_cast<char>(20);
  b += '\0';
  b += std::string(240, ' ');
  b += le16(static_cast<unsigned>(entries.size()));
  std::string block(512 * blocks, '\0');
  for (size_t i = 0; i < entries.size(); ++i) block.replace(2 * i, 2, le16(entries[i]));
  return b + block;
}

AddressForm person(const std::string& first, const std::string& last, const std::string& zip = "") {
  AddressForm form = blank_form();
  first.copy(form.data() + k_address_field[2].offset, first.size());
  last.copy(form.data() + k_address_field[4].offset, last.size());
  zip.copy(form.data() + k_address_field[10].offset, zip.size());
  return form;
}

uint32_t change_counter_of(const fs::path& dir) { return u32(read_text_file(dir / "MAIL.QN1"), 25); }

struct Expected {
  int size;      // -1: not looked at
  int position;  // -1: not looked at (the add screen has none)
  int address;
  const char* box;
};

void expect_snaps(const QnbRun& run, const std::vector<Expected>& expected, size_t first = 1) {
  ASSERT_GE(run.dumps.size(), first - 1 + expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const ScreenDump& d = run.snap(first + i);
    if (expected[i].size >= 0) {
      EXPECT_EQ(size_on_screen(d), expected[i].size) << "snap " << first + i;
    }
    if (expected[i].position >= 0) {
      EXPECT_EQ(position_on_screen(d), expected[i].position) << "snap " << first + i;
    }
    EXPECT_EQ(address_on_screen(d), expected[i].address) << "snap " << first + i;
    EXPECT_EQ(box_text(d), expected[i].box) << "snap " << first + i;
  }
}

class ManualListE2E : public ::testing::Test {
protected:
  void SetUp() override {
    build_database(dir_.path, {person("Ann", "Name1", "30000"), person("Bob", "Name2", "10000"),
                               person("Cy", "Name3", "20000"), person("Dee", "Name4", "10000"),
                               person("Eve", "Name5", "10000"), person("Fay", "Name6", "20000")},
                   {5});
  }
  std::string list_file() const { return read_text_file(dir_ / "PICKS.LST"); }
  TempDir dir_;
};

TEST_F(ManualListE2E, CreateAddDisplayRemoveChangeFindAndSort) {
  const uint32_t stamp = change_counter_of(dir_.path);
  // Create PICKS by hand: 1, 2, 2 again, 3 (undone), Goto 5 (deleted) shows 6.
  std::string keys =
      "\"L\" \"C\" \"PICKS\" <RET> \"M\" <SNAP>"
      " <F6> <SNAP> <SPACE> <SNAP> <C-S> <SPACE> <F4> <F6> <SPACE> <SNAP>"
      " <F6> <SPACE> <F9> <SNAP> <SPACE> <F9> <SNAP> <ESC>"
      " <F7> \"5\" <RET> <SNAP> <F6> <SPACE> <END>";
  QnbRun run = run_qnb_in(dir_.path, keys + k_quit, k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {
                        {0, -1, 1, ""},
                        {1, -1, 1, "Current record added to list"},
                        {1, -1, 2, ""},
                        {3, -1, 3, ""},
                        {3, -1, 4, "Previous selection undone"},
                        {3, -1, 4, "Nothing to UNDO"},
                        {3, -1, 6, ""},
                    });
  EXPECT_EQ(row(run.snap(1), 3).substr(0, 12), std::string(12, ' '));  // no POSITION on the add screen
  EXPECT_EQ(list_file(), list_bytes(255, stamp, "    ", "    ", {1, 2, 2, 6}, 1));

  // Add Addresses to List: 4 after them.
  keys = "\"L\" \"A\" <RET> <SNAP> <F7> \"4\" <RET> <F6> <SPACE> <SNAP> <ESC>";
  run = run_qnb_in(dir_.path, keys + k_quit, k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {{4, -1, 1, ""}, {5, -1, 6, ""}});
  EXPECT_EQ(list_file(), list_bytes(255, stamp, "    ", "    ", {1, 2, 2, 6, 4}, 1));

  // Display: remove position 2, undo it from position 4; change 2 and undo
  // the change; remove position 3; Goto 3 lands on 4; Find in the list.
  keys =
      "\"L\" \"D\" <RET> <SNAP>"
      " <F3> <F5> \"Y\" <SNAP> <SPACE> <SNAP> <F3> <SNAP> <F9> <SNAP> <SPACE> <F1> <F3> <SNAP>"
      " \"Dr\" <END> <SNAP> <SPACE> <SNAP> <F9> <SNAP> <SPACE>"
      " <F5> \"N\" <SNAP> <SPACE> <F5> \"Y\" <SPACE> <F7> \"3\" <RET> <SNAP>"
      " <HOME> <RET> <RET> <RET> <C-C> \"name4\" <F8> <SNAP> <F3> <SNAP> <SPACE>"
      " <F1> <HOME> <RET> <RET> <RET> <C-C> \"@name\" <F8> <SNAP> <ESC> <SNAP> <ESC> <F2> <F3> <SNAP> <F4> <SNAP> <ESC>";
  run = run_qnb_in(dir_.path, keys + k_quit, k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {
                        {5, 1, 1, ""},
                        {5, 2, 2, "Address removed from list"},
                        {5, 3, 2, ""},
                        {5, 4, 6, ""},
                        {5, 4, 6, "Previous remove undone"},
                        {5, 2, 2, ""},  // back at position 2
                        {5, 2, 2, "Address updated"},
                        {5, 3, 2, ""},
                        {5, 3, 2, "Previous change undone"},
                        {5, 3, 2, "Address NOT removed from list"},
                        {5, 4, 6, ""},  // Goto 3 over the hole
                        {5, 5, 4, ""},  // Find Name4
                        {5, 5, 4, "No more addresses match find criteria"},
                        {5, 1, 1, "Sound Search not available from a list"},
                        {5, 1, 1, "No addresses match find criteria"},
                        {5, 5, 4, ""},  // F3 at the last position stays there
                        {5, 4, 6, ""},
                    });
  EXPECT_EQ(list_file(), list_bytes(255, stamp, "    ", "    ", {1, 2, 0, 6, 4}, 1));
  // Two commits: the change and its undo. Address 2's title is blank again.
  EXPECT_EQ(change_counter_of(dir_.path), stamp + 2);
  EXPECT_EQ(read_text_file(dir_ / "MAIL.QN1").substr(64 + 148, 10), std::string(10, ' '));

  // Sort by zip code, then last name descending: the hole goes.
  keys = "\"L\" \"S\" <RET> <SNAP> \"z\" <RET> \"l\" \"d\" <END> <SNAP> <SPACE>";
  run = run_qnb_in(dir_.path, keys + k_quit, k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(box_text(run.snap(2)), "Finished sorting list");
  EXPECT_EQ(list_file(), list_bytes(255, stamp, "ZL  ", "ADAA", {4, 2, 6, 1}, 1));
}

TEST_F(ManualListE2E, DisplayWithNothingToShowAndEveryEntryRemoved) {
  const uint32_t stamp = change_counter_of(dir_.path);
  std::ofstream(dir_ / "PICKS.LST", std::ios::binary) << list_bytes(255, stamp, "    ", "    ", {}, 0);
  std::string keys =
      "\"L\" \"D\" <RET> <SNAP> <F5> <SNAP> <ESC> <F6> <SNAP> <ESC> <END> <SNAP> <ESC> <F9> <SNAP> <ESC>"
      " <F2> <SNAP> <F7> <SNAP> <ESC>";
  QnbRun run = run_qnb_in(dir_.path, keys + k_quit, k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {
                        {0, 0, 0, ""},
                        {0, 0, 0, "Select an address before removing it from list"},
                        {0, 0, 0, "Select an address before printing"},
                        {0, 0, 0, "Nothing to update"},
                        {0, 0, 0, "Nothing to UNDO"},
                        {0, 0, 0, ""},
                    });

  // 5 (deleted) is passed over; F4 at the first stays; a change not stored
  // with END goes at the next step; removing every entry keeps the count.
  std::ofstream(dir_ / "PICKS.LST", std::ios::binary | std::ios::trunc)
      << list_bytes(255, stamp, "    ", "    ", {5, 3, 5, 4}, 1);
  keys =
      "\"L\" \"D\" <RET> <SNAP> <F4> <SNAP> \"Dr\" <F3> <F4> <SNAP> <F2> <SNAP>"
      " <F5> \"Y\" <SPACE> <SNAP> <F4> <F5> \"Y\" <SPACE> <SNAP> <F1> <SNAP> <F5> <SNAP> <ESC> <ESC>";
  run = run_qnb_in(dir_.path, keys + k_quit, k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {
                        {4, 2, 3, ""},
                        {4, 2, 3, ""},
                        {4, 2, 3, ""},
                        {4, 4, 4, ""},
                        {4, 4, 0, ""},  // nothing after it: the blank stays
                        {4, 2, 0, ""},  // F4 from the hole found 3: removed too
                        {4, 0, 0, ""},
                        {4, 0, 0, "Select an address before removing it from list"},
                    });
  EXPECT_EQ(row(run.snap(3), 7).find("Dr"), std::string::npos);
  EXPECT_EQ(list_file(), list_bytes(255, stamp, "    ", "    ", {5, 0, 5, 0}, 1));
}

TEST(ManualListEmptyE2E, NoAddressToSelectAndTheEmptyList) {
  TempDir dir;
  build_database(dir.path, {});
  const uint32_t stamp = change_counter_of(dir.path);
  const std::string keys = "\"L\" \"C\" \"NONE\" <RET> \"M\" <F6> <SNAP> <ESC> <END>";
  QnbRun run = run_qnb_in(dir.path, keys + k_quit, k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(box_text(run.snap(1)), "Locate an address before selecting it");
  EXPECT_FALSE(fs::exists(dir / "NONE.LST"));

  QnbOptions keep = k_options;
  keep.args = {"/0", "MAIL"};
  run = run_qnb_in(dir.path, keys + k_quit, keep);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_text_file(dir / "NONE.LST"), list_bytes(255, stamp, "    ", "    ", {}, 0));
}

// A list of every address, 1 to n, as a build leaves it; the stamp current
// so that no update is offered.
void write_all_addresses_list(const fs::path& path, uint32_t stamp, uint16_t n) {
  std::vector<uint16_t> entries;
  for (uint16_t i = 1; i <= n; ++i) entries.push_back(i);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << list_bytes(0, stamp, "    ", "    ", entries, (n + 255u) / 256u);
}

// 1,792 entries by last name: on disk, one run; no work file is left, the
// key file comes back (the List Manager opens again), and a stop between
// runs of a bigger sort in the DOS work area leaves the list as it was.
TEST(SortE2E, OnDiskAndStoppedBetweenRuns) {
  TempDir dir;
  std::vector<AddressForm> forms;
  std::vector<std::string> names;
  for (int i = 0; i < 1900; ++i) {
    names.push_back("Q" + std::to_string((i * 7919) % 1900 + 10000));
    forms.push_back(person("Pat", names.back()));
  }
  build_database(dir.path, forms, {}, 2000);
  const uint32_t stamp = change_counter_of(dir.path);
  const fs::path list = dir / "ALL.LST";

  write_all_addresses_list(list, stamp, 1792);
  QnbRun run = run_qnb_in(dir.path, "\"L\" \"S\" <RET> \"L\" <END> <SNAP> <SPACE> \"S\" <ESC>" + std::string(k_quit), k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(box_text(run.snap(1)), "Finished sorting list");
  EXPECT_FALSE(run.shows("No database open"));
  std::vector<uint16_t> want;
  for (uint16_t i = 1; i <= 1792; ++i) want.push_back(i);
  std::sort(want.begin(), want.end(), [&](uint16_t a, uint16_t b) { return names[a - 1u] < names[b - 1u]; });
  EXPECT_EQ(read_text_file(list), list_bytes(0, stamp, "L   ", "AAAA", want, 7));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".qnb_keys", ".qnb_screen", "ALL.LST", "MAIL.QN1", "MAIL.QN2", "MAIL.QN3",
                                            "MAIL.QNC", "qnb.hlp"}));

  // 1,900 entries in the DOS work area: two runs; ESC typed ahead stops
  // after the first.
  std::ofstream(dir / "QNBPLUS.CFG") << "sort.area=32000\n";
  write_all_addresses_list(list, stamp, 1900);
  const std::string before = read_text_file(list);
  run = run_qnb_in(dir.path, "\"L\" \"S\" <RET> \"L\" <END> ~<ESC> <SNAP> \"N\" <SNAP>" + std::string(k_quit),
                   k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_NE(row(run.snap(1), 11).find("You have interrupted the sort process"), std::string::npos);
  EXPECT_FALSE(run.shows("Finished sorting list"));
  EXPECT_EQ(read_text_file(list), before);
  EXPECT_FALSE(fs::exists(dir / "TEMP0"));
  EXPECT_FALSE(fs::exists(dir / "TEMP1"));
}

}  // namespace
