// The Address Manager through the real program on the headless console: a
// new user's session, then the edge cases on databases prepared with the
// program's own storage code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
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

// qnb MAIL on an empty directory: install it for 100 addresses.
constexpr const char* k_install = "\"Y\" <RET> \"100\" <END> <SPACE> <SPACE> ";
// From the Address Manager menu to the end of the program.
constexpr const char* k_quit = " <ESC> <ESC> \"N\" \"Y\" <SPACE>";

// The address number on row 3, or -1 when the row shows none.
int number_on_row_3(const ScreenDump& d) {
  std::smatch m;
  const std::string r = row(d, 3);
  return std::regex_search(r, m, std::regex("Address #([0-9]+)")) ? std::stoi(m[1]) : -1;
}

unsigned u16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
uint32_t u32(const std::string& b, size_t at) { return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16; }
std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::string pad(const std::string& s, size_t width) { return s + std::string(width - s.size(), ' '); }

std::string record_bytes(const std::string& qn1, unsigned n) { return qn1.substr(64 + (n - 1) * 148, 148); }

// An AddressRecord laid out byte by byte.
struct RecordBytes {
  std::string title, first, middle, last, street1, city, state, zip9, phone10, lists4;
  unsigned sound, status, key_slot, next;
  uint32_t long_fields[5];
  std::string bytes() const {
    std::string b = pad(title, 10) + pad(first, 15) + pad(middle, 1) + pad(last, 20) + pad(street1, 30) +
                    pad(city, 20) + pad(state, 2) + pad(zip9, 9) + pad(phone10, 10) + pad(lists4, 4) + le16(sound) +
                    static_cast<char>(status) + le16(key_slot) + le16(next);
    for (uint32_t f : long_fields) b += le32(f);
    return b;
  }
};

AddressForm form_with(std::initializer_list<std::pair<int, std::string>> fields) {
  AddressForm form = blank_form();
  for (const auto& [field, text] : fields) text.copy(form.data() + k_address_field[field].offset, text.size());
  return form;
}

std::vector<AddressForm> people(int count) {
  std::vector<AddressForm> forms;
  for (int i = 1; i <= count; ++i) forms.push_back(form_with({{2, "Person"}, {4, "Name" + std::to_string(i)}}));
  return forms;
}

// What each <SNAP> of a run must show: the number on row 3 and the box text.
struct Expected {
  int number;
  const char* box;
};

void expect_snaps(const QnbRun& run, const std::vector<Expected>& expected) {
  ASSERT_GE(run.dumps.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(number_on_row_3(run.snap(i + 1)), expected[i].number) << "snap " << i + 1;
    EXPECT_EQ(box_text(run.snap(i + 1)), expected[i].box) << "snap " << i + 1;
  }
}

