// Opening, installing and committing a database, and the Disk Usage Status
// screen, on databases built byte by byte here.
#include "tests/db/db_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/db_state.h"
#include "shell/macro.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "tests/shell/headless_fixture.h"
#include "tests/shell/screen_dump.h"

namespace fs = std::filesystem;

namespace {

struct Control {
  unsigned max = 100;
  unsigned slots = 50;
  unsigned unique = 3;
  uint32_t next_long = 3;  // the long-field file holds two records
  unsigned next_address = 6;
  unsigned mark = 20;
  uint32_t counter = 41;
};

// A control record with every reserved byte set, so that a writer that does
// not keep them shows.
std::string control_bytes(const Control& c) {
  std::string b(64, '\x5A');
  b.replace(0, 2, le16(c.max));
  b.replace(2, 2, le16(c.slots));
  b.replace(4, 2, le16(c.unique));
  b.replace(10, 4, le32(c.next_long));
  b.replace(14, 2, le16(c.next_address));
  b[19] = static_cast<char>(c.mark);
  b.replace(25, 4, le32(c.counter));
  return b;
}

// Address n: last name at 26, first name at 10, status 0, no key.
std::string address_bytes(unsigned n) {
  std::string b(148, ' ');
  b.replace(10, 4, "JOHN");
  b.replace(26, 5, "SMITH");
  b.replace(121, 2, le16(0));
  b[123] = 0;
  b.replace(124, 4, le16(0) + le16(0));
  b.replace(128, 20, std::string(20, '\0'));
  b[46] = static_cast<char>('0' + n % 10);
  return b;
}

class OpenDatabaseTest : public ::testing::Test {
protected:
  fs::path dir;

  void SetUp() override {
    dir = headless_dir() / "open" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("QNB_DRIVE_E", dir.c_str(), 1);
    setenv("QNB_SCREEN_ATTRS", "1", 1);
    setenv("QNB_FREE_BYTES", "100000000", 1);
    settings = default_settings();
    start_options = StartOptions{};
    settings_changed = false;
    close_database();
    db_path = "E:\\MAIL";
    split_database_path();
  }

  void TearDown() override {
    if (macro_recording) toggle_recording();
    close_database();
    db_path.clear();
    db_dir.clear();
    db_name.clear();
    unsetenv("QNB_FREE_BYTES");
    unsetenv("QNB_SCREEN_ATTRS");
    fs::current_path(headless_dir());
  }

  fs::path file(const std::string& ext, const std::string& name = "MAIL") const { return dir / (name + "." + ext); }

  void write(const std::string& ext, const std::string& bytes, const std::string& name = "MAIL") const {
    std::ofstream(file(ext, name), std::ios::binary | std::ios::trunc) << bytes;
  }

  // SMITH's key (its probe starts at slot 43 of 50) made to name address 9,
  // which was never given out: a stop between the key's write and the commit.
  void damage_smith_key() const {
    std::string keys = bytes("QN2");
    keys.replace(42 * 22, 22, "SMITH" + std::string(15, ' ') + le16(9));
    write("QN2", keys);
  }