TEST(AddressE2E, NewUserAddsBrowsesChangesAndFinds) {
  TempDir dir;
  const std::string keys = std::string(k_install) +
      "\"A\" \"A\""
      // Defaults: City and State.
      " <F1> <RET> <RET> <RET> <RET> <RET> <RET> <RET> \"albany\" <RET> \"ny\" <END>"
      // 1: capitalisation, and a comment typed as it is.
      " \"dr.who\" <RET> \"john\" <RET> \"q\" \"smith\" <RET> \"12 main st\""
      " <HOME> <STAB> <STAB> <STAB> \"lower case kept\" <END>"
      // Skips on the middle initial, zip extension and phone, marked in lower case.
      " <F2> <RET> <RET> \"x\" <RET> <RET> <RET> <RET> <RET> <RET> <RET> \"xxxx\" <END>"
      // 2: the street line dittoed from 1 (RET from the first name lands on the last name).
      " <RET> \"mary\" <RET> \"jones\" <RET> <F7> <END>"
      // A duplicate of 1, refused; then 3 with another first name.
      " <RET> \"john\" <RET> \"smith\" <END> <SNAP> \"N\" <SNAP> <SPACE> <RET> <C-C> \"jon\" <END>"
      // 4 with a zip code (the cursor skips the marked fields after it).
      " <RET> \"ann\" <RET> \"smith\" <RET> <RET> <RET> <RET> <RET> <RET> \"12345\" <END>"
      // 5 sounds like Smith.
      " <RET> \"eve\" <RET> \"smyth\" <HOME> <STAB> <STAB> <STAB> \"call in spring\" <SNAP> <END> <ESC>"
      // Modify: every movement key.
      " \"M\" <SNAP> <F2> <SNAP> <F4> <SNAP> <UP> <SNAP> <F1> <SNAP> <DOWN> <SNAP> <F3> <SNAP>"
      " <C-Z> <SNAP> <C-A> <SNAP> <F7> \"4\" <RET> <SNAP>"
      // Change 4's comment and undo it; delete 4 and undo that.
      " <HOME> <STAB> <STAB> <STAB> \"vip\" <END> <SNAP> <SPACE> <F9> <SNAP> <SPACE> <SNAP>"
      " <F5> \"Y\" <SNAP> <SPACE> <SNAP> <F9> <SNAP> <SPACE> <SNAP>"
      // Find by last name (the chain), then Next to its end.
      " <F1> <HOME> <RET> <RET> <RET> <C-C> \"smith\" <F8> <SNAP> <F3> <SNAP> <DOWN> <SNAP> <F3> <SNAP> <SPACE>"
      // The sound search.
      " <C-C> \"@smith\" <F8> <SNAP> <F3> <SNAP> <F3> <SNAP> <F3> <SNAP> <F3> <SNAP> <SPACE>"
      // City, and a comment line.
      " <RET> <RET> <RET> <RET> <C-C> \"albany\" <F8> <SNAP> <F3> <SNAP>"
      " <HOME> <STAB> <STAB> <STAB> <C-C> \"call in spring\" <F8> <SNAP> <ESC>" +
      k_quit;
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {
                        {3, "Detected as a duplicate address"},
                        {3, "Address NOT added to Database"},
                        {5, ""},
                        {1, ""},  // Modify opens on the remembered address
                        {5, ""},  // F2
                        {4, ""},  // F4
                        {3, ""},  // Up
                        {1, ""},  // F1
                        {2, ""},  // Down
                        {3, ""},  // F3
                        {5, ""},  // Ctrl-Z
                        {1, ""},  // Ctrl-A
                        {4, ""},  // Goto 4
                        {4, "Address updated"},
                        {5, "Previous change undone"},
                        {4, ""},
                        {4, "Address deleted"},
                        {5, ""},
                        {5, "Previous delete undone"},
                        {4, ""},
                        {4, ""},  // the chain, newest first
                        {3, ""},
                        {1, ""},
                        {1, "No more addresses match find criteria"},
                        {1, ""},  // @smith: Smith and Smyth in address order
                        {3, ""},
                        {4, ""},
                        {5, ""},
                        {5, "No more addresses match find criteria"},
                        {1, ""},  // Albany
                        {2, ""},
                        {5, ""},  // the comment line
                    });
  EXPECT_NE(row(run.snap(3), 7).find("[          ] [Eve            ]   [ ]   [Smyth"), std::string::npos);
  EXPECT_NE(row(run.snap(3), 16).find("[call in spring  "), std::string::npos);

  const std::string qn1 = read_text_file(dir / "MAIL.QN1");
  const std::string qn2 = read_text_file(dir / "MAIL.QN2");
  const std::string qn3 = read_text_file(dir / "MAIL.QN3");
  ASSERT_EQ(qn1.size(), 64u + 5 * 148);
  // Five stores with auto save on, and one commit after Modify.
  EXPECT_EQ(u32(qn1, 25), 6u);
  EXPECT_EQ(u16(qn1, 14), 6u);  // next_address_number
  EXPECT_EQ(u16(qn1, 4), 3u);   // SMITH, JONES, SMYTH
  EXPECT_EQ(u32(qn1, 10), 4u);  // three long-field records written

  // The first slot each name's probe examines: its hash mod 100, plus 1.
  const unsigned smith_slot = 24192 % 100 + 1;
  const unsigned jones_slot = 23117 % 100 + 1;
  const unsigned smyth_slot = 26768 % 100 + 1;
  const RecordBytes expected[] = {
      {"Dr.Who", "John", "Q", "Smith", "12 Main St", "Albany", "NY", "", "", "", 19530, 0, smith_slot, 0, {0, 0, 1, 0, 0}},
      {"", "Mary", "", "Jones", "12 Main St", "Albany", "NY", "", "", "", 10520, 0, jones_slot, 0,
       {0, 0, 0, 0, 0}},
      {"", "Jon", "", "Smith", "", "Albany", "NY", "", "", "", 19530, 0, smith_slot, 1, {0, 0, 0, 0, 0}},
      // Back from its delete: relinked at the head, status 0, comment as before.
      {"", "Ann", "", "Smith", "", "Albany", "NY", "12345", "", "", 19530, 0, smith_slot, 3, {0, 0, 0, 0, 0}},
      {"", "Eve", "", "Smyth", "", "Albany", "NY", "", "", "", 19530, 0, smyth_slot, 0,
       {0, 0, 2, 0, 0}},
  };
  for (unsigned n = 1; n <= 5; ++n) EXPECT_EQ(record_bytes(qn1, n), expected[n - 1].bytes()) << "address " << n;
  EXPECT_EQ(qn2.substr((smith_slot - 1) * 22, 22), pad("SMITH", 20) + le16(4));
  EXPECT_EQ(qn3, pad("lower case kept", 30) + pad("call in spring", 30) + pad("vip", 30));
}

TEST(AddressE2E, AutoSaveCommitsEachAddressOrOnceAtTheEnd) {
  const struct {
    const char* auto_save_answer;
    uint32_t commits;
  } cases[] = {{"\"Y\"", 3}, {"\"N\"", 1}};
  for (const auto& c : cases) {
    TempDir dir;
    const std::string keys = std::string(k_install) + "\"A\" \"A\" <F9> " + c.auto_save_answer + " <SPACE>" +
                             " <RET> <RET> <RET> \"oak\" <END> <RET> <RET> <RET> \"elm\" <END>"
                             " <RET> <RET> <RET> \"ash\" <END> <ESC>" +
                             k_quit;
    const QnbRun run = run_qnb_in(dir.path, keys, k_options);
    ASSERT_EQ(run.exit_code, 0);
    const std::string qn1 = read_text_file(dir / "MAIL.QN1");
    EXPECT_EQ(u32(qn1, 25), c.commits) << c.auto_save_answer;
    EXPECT_EQ(u16(qn1, 14), 4u);
  }
}

TEST(AddressE2E, SkipsAndDefaultsSwitchedOff) {
  TempDir dir;
  std::string all_marked;
  for (int i = 0; i < 21; ++i) all_marked += " \"x\"";
  const QnbRun run = run_qnb_in(dir.path,
                                std::string(k_install) + "\"A\" \"A\" <F2>" + all_marked + " <END> <SNAP> <ESC> <SNAP>" +
                                    " <F1> \"mr\" <END> <SNAP> <F1> <ESC> <SNAP> <ESC>" + k_quit,
                                k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {{-1, "Cannot skip all fields"}, {1, ""}, {1, ""}, {1, ""}});
  EXPECT_EQ(row(run.snap(1), 7).substr(0, 54), "       NAME {x}          {x}                 {x}   {x}");
  EXPECT_NE(row(run.snap(2), 21).find("F2 = Skip Fields: OFF"), std::string::npos);
  EXPECT_NE(row(run.snap(3), 20).find("F1 = Field Defaults: ON "), std::string::npos);
  EXPECT_NE(row(run.snap(3), 7).find("[Mr        ]"), std::string::npos);
  EXPECT_NE(row(run.snap(4), 20).find("F1 = Field Defaults: OFF"), std::string::npos);
  EXPECT_NE(row(run.snap(4), 7).find("[          ]"), std::string::npos);
}