  std::string bytes(const std::string& ext, const std::string& name = "MAIL") const {
    std::ifstream in(file(ext, name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A database with 5 addresses and two long-field records.
  void write_database(const Control& c = Control{}, const std::string& name = "MAIL") const {
    std::string addresses = control_bytes(c);
    for (unsigned n = 1; n < 6; ++n) addresses += address_bytes(n);
    write("QN1", addresses, name);
    // The addresses have no keys (as stored while the table was full), so the
    // index is whole whatever unique_lastnames says.
    std::string keys;
    for (unsigned s = 1; s <= c.slots; ++s) keys += empty_slot_bytes();
    write("QN2", keys, name);
    write("QN3", std::string(30, 'a') + std::string(30, 'b'), name);
  }

  std::string all_files() const { return bytes("QN1") + "|" + bytes("QN2") + "|" + bytes("QN3"); }

  static bool no_handles() {
    return address_handle == k_no_handle && key_handle == k_no_handle && long_field_handle == k_no_handle;
  }

  static std::vector<ScreenDump> dumps() { return parse_dumps(headless_dumps()); }
};

std::string installed_keys(unsigned slots) {
  std::string keys;
  for (unsigned i = 0; i < slots; ++i) keys += empty_slot_bytes();
  return keys;
}

TEST_F(OpenDatabaseTest, InstalledFilesAreLaidOutByteForByte) {
  // Typed in lower case: the files get upper-case names.
  ASSERT_TRUE(start_headless("<C-C> \"e:\\\\mail\" <RET> \"10\" <END> <SPACE> <SPACE>"));
  install_database();
  EXPECT_TRUE(db_open);
  EXPECT_EQ(db_path, "E:\\MAIL");
  ASSERT_TRUE(fs::exists(dir / "MAIL.QN1"));
  EXPECT_EQ(bytes("QN1"), new_control_bytes(10));
  EXPECT_EQ(bytes("QN2"), installed_keys(10));
  EXPECT_EQ(bytes("QN3"), std::string(30, ' '));
  EXPECT_EQ(fs::file_size(file("QN1")) + fs::file_size(file("QN2")) + fs::file_size(file("QN3")), 64u + 220u + 30u);
  EXPECT_EQ(messages_shown(), std::vector<std::string>{});
  EXPECT_EQ(address_count, 0);
  EXPECT_EQ(max_addresses, 10);
  EXPECT_EQ(key_table_size, 10);
}

TEST_F(OpenDatabaseTest, SpaceCheckComparesWithTheFullFiles) {
  EXPECT_EQ(install_space_needed(10), 1764u);
  EXPECT_EQ(install_space_needed(65000), 11050064u);
  struct Case {
    const char* count;
    const char* free_bytes;
    bool check;
    bool installed;
  } cases[] = {
      {"65000", "11050063", true, false}, {"65000", "11050064", true, true}, {"10", "1763", true, false},
      {"10", "1764", true, true},         {"10", "0", false, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("QNB_FREE_BYTES", c.free_bytes, 1);
    start_options.check_disk_space = c.check;
    ASSERT_TRUE(start_headless(std::string("<RET> \"") + c.count + "\" <END> <SPACE> <SNAP> <ESC> <ESC>"));
    install_database();
    const std::vector<ScreenDump> d = dumps();
    ASSERT_FALSE(d.empty());
    const std::string shown = d[0].rows[10];
    EXPECT_EQ(shown.find("Insufficient disk space available for QNB Database of this size") != std::string::npos,
              !c.installed)
        << c.count << " " << c.free_bytes;
    EXPECT_EQ(db_open, c.installed) << c.count << " " << c.free_bytes;
    EXPECT_EQ(fs::exists(file("QN2")), c.installed) << c.count << " " << c.free_bytes;
    if (c.installed) {
      EXPECT_EQ(fs::file_size(file("QN2")), 22u * std::stoul(c.count));
    }
    close_database();
  }
}

TEST_F(OpenDatabaseTest, NumberAndNameFieldRules) {
  struct Case {
    const char* keys;
    const char* message;
  } cases[] = {
      {"<RET> \"0\"", "Minimum number of addresses is 10"},
      {"<RET>", "Minimum number of addresses is 10"},
      {"<RET> \"9\"", "Minimum number of addresses is 10"},
      {"<RET> \"99999\"", "Maximum number of addresses is 65000"},
      {"<RET> \"65001\"", "Maximum number of addresses is 65000"},
      {"<RET> \"12a\"", "Invalid number of addresses"},
      {"<RET> \"-50\"", "Invalid number of addresses"},
      {"\" \" <RET> \"100\"", "Name of QNB Database is invalid"},
      {"<C-C> \"e:\\\\\" <RET> \"100\"", "Name of QNB Database is invalid"},  // no name after the directory
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(start_headless(std::string(c.keys) + " <END> <SNAP> <ESC> <ESC>"));
    install_database();
    EXPECT_EQ(messages_shown(), std::vector<std::string>{c.message}) << c.keys;
    EXPECT_FALSE(db_open);
    EXPECT_TRUE(fs::is_empty(dir)) << c.keys;
    EXPECT_EQ(db_path, "E:\\MAIL");  // ESC leaves the name as it was
  }
}

TEST_F(OpenDatabaseTest, ReplacingADatabaseAsksTwice) {
  struct Case {
    const char* answers;
    bool replaced;
  } cases[] = {
      {"<SNAP> \"N\" <ESC>", false},
      {"<SNAP> <ESC> <ESC>", false},
      {"<SNAP> \"Y\" <SNAP> \"N\" <ESC>", false},
      {"<SNAP> \"y\" <SNAP> <RET> <ESC>", false},  // RETURN takes the default, no
      {"<SNAP> \"Y\" <SNAP> \"Y\" <SPACE> <SPACE>", true},
  };
  for (const Case& c : cases) {
    write_database();
    const std::string before = all_files();
    ASSERT_TRUE(start_headless(std::string("<RET> \"10\" <END> ") + c.answers));
    install_database();
    const std::vector<std::string> shown = messages_shown();
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0], "An QNB Database by this name already exists");
    if (shown.size() > 1) {
      EXPECT_EQ(shown[1], "All existing addresses in this QNB Database will be destroyed");
    }
    EXPECT_EQ(all_files() != before, c.replaced) << c.answers;
    EXPECT_EQ(db_open, c.replaced);
    close_database();
  }
  EXPECT_EQ(bytes("QN1"), new_control_bytes(10));
}

TEST_F(OpenDatabaseTest, WhileRecordingAnExistingDatabaseIsReplacedWithoutQuestions) {
  write_database();
  ASSERT_TRUE(start_headless("\"rec\" <RET> <RET> \"10\" <END> <SPACE> <SPACE>"));
  toggle_recording();
  ASSERT_TRUE(macro_recording);
  install_database();
  EXPECT_TRUE(db_open);
  EXPECT_EQ(bytes("QN1"), new_control_bytes(10));
}

TEST_F(OpenDatabaseTest, AnIndependentlyWrittenDatabaseOpensAndShowsItsCounts) {
  struct Case {
    Control control;
    int key_cells;
    int address_cells;
  } cases[] = {
      {Control{}, 3, 2},                              // 6% and 5%
      {Control{100, 50, 0, 1, 1, 20, 0}, 1, 1},       // nothing used: one cell
      {Control{100, 50, 60, 1, 201, 20, 0}, 50, 50},  // over the maximum: stops at 50
  };
  for (const Case& c : cases) {
    write_database(c.control);
    ASSERT_TRUE(start_headless("<SNAP> <SPACE>"));
    ASSERT_TRUE(open_database_files());
    db_open = true;
    EXPECT_EQ(address_count, c.control.next_address - 1);
    EXPECT_EQ(max_addresses, c.control.max);
    EXPECT_EQ(key_table_size, c.control.slots);
    disk_usage_status();
    const std::vector<ScreenDump> d = dumps();
    ASSERT_EQ(d.size(), 1u);
    const ScreenDump& s = d[0];
    EXPECT_EQ(s.rows[1].substr(10, 9), "Drive E: ");
    EXPECT_EQ(s.rows[6].substr(10),
              format_text("Lastname keys:  %5u unique lastnames out of %5u used", c.control.unique, c.control.slots));
    EXPECT_EQ(s.rows[11].substr(10),
              format_text("Address file:  %5u addresses out of %5u used", c.control.next_address - 1, c.control.max));
    for (int row : {4, 9, 14})
      EXPECT_EQ(s.rows[row - 1].substr(10), "| 0%     | 20%     | 40%     | 60%     | 80%     | 100%");
    EXPECT_NE(s.rows[19].find("Database: E:\\MAIL"), std::string::npos);
    EXPECT_NE(s.rows[24].find("Press any key to continue"), std::string::npos);
    for (const auto& [row, cells] : {std::pair{8, c.key_cells}, std::pair{13, c.address_cells}}) {
      int n = 0;
      while (n < 60 && dump_attr(s, row, 11 + n) == 0x70) ++n;
      EXPECT_EQ(n, cells) << "row " << row;
    }
    close_database();
  }
}

TEST_F(OpenDatabaseTest, RefusedDatabasesAreLeftAsTheyWere) {
  struct Case {
    const char* what;
    std::string address_handle;
    bool long_field_handle;
    const char* message;
  } cases[] = {
      {"short control record", control_bytes(Control{}).substr(0, 63), true, "Cannot read control record"},
      {"another format mark", control_bytes(Control{100, 50, 3, 2, 6, 21, 0}), true,
       "DATABASE is not compatible with QNB Plus"},
      {"format mark 0", control_bytes(Control{100, 50, 3, 2, 6, 0, 0}), true,
       "DATABASE is not compatible with QNB Plus"},
      {"next address 0", control_bytes(Control{100, 50, 3, 2, 0, 20, 0}), true,
       "DATABASE is not compatible with QNB Plus"},
      {"next address 65002", control_bytes(Control{100, 50, 3, 2, 65002, 20, 0}), true,
       "DATABASE is not compatible with QNB Plus"},
      {"no long-field file", control_bytes(Control{}), false, "Cannot open database file #3"},
      // The long-field file holds 2 records; writing this far past them would grow it without end.
      {"next long field far past the file", control_bytes(Control{100, 50, 3, 2 + 1 + 325'001, 6, 20, 0}), true,
       "DATABASE is not compatible with QNB Plus"},
      {"empty address file", "", true, "Cannot read control record"},
  };
  for (const Case& c : cases) {
    write_database();
    write("QN1", c.address_handle);
    if (!c.long_field_handle) fs::remove(file("QN3"));
    const std::string before = all_files();
    ASSERT_TRUE(start_headless("<SNAP> <ESC>"));
    EXPECT_FALSE(open_database_files()) << c.what;
    EXPECT_EQ(messages_shown(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_TRUE(no_handles()) << c.what;
    EXPECT_EQ(all_files(), before) << c.what;
  }
}

// New long fields go to next_long_field: one below the records already in the
// file would overwrite other addresses' lines.
TEST_F(OpenDatabaseTest, LongFieldCounterIsCheckedAgainstTheFile) {
  struct Case {
    uint32_t stored;
    std::string long_fields;
    uint32_t opened;
  } cases[] = {
      {1, std::string(60, 'a'), 3},
      {0, std::string(60, 'a'), 3},
      {2, std::string(60, 'a'), 3},
      {2, std::string(45, 'a'), 3},  // a record cut short is kept too
      {3, std::string(60, 'a'), 3},
      {9, std::string(60, 'a'), 9},  // a little past: a length DOS did not record
      {3 + 325'000, std::string(60, 'a'), 3 + 325'000},
      {1, std::string(30, ' '), 1},  // as installed: record 1 waits for the first text
      {1, "", 1},
  };
  for (const Case& c : cases) {
    Control control;
    control.next_long = c.stored;
    write_database(control);
    write("QN3", c.long_fields);
    ASSERT_TRUE(start_headless("<SNAP> <ESC>"));
    ASSERT_TRUE(open_database_files()) << c.stored;
    EXPECT_EQ(control_record.next_long_field, c.opened) << c.stored << " " << c.long_fields.size();
    EXPECT_TRUE(messages_shown().empty());
  }
}

TEST_F(OpenDatabaseTest, InstallationRefusesNamesWithControlCharacters) {
  for (const char* name : {"E:\\M\x01IL", "E:\\MA\x1BIL", "E:\\MAI\x7F"}) {
    db_path = name;
    ASSERT_TRUE(start_headless("<RET> \"100\" <END> <SNAP> <ESC> <ESC>"));
    install_database();
    EXPECT_EQ(messages_shown(), std::vector<std::string>{"Name of QNB Database is invalid"});
    EXPECT_TRUE(fs::is_empty(dir));
  }
}

TEST_F(OpenDatabaseTest, WithoutKeyFileDuplicateCheckingIsSwitchedOff) {
  write_database();
  fs::remove(file("QN2"));
  settings.duplicate_checking = 1;
  settings.import_duplicate_checking = 1;
  ASSERT_TRUE(start_headless("<SNAP> <SPACE> <SNAP> <SPACE>"));
  EXPECT_TRUE(open_database_files());
  EXPECT_EQ(messages_shown(),
            (std::vector<std::string>{"No keys file found for this QNB Plus Database",
                                      "Duplicate checking and fast search on lastname are disabled"}));
  EXPECT_EQ(key_handle, k_no_handle);
  EXPECT_EQ(settings.duplicate_checking, 0);
  EXPECT_EQ(settings.import_duplicate_checking, 0);
}

TEST_F(OpenDatabaseTest, AMissingDatabaseIsOfferedForInstallation) {
  ASSERT_TRUE(start_headless("<SNAP> \"N\""));
  EXPECT_FALSE(open_database_files());
  EXPECT_EQ(messages_shown(), std::vector<std::string>{"QNB Database MAIL not found"});
  EXPECT_TRUE(fs::is_empty(dir));

  ASSERT_TRUE(start_headless("<RET> <RET> \"10\" <END> <SPACE> <SPACE>"));
  EXPECT_TRUE(open_database_files());
  EXPECT_TRUE(db_open);
  EXPECT_EQ(bytes("QN1"), new_control_bytes(10));
}

TEST_F(OpenDatabaseTest, ReadOnlyDatabaseIsOpenedAfterTheQuestion) {
  write_database();
  fs::permissions(file("QN1"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (std::ofstream(file("QN1"), std::ios::app)) GTEST_SKIP() << "permissions do not bind this user";
  ASSERT_TRUE(start_headless("<SNAP> \"N\" <SNAP> <RET>"));
  EXPECT_FALSE(open_database_files());
  EXPECT_TRUE(open_database_files());
  EXPECT_EQ(messages_shown(), (std::vector<std::string>{"QNB Database MAIL has read only access",
                                                        "QNB Database MAIL has read only access"}));
  EXPECT_EQ(db_access_mode, AccessMode::read_only);
}

TEST_F(OpenDatabaseTest, DamagedIndexIsRebuiltWithOneNotice) {
  write_database();
  damage_smith_key();
  ASSERT_TRUE(start_headless("<SNAP> <SPACE>"));
  ASSERT_TRUE(open_database_files());
  EXPECT_EQ(messages_shown(), std::vector<std::string>{"Lastname keys were damaged and have been rebuilt"});
  // The five SMITHs in one chain, newest first.
  EXPECT_EQ(bytes("QN2").substr(42 * 22, 22), "SMITH" + std::string(15, ' ') + le16(5));
  const std::string qn1 = bytes("QN1");
  for (unsigned n = 1; n <= 5; ++n) EXPECT_EQ(qn1.substr(64 + (n - 1) * 148 + 124, 4), le16(43) + le16(n - 1)) << n;
  EXPECT_EQ(qn1.substr(4, 2), le16(1));  // unique_lastnames
  close_database();
  ASSERT_TRUE(start_headless("<SNAP> <SPACE>"));
  ASSERT_TRUE(open_database_files());
  EXPECT_TRUE(messages_shown().empty());
}

// A clean close stamps the files (MAIL.QNC): the next open reads neither
// the key file nor the addresses. The first write of a session removes the
// stamp before it, and a change made by anything else is checked again.
TEST_F(OpenDatabaseTest, ACleanCloseSparesTheNextOpenItsCheckUntilTheFilesChange) {
  write_database();
  auto bytes_read_by_open = [this] {
    const uint64_t before = dos_traffic().bytes_read;
    EXPECT_TRUE(start_headless("<SNAP> <SPACE>"));
    EXPECT_TRUE(open_database_files());
    return dos_traffic().bytes_read - before;
  };
  const uint64_t checked = bytes_read_by_open();
  EXPECT_FALSE(fs::exists(file("QNC")));
  close_database();
  ASSERT_TRUE(fs::exists(file("QNC")));
  const uint64_t stamped = bytes_read_by_open();
  // At least the key table (50 slots of 22 bytes) left unread.
  EXPECT_LT(stamped + 50 * 22, checked);

  // Written by this session: the stamp goes first, and comes back at the close.
  ASSERT_TRUE(write_control_record());
  EXPECT_FALSE(fs::exists(file("QNC")));
  ASSERT_TRUE(write_control_record());
  close_database();
  EXPECT_TRUE(fs::exists(file("QNC")));

  // Damaged by another program after the close: found and rebuilt.
  damage_smith_key();
  ASSERT_TRUE(start_headless("<SNAP> <SPACE>"));
  ASSERT_TRUE(open_database_files());
  EXPECT_EQ(messages_shown(), std::vector<std::string>{"Lastname keys were damaged and have been rebuilt"});
  close_database();

  // A stamp of other text never matches.
  write("QNC", "QNB Plus index stamp 1\n1 0 0 0 0 0\n");
  EXPECT_GE(bytes_read_by_open(), checked);
}

TEST_F(OpenDatabaseTest, DamagedIndexOfAReadOnlyDatabaseIsOnlyReported) {
  write_database();
  damage_smith_key();
  for (const char* ext : {"QN1", "QN2", "QN3"})
    fs::permissions(file(ext), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (std::ofstream(file("QN1"), std::ios::app)) GTEST_SKIP() << "permissions do not bind this user";
  const std::string before = all_files();
  ASSERT_TRUE(start_headless("<SNAP> <RET> <SNAP> <SPACE>"));
  ASSERT_TRUE(open_database_files());
  EXPECT_EQ(messages_shown(), (std::vector<std::string>{"QNB Database MAIL has read only access",
                                                        "Lastname keys are damaged and cannot be rebuilt (read only)"}));
  EXPECT_EQ(key_handle, k_no_handle);
  EXPECT_EQ(all_files(), before);
}

TEST_F(OpenDatabaseTest, FloppyWarningOnDrivesAAndB) {
  setenv("QNB_DRIVE_A", dir.c_str(), 1);
  setenv("QNB_DRIVE_B", dir.c_str(), 1);
  fs::current_path(dir);
  write_database();
  struct Case {
    const char* path;
    bool warned;
  } cases[] = {{"A:\\MAIL", true}, {"B:MAIL", true}, {"E:\\MAIL", false}, {"MAIL", false}};
  for (const Case& c : cases) {
    db_path = c.path;
    split_database_path();
    ASSERT_TRUE(start_headless("<SNAP> <SPACE>"));
    EXPECT_TRUE(open_database_files()) << c.path;
    EXPECT_EQ(messages_shown().size(), c.warned ? 1u : 0u) << c.path;
    if (c.warned) {
      EXPECT_EQ(messages_shown()[0], "DO NOT REMOVE FLOPPY DISKETTE UNTIL YOU EXIT FROM QNB");
    }
  }
}

TEST_F(OpenDatabaseTest, SplittingThePath) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* result;
    bool warned;
  } cases[] = {
      {"C:\\DATA\\MAIL", "C:\\DATA\\", "MAIL", "C:\\DATA\\MAIL", false},
      {"a:mail", "a:", "mail", "a:mail", false},
      {"MAIL", "", "MAIL", "MAIL", false},
      {"C:/DATA/MAIL   ", "C:\\DATA\\", "MAIL", "C:\\DATA\\MAIL", false},
      {"\\DATA\\MAILINGLIST", "\\DATA\\", "MAILINGL", "\\DATA\\MAILINGL", true},
      {"C:\\", "C:\\", "", "C:\\", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(start_headless("<SNAP> <ESC>"));
    db_path = c.path;
    split_database_path();
    EXPECT_EQ(db_dir, c.dir) << c.path;
    EXPECT_EQ(db_name, c.name) << c.path;
    EXPECT_EQ(db_path, c.result) << c.path;
    EXPECT_EQ(messages_shown().size(), c.warned ? 1u : 0u) << c.path;
  }
}

TEST_F(OpenDatabaseTest, PathOf65CharactersWithBlanksAndOddCharacters) {
  const std::string first = "odd dir #1 (copy) & $x~!@";
  const std::string second = "deeper; still [odd] {ok} 'q'";
  const std::string name = "Q&N-B_1";
  std::string path = "E:\\" + first + "\\" + second + "\\" + name;
  ASSERT_EQ(path.size(), 65u);
  const fs::path keep = dir;
  dir = dir / first / second;
  fs::create_directories(dir);
  write_database(Control{}, name);
  dir = keep;

  db_path = path;
  ASSERT_TRUE(start_headless("<SNAP> <ESC>"));
  EXPECT_EQ(open_database(false), OpenResult::opened);
  EXPECT_EQ(db_name, "Q&N-B_1");
  EXPECT_EQ(db_dir, "E:\\ODD DIR #1 (COPY) & $X~!@\\DEEPER; STILL [ODD] {OK} 'Q'\\");
  EXPECT_EQ(address_count, 5);
  EXPECT_FALSE(settings_changed);  // only upper-cased: the same name
  close_database();

  // Nine characters with a blank: cut to eight, not found, nothing created.
  db_path = "E:\\" + first + "\\" + second + "\\AB CD;EF";
  db_path += "X";
  ASSERT_TRUE(start_headless("<SNAP> <ESC> <SNAP> \"N\""));
  EXPECT_EQ(open_database(false), OpenResult::not_opened);
  EXPECT_EQ(messages_shown(), (std::vector<std::string>{"WARNING: Database name too long - truncated to 8 characters",
                                                        "QNB Database AB CD;EF not found"}));
  // The three files and the index stamp the first open's close left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / first / second), fs::directory_iterator()), 4);
}

TEST_F(OpenDatabaseTest, NameEntryAndPicker) {
  write_database();
  write_database(Control{}, "OTHER");
  fs::current_path(dir);
  struct Case {
    const char* keys;
    OpenResult result;
    const char* path;
  } cases[] = {
      {"<RET>", OpenResult::opened, "E:\\MAIL"},
      {"<ESC>", OpenResult::escaped, "E:\\MAIL"},
      {"<CHOME> \"e:\\\\\" <RET> <RIGHT> <RET>", OpenResult::opened, "E:\\OTHER"},  // a directory: the picker
      {"<CHOME> \"e:\\\\\" <RET> <ESC>", OpenResult::escaped, "e:\\"},
      {"<CHOME> \"e:/\" <RET> <RIGHT> <RET>", OpenResult::opened, "E:\\OTHER"},  // "/" ends a directory too
      {"<CHOME> <RET> <RET>", OpenResult::opened, "MAIL"},  // nothing: the current directory
      {"<CHOME> \"e:\" <RET> <RET>", OpenResult::opened, "E:MAIL"},
  };
  for (const Case& c : cases) {
    db_path = "E:\\MAIL";
    settings_changed = false;
    ASSERT_TRUE(start_headless(c.keys));
    EXPECT_EQ(open_database(true), c.result) << c.keys;
    EXPECT_EQ(db_path, c.path) << c.keys;
    EXPECT_EQ(db_open, c.result == OpenResult::opened) << c.keys;
    EXPECT_EQ(help_context, 42) << c.keys;
    EXPECT_EQ(settings_changed, std::string(c.path) != "E:\\MAIL" && c.result != OpenResult::escaped) << c.keys;
    close_database();
  }
}

TEST_F(OpenDatabaseTest, CommitBumpsTheCounterAndKeepsReservedBytes) {
  write_database();
  ASSERT_TRUE(start_headless("<ESC>"));
  ASSERT_TRUE(open_database_files());
  db_open = true;
  const std::string before = bytes("QN1");
  commit_database();
  commit_database();
  const std::string after = bytes("QN1");
  EXPECT_EQ(after.substr(25, 4), le32(43));
  EXPECT_EQ(after.substr(0, 25), before.substr(0, 25));
  EXPECT_EQ(after.substr(29), before.substr(29));
  EXPECT_NE(address_handle, k_no_handle);
  EXPECT_NE(long_field_handle, k_no_handle);
  EXPECT_TRUE(read_control_record());
  EXPECT_EQ(control_record.change_counter, 43u);
}

}  // namespace