// The number on the Add screen is the one END gives, after deletes too.
TEST(AddressE2E, AddScreenNumberAfterADelete) {
  TempDir dir;
  build_database(dir.path, people(3));
  const QnbRun run = run_qnb_in(dir.path,
                                "\"A\" \"M\" <F2> <F5> \"Y\" <SPACE> <ESC> \"A\" <SNAP>"
                                " <RET> <RET> <RET> \"zed\" <END> <SNAP> <ESC>" +
                                    std::string(k_quit),
                                k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {{4, ""}, {5, ""}});
  const std::string qn1 = read_text_file(dir / "MAIL.QN1");
  EXPECT_EQ(record_bytes(qn1, 3)[123], k_status_deleted);
  EXPECT_EQ(record_bytes(qn1, 4).substr(26, 20), pad("Zed", 20));
  EXPECT_EQ(u16(qn1, 14), 5u);
}

TEST(AddressE2E, GotoPassesOverDeletedAddresses) {
  TempDir dir;
  build_database(dir.path, people(8), {5, 6, 8});
  const QnbRun run = run_qnb_in(dir.path,
                                "\"A\" \"D\" <F7> <SNAP> \"5\" <RET> <SNAP> <F7> \"8\" <RET> <SNAP> <ESC>"
                                " <F7> \"9\" <RET> <SNAP> <ESC> <F7> <ESC> <SNAP> <ESC>" +
                                    std::string(k_quit),
                                k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {{1, "Address number:"},
                     {7, ""},
                     {7, "Address # not found"},
                     {7, "Value must be within the range 1 to 8"},
                     {7, ""}});
}

TEST(AddressE2E, DisplayStartsAtTheRememberedAddressOrTheNextPresentOne) {
  const struct {
    std::set<uint16_t> deleted;
    int shown;
  } cases[] = {{{}, 1}, {{1, 2}, 3}, {{1, 2, 3}, 0}};
  for (const auto& c : cases) {
    TempDir dir;
    build_database(dir.path, people(3), c.deleted);
    const QnbRun run = run_qnb_in(dir.path, "\"A\" \"D\" <SNAP> <ESC>" + std::string(k_quit), k_options);
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(number_on_row_3(run.snap(1)), c.shown);
  }
}

TEST(AddressE2E, DeletingTheLastPresentAddressAndUndoingIt) {
  TempDir dir;
  build_database(dir.path, people(2));
  const QnbRun run = run_qnb_in(dir.path,
                                "\"A\" \"M\" <F2> <F5> \"Y\" <SNAP> <SPACE> <SNAP> <F5> <SNAP> <ESC>"
                                " <F9> <SNAP> <SPACE> <SNAP> <ESC>" +
                                    std::string(k_quit),
                                k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {{2, "Address deleted"},
                     {2, ""},
                     {2, "You must select an address before deleting it"},
                     {2, "Previous delete undone"},
                     {2, ""}});
  EXPECT_NE(row(run.snap(2), 7).find("[          ] [               ]   [ ]   [                    ]"),
            std::string::npos);
  EXPECT_NE(row(run.snap(5), 7).find("[Name2 "), std::string::npos);
  EXPECT_EQ(record_bytes(read_text_file(dir / "MAIL.QN1"), 2)[123], k_status_new);
}

TEST(AddressE2E, ModifyKeysAndTheirMessages) {
  TempDir dir;
  build_database(dir.path, people(2));
  const QnbRun run = run_qnb_in(dir.path,
                                // Typing, then Quick Print (no forms here: its menu, left
                                // with ESC): the typed text is no longer a change.
                                "\"A\" \"M\" \"x\" <F6> <ESC> <ESC> <END> <SNAP> <ESC>"
                                " <F9> <SNAP> <ESC>"
                                // Unsaved edits: N stays, Y leaves.
                                " \"y\" <ESC> <SNAP> \"N\" \"y\" <ESC> \"Y\""
                                // Display: Modify's keys only beep, ESC asks nothing.
                                " \"D\" <SNAP> \"x\" <END> <F5> <F9> <SNAP> <ESC>" +
                                    std::string(k_quit),
                                k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {{1, "Nothing to update"},
                     {1, "Nothing to UNDO"},
                     {1, "Changes have NOT been saved"},
                     {1, ""},
                     {1, ""}});
  EXPECT_NE(row(run.snap(1), 7).find("[X "), std::string::npos) << "the typed text stays on the screen";
  EXPECT_NE(row(run.snap(5), 2).find("DISPLAY ADDRESSES"), std::string::npos);
  EXPECT_EQ(bells(run.snap(5)) - bells(run.snap(4)), 3) << "END, F5 and F9 in Display";
  const std::string qn1 = read_text_file(dir / "MAIL.QN1");
  EXPECT_EQ(record_bytes(qn1, 1).substr(0, 10), pad("", 10));
  EXPECT_EQ(u32(qn1, 25), 0u) << "nothing changed, nothing committed";
}

TEST(AddressE2E, EscDuringALongScanAnsweredNo) {
  TempDir dir;
  build_database(dir.path, people(30));
  const QnbRun run = run_qnb_in(dir.path,
                                "\"A\" \"D\" <RET> <C-C> \"nobody\" <F8> ~<ESC> <SNAP> \"N\" <SNAP> <ESC> <ESC>" +
                                    std::string(k_quit),
                                k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {{1, "You have interrupted the search process"}, {1, "No addresses match find criteria"}});
}

// Stored bytes that are control codes or codes 128-255 show as their code
// page 437 characters, in their cells only; a long-field number beyond the
// file shows blank; a chain that loops is found at open and built again.
TEST(AddressE2E, DamagedAndUnusualStoredAddresses) {
  TempDir dir;
  build_database(dir.path, {form_with({{2, "\x01\x07\x0A\x0D\x82\xB0"}, {4, "SMITH"}}), form_with({{4, "SMITH"}})});
  {
    std::string qn1 = read_text_file(dir / "MAIL.QN1");
    qn1.replace(64 + 128 + 8, 4, le32(999));  // address 1, Comment line 1
    qn1.replace(64 + 126, 2, le16(2));        // address 1 leads back to 2, the head
    std::ofstream(dir / "MAIL.QN1", std::ios::binary | std::ios::trunc) << qn1;
  }
  const QnbRun run = run_qnb_in(dir.path,
                                "<SNAP> <SPACE> \"A\" \"D\" <SNAP> <RET> <RET> <RET> <F8> <F3> <F3> <SNAP> <SPACE> <ESC>" +
                                    std::string(k_quit),
                                k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(row(run.snap(2), 7), "       NAME [          ] [\u263A\u2022\u25D9\u266A\u00E9\u2591         ]   [ ]   [SMITH"
                                 "               ]");
  EXPECT_EQ(row(run.snap(2), 16), "       COMMENTS       [                              ]");
  EXPECT_EQ(box_text(run.snap(3)), "No more addresses match find criteria");
  EXPECT_EQ(box_text(run.snap(1)), "Lastname keys were damaged and have been rebuilt");
  const std::string qn1 = read_text_file(dir / "MAIL.QN1");
  EXPECT_EQ(u16(record_bytes(qn1, 1), 126), 0u);  // the oldest SMITH ends the chain again
}

TEST(AddressE2E, LimitOf65000Addresses) {
  TempDir dir;
  build_database(dir.path, {});
  std::string qn1 = read_text_file(dir / "MAIL.QN1");
  qn1.replace(14, 2, le16(65001));
  std::ofstream(dir / "MAIL.QN1", std::ios::binary | std::ios::trunc) << qn1;
  const QnbRun run = run_qnb_in(dir.path,
                                "\"A\" \"A\" <SNAP> <RET> <RET> <RET> \"zed\" <END> <SNAP> <ESC> <ESC> <SNAP> \"Y\"" +
                                    std::string(k_quit),
                                k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {{65001, ""},
                     {65001, "Database limit reached - 65,000 addresses"},
                     {65001, "Address has NOT been saved"}});
  EXPECT_EQ(read_text_file(dir / "MAIL.QN1"), qn1);
}

TEST(AddressE2E, FullKeyTableStoresTheAddressWithoutAKey) {
  TempDir dir;
  std::vector<AddressForm> forms;
  for (const char* name : {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS", "FORD", "GREEN", "HALL", "IRWIN", "JONES"})
    forms.push_back(form_with({{4, name}}));
  build_database(dir.path, forms, {}, 10);
  const QnbRun run = run_qnb_in(dir.path,
                                "\"A\" \"A\" <RET> <RET> <RET> \"king\" <END> <SNAP> <ESC> <SNAP> <ESC>" +
                                    std::string(k_quit),
                                k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {{11, "Database has reached the maximum number of last names"}, {12, ""}});
  const std::string qn1 = read_text_file(dir / "MAIL.QN1");
  EXPECT_EQ(record_bytes(qn1, 11).substr(26, 20), pad("King", 20));
  EXPECT_EQ(u16(record_bytes(qn1, 11), 124), 0u);
}

TEST(AddressE2E, ReadOnlyDatabaseRefusesAddAndModify) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not stop the superuser";
  TempDir dir;
  build_database(dir.path, people(2));
  for (const char* ext : {".QN1", ".QN2", ".QN3"})
    fs::permissions(dir / (std::string("MAIL") + ext), fs::perms::owner_read | fs::perms::group_read);
  const QnbRun run = run_qnb_in(dir.path,
                                "\"Y\" \"A\" \"A\" <SNAP> <ESC> \"M\" <SNAP> <ESC> \"D\" <SNAP> <ESC>" + std::string(k_quit),
                                k_options);
  ASSERT_EQ(run.exit_code, 0);
  expect_snaps(run, {{-1, "Database has read only access"}, {-1, "Database has read only access"}, {1, ""}});
}

}  // namespace

namespace {

// Letters of code page 437 above 127 typed on the keyboard go into the
// fields as their bytes; a macro records and replays them unchanged.
TEST(AddressE2E, AccentedLettersAreTypedRecordedAndReplayed) {
  const std::string first = pad("Jos\x82", 15);
  const std::string last = pad("M\x81ller", 20);
  TempDir dir;
  const QnbRun run = run_qnb_in(dir.path,
                                std::string(k_install) +
                                    "<SF9> \"acc\" <RET> \"A\" \"A\" \"Mr\" <RET> \"José\" <RET> <RET> \"Müller\" <SNAP>"
                                    " <END> <ESC> <ESC> <SF9>" +
                                    " <ESC> \"N\" \"Y\" <SPACE>",
                                k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_NE(row(run.snap(1), 7).find("[José           ]   [ ]   [Müller              ]"), std::string::npos)
      << row(run.snap(1), 7);
  EXPECT_EQ(bells(run.snap(1)), 0);
  EXPECT_EQ(record_bytes(read_text_file(dir / "MAIL.QN1"), 1).substr(10, 15), first);
  EXPECT_EQ(record_bytes(read_text_file(dir / "MAIL.QN1"), 1).substr(26, 20), last);
  const std::string macro = read_text_file(dir / "ACC.CMD");
  EXPECT_NE(macro.find("Jos\x82\r"), std::string::npos);
  EXPECT_NE(macro.find("M\x81ller"), std::string::npos);

  // Played back into a new database: the same bytes.
  TempDir again;
  fs::copy_file(dir / "ACC.CMD", again / "ACC.CMD");
  QnbOptions options = k_options;
  options.args = {"MAIL", "@ACC"};
  const QnbRun play = run_qnb_in(again.path, std::string(k_install) + "<ESC> \"N\" \"Y\" <SPACE>", options);
  ASSERT_EQ(play.exit_code, 0);
  EXPECT_EQ(record_bytes(read_text_file(again / "MAIL.QN1"), 1).substr(10, 15), first);
  EXPECT_EQ(record_bytes(read_text_file(again / "MAIL.QN1"), 1).substr(26, 20), last);
}

}  // namespace
