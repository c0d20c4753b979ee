#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "db/db_state.h"
#include "lists/list_check.h"
#include "platform/dos_file.h"
#include "platform/video.h"
#include "shell/file_names.h"
#include "shell/macro.h"
#include "shell/shell_state.h"
#include "tests/shell/headless_fixture.h"
#include "tests/shell/screen_dump.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The text of the screen at (row, col), as the program left it.
std::string screen_text(int row, int col, int length) {
  std::string s;
  for (int c = col; c < col + length; ++c) s += static_cast<char>(video_memory[video_offset(row, c)]);
  return s;
}

std::string row_text(const ScreenDump& d, int row) { return d.rows.at(row - 1); }

// A list header as the List Manager writes it: kind, owner (NUL-terminated),
// stamp, sort keys, mark at byte 22, then ten blank criteria and a count.
std::string list_file(const std::string& owner, uint8_t mark = 20) {
  std::string b(266, ' ');
  b[0] = 0;
  b.replace(1, 9, std::string(9, '\0'));
  b.replace(1, owner.size(), owner);
  b.replace(10, 4, std::string(4, '\0'));
  b[22] = static_cast<char>(mark);
  b[23] = 0;
  b[264] = 0;
  b[265] = 0;
  return b;
}

class FileNamesTest : public ::testing::Test {
protected:
  fs::path dir;

  void SetUp() override {
    dir = headless_dir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("QNB_DRIVE_D", dir.c_str(), 1);
    setenv("QNB_SCREEN_ATTRS", "1", 1);
    settings = default_settings();
    db_name = "MAIL";
    db_dir = "D:\\";
    help_context = -1;
  }
  void TearDown() override {
    // Other tests of this program look for files in the current directory.
    db_dir.clear();
    db_name.clear();
    macro_recording = false;
  }

  void touch(const std::string& name) { write_file(dir / name, "x"); }

  // pick_file on D:\ with the keys; the result and target.
  int pick(const std::string& keys, const std::string& ext, std::string* target, FileFilter filter = nullptr) {
    EXPECT_TRUE(start_headless(keys));
    return pick_file("D:\\", ext, *target, " the LIST you want to display:", filter);
  }
};

std::string numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d.QN1", i);
  return name;
}

TEST_F(FileNamesTest, PickerShowsAllOf140FilesWithoutMessage) {
  for (int i = 0; i < 140; ++i) touch(numbered(i));
  std::string target;
  ASSERT_EQ(pick("<SNAP> <END> <RET>", ".QN1", &target), 1);
  EXPECT_EQ(target, "D:\\F139.QN1");
  const std::vector<ScreenDump> dumps = parse_dumps(headless_dumps());
  ASSERT_EQ(dumps.size(), 1u);  // no message box waited for a key
  for (int i = 0; i < 140; ++i) {
    const int row = 5 + i / 7;
    const int col = 6 + (i % 7) * 10;
    EXPECT_EQ(row_text(dumps[0], row).substr(col - 1, 4), numbered(i).substr(0, 4)) << i;
  }
  // The first entry starts highlighted over 9 cells.
  for (int col = 6; col <= 15; ++col) EXPECT_EQ(dump_attr(dumps[0], 5, col), col <= 14 ? reverse_attr : normal_attr);
  EXPECT_EQ(row_text(dumps[0], 25).find("Press F10 for HELP") != std::string::npos, true);
}

TEST_F(FileNamesTest, PickerWith141FilesSaysTooManyAndOffers140) {
  for (int i = 0; i < 141; ++i) touch(numbered(i));
  touch("ZZZ.FRM");
  std::string target;
  ASSERT_EQ(pick("<SNAP> <ESC> <SNAP> <END> <RET>", ".QN1", &target), 1);
  EXPECT_EQ(target, "D:\\F139.QN1");
  const std::vector<ScreenDump> dumps = parse_dumps(headless_dumps());
  ASSERT_GE(dumps.size(), 2u);
  EXPECT_NE(row_text(dumps[0], 11).find("Too many files"), std::string::npos);
  EXPECT_EQ(row_text(dumps[1], 24).substr(65, 4), "F139");
  // No search is left open: the next one sees its own directory.
  std::vector<std::string> names;
  ASSERT_TRUE(dos_find_files("D:\\*.FRM", &names));
  EXPECT_EQ(names, std::vector<std::string>{"ZZZ.FRM"});
}

TEST_F(FileNamesTest, PickerKeys) {
  // Two rows: ADAMS..PAPA (0-6) and QUEBEC, ROMEO, ZIP (7-9).
  for (const char* n : {"ADAMS", "BAKER", "MAIL", "MEMBERS", "NORTH", "OSCAR", "PAPA", "QUEBEC", "ROMEO", "ZIP"})
    touch(std::string(n) + ".FRM");
  struct Case {
    const char* keys;
    const char* chosen;
  } cases[] = {
      {"<RET>", "ADAMS"},
      {"<RIGHT> <RIGHT> <RIGHT> \"m\" <RET>", "MAIL"},  // on MEMBERS, m goes round to MAIL
      {"\"m\" \"m\" <RET>", "MEMBERS"},
      {"\"z\" \"z\" <RET>", "ZIP"},      // only the current one starts with Z
      {"\"x\" <RET>", "ADAMS"},          // nothing starts with X: the bell, no move
      {"<END> <RIGHT> <RET>", "ADAMS"},  // after the last, the first
      {"<LEFT> <RET>", "ZIP"},           // before the first, the last
      {"<SPACE> <SPACE> <RET>", "MAIL"},
      {"<DOWN> <RET>", "QUEBEC"},
      {"<DOWN> <DOWN> <RET>", "QUEBEC"},  // the last row: stays
      {"<END> <DOWN> <RET>", "ZIP"},
      {"<RIGHT> <RIGHT> <RIGHT> <RIGHT> <DOWN> <RET>", "NORTH"},  // nothing below on a short row
      {"<UP> <RET>", "ADAMS"},                                    // the top row: stays
      {"<END> <UP> <RET>", "MAIL"},
      {"<END> <HOME> <RET>", "ADAMS"},
  };
  for (const Case& c : cases) {
    std::string target;
    ASSERT_EQ(pick(c.keys, ".FRM", &target), 1) << c.keys;
    EXPECT_EQ(target, std::string("D:\\") + c.chosen + ".FRM") << c.keys;
  }
  EXPECT_EQ(help_context, 23);  // the form picker's topic

  std::string target = "unchanged";
  EXPECT_EQ(pick("<RIGHT> <ESC>", ".FRM", &target), 0);
  EXPECT_EQ(target, "unchanged");
}

TEST_F(FileNamesTest, NoFilesGivesTheExtensionsMessage) {
  touch("OTHER.TXT");
  struct Case {
    const char* ext;
    const char* message;
  } cases[] = {{".LST", "No LISTS found"},
               {".FRM", "No FORMS found"},
               {".CMD", "No MACROS found"},
               {".QN1", "No DATABASE files found"},
               {".WK1", "No IMPORT files found"}};
  for (const Case& c : cases) {
    std::string target;
    EXPECT_EQ(pick("<SNAP> <ESC>", c.ext, &target), 0);
    const std::vector<ScreenDump> dumps = parse_dumps(headless_dumps());
    ASSERT_EQ(dumps.size(), 1u) << c.ext;
    EXPECT_NE(row_text(dumps[0], 11).find(c.message), std::string::npos) << c.ext;
  }
}

TEST_F(FileNamesTest, ListsOfOtherDatabasesAreNotOffered) {
  write_file(dir / "OURS.LST", list_file("MAIL"));
  write_file(dir / "THEIRS.LST", list_file("OTHER"));
  write_file(dir / "MAILX.LST", list_file("MAILX"));
  write_file(dir / "OLD.LST", list_file("MAIL", 19));
  write_file(dir / "SHORT.LST", list_file("MAIL").substr(0, 20));
  write_file(dir / "NONUL.LST", list_file("MAIL00000"));  // no NUL within the 9 bytes

  std::string target;
  ASSERT_EQ(pick("<SNAP> <RIGHT> <RET>", ".LST", &target, list_belongs_to_database), 1);
  EXPECT_EQ(target, "D:\\OURS.LST");  // the only entry: Right comes back to it
  EXPECT_EQ(screen_text(5, 6, 8), "OURS    ");
  EXPECT_EQ(screen_text(5, 16, 8), std::string(8, ' '));

  struct Case {
    const char* file;
    bool belongs;
  } cases[] = {{"OURS.LST", true},   {"THEIRS.LST", false}, {"MAILX.LST", false},  {"OLD.LST", false},
               {"SHORT.LST", false}, {"NONUL.LST", false},  {"MISSING.LST", false}};
  for (const Case& c : cases) EXPECT_EQ(list_belongs_to_database("D:\\", c.file), c.belongs) << c.file;

  db_name = "NOBODY";
  EXPECT_EQ(pick("<SNAP> <ESC>", ".LST", &target, list_belongs_to_database), 0);
  EXPECT_NE(row_text(parse_dumps(headless_dumps()).at(0), 11).find("No LISTS found"), std::string::npos);
}

TEST_F(FileNamesTest, DirectoryOfManyKindsOfNames) {
  std::set<std::string> expected;
  for (int i = 0; i < 120; ++i) {
    const std::string n = "DB" + std::to_string(i);
    touch(i % 2 ? n + ".qn1" : n + ".QN1");
    expected.insert(n);
  }
  // None of these is an 8.3 name of a regular file matching *.QN1.
  const std::vector<std::string> others = {
      "LONGERNAME.QN1", "has blank.QN1", "TWO.DOTS.QN1", ".QN1",  "X.QN12", "\xC3\xA9t\xC3\xA9.QN1",
      "A+B.QN1",        "A;B.QN1",       "A[1].QN1",     "NOEXT", "X.QN",   "-- ~$#@!.QN1"};
  for (const std::string& n : others) touch(n);
  for (int i = 0; i < 200; ++i) touch("junk file " + std::to_string(i) + ".txt");
  fs::create_directories(dir / "SUBDIR.QN1");
  // Names differing only in case come once.
  touch("db7.QN1");

  std::string target;
  ASSERT_EQ(pick("<SNAP> <END> <RET>", ".QN1", &target), 1);
  std::set<std::string> shown;
  for (int row = 5; row <= 24; ++row)
    for (int col = 6; col <= 66; col += 10) {
      std::string s = screen_text(row, col, 8);
      s.erase(s.find_last_not_of(' ') + 1);
      if (!s.empty()) shown.insert(s);
    }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(target, "D:\\DB99.QN1");  // in alphabetical order, the last
}

TEST_F(FileNamesTest, NewFileNameAndTheOverwriteQuestion) {
  const std::string prompt = " the name of the LIST you wish to create:";
  const int c = (77 - static_cast<int>(prompt.size())) / 2;
  std::string target;

  ASSERT_TRUE(start_headless("<SNAP> \"new\" <RET>"));
  EXPECT_EQ(ask_file_name("D:\\", target, ".lst", k_type_new, 12, prompt), 1);
  EXPECT_EQ(target, "D:\\NEW.LST");
  const ScreenDump d = parse_dumps(headless_dumps()).at(0);
  EXPECT_EQ(row_text(d, 12).substr(c - 1, 5 + prompt.size()), "Enter" + prompt);
  EXPECT_EQ(video_cursor_row(), 12);

  touch("MAIL.LST");
  // N: the question again after RETURN, with the name still in the field.
  ASSERT_TRUE(start_headless("\"mail\" <RET> <SNAP> \"N\" <SNAP> <RET> \"N\" <ESC>"));
  EXPECT_EQ(ask_file_name("D:\\", target, ".LST", k_type_new, 12, prompt), 0);
  std::vector<ScreenDump> dumps = parse_dumps(headless_dumps());
  EXPECT_NE(row_text(dumps.at(0), 11).find("File D:\\MAIL already exists"), std::string::npos);
  EXPECT_NE(row_text(dumps.at(0), 12).find("Do you want to overwrite it (N/y)?"), std::string::npos);
  EXPECT_EQ(row_text(dumps.at(1), 12).substr(c + 4 + prompt.size(), 4), "mail");
  EXPECT_TRUE(fs::exists(dir / "MAIL.LST"));

  ASSERT_TRUE(start_headless("\"mail\" <RET> \"y\""));
  EXPECT_EQ(ask_file_name("D:\\", target, ".LST", k_type_new, 12, prompt), 1);
  EXPECT_EQ(target, "D:\\MAIL.LST");
  // Kept until the caller's new file is complete and takes its place.
  EXPECT_TRUE(fs::exists(dir / "MAIL.LST"));

  // ESC, an empty name and one behind a blank give up.
  for (const char* keys : {"<ESC>", "<RET>", "<SPACE> \"mail\" <RET>"}) {
    ASSERT_TRUE(start_headless(keys));
    EXPECT_EQ(ask_file_name("D:\\", target, ".LST", k_type_new, 12, prompt), 0) << keys;
  }
}

TEST_F(FileNamesTest, WhileRecordingNamesAreTypedAndFilesReplaced) {
  touch("MAIL.LST");
  touch("ZIP.FRM");
  std::string target;
  const bool keep = entry_modified;
  entry_modified = false;
  // The recording's own name, then the keys of the dialogs.
  ASSERT_TRUE(start_headless("\"rec\" <RET>  \"mail\" <RET>  <SNAP> \"other\" <RET>  \"   \" <RET>"));
  toggle_recording();
  ASSERT_TRUE(macro_recording);
  EXPECT_EQ(ask_file_name("D:\\", target, ".LST", k_type_new, 12, " the name of the LIST you wish to create:"), 1);
  EXPECT_EQ(target, "D:\\MAIL.LST");
  EXPECT_TRUE(fs::exists(dir / "MAIL.LST"));  // to be replaced, without a question

  entry_modified = false;
  EXPECT_EQ(pick_file("D:\\", ".frm", target, " the FORM"), 1);
  EXPECT_EQ(target, "D:\\OTHER.FRM");  // need not be one of the names shown
  EXPECT_FALSE(entry_modified);
  const ScreenDump d = parse_dumps(headless_dumps()).at(0);
  EXPECT_EQ(row_text(d, 2).substr(30), "Enter name of file:");  // the blank field is trimmed
  EXPECT_EQ(row_text(d, 5).substr(5, 3), "ZIP");

  EXPECT_EQ(pick_file("D:\\", ".FRM", target, " the FORM"), 0);  // blank name
  toggle_recording();
  EXPECT_FALSE(macro_recording);
  entry_modified = keep;
}

TEST_F(FileNamesTest, ErasingAFile) {
  const fs::path a = dir / "floppy";
  fs::create_directories(a / "DATA");
  setenv("QNB_DRIVE_A", a.c_str(), 1);
  write_file(a / "DATA" / "MAIL.LST", "x");

  struct Case {
    const char* keys;
    const char* question;
    const char* report;
    bool gone;
  } cases[] = {
      {"<SNAP> \"n\" <SNAP> <SPACE>", "You are about to erase \\DATA\\MAIL", "A:\\DATA\\MAIL has NOT been erased",
       false},
      {"<SNAP> <ESC> <SNAP> <SPACE>", "You are about to erase \\DATA\\MAIL", "A:\\DATA\\MAIL has NOT been erased",
       false},
      {"<SNAP> \"Y\" <SNAP> <SPACE>", "You are about to erase \\DATA\\MAIL", "A:\\DATA\\MAIL.LST has been erased",
       true},
      {"<SNAP> \"Y\" <SNAP> <ESC>", "You are about to erase \\DATA\\MAIL", "Cannot erase file", true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(start_headless(c.keys));
    erase_file("A:\\DATA\\MAIL.LST");
    const std::vector<ScreenDump> dumps = parse_dumps(headless_dumps());
    ASSERT_GE(dumps.size(), 2u) << c.keys;
    EXPECT_NE(row_text(dumps[0], 11).find(c.question), std::string::npos) << c.keys;
    EXPECT_NE(row_text(dumps[0], 12).find("Do you want to continue (N/y)?"), std::string::npos) << c.keys;
    EXPECT_NE(row_text(dumps[1], 11).find(c.report), std::string::npos) << c.keys;
    EXPECT_EQ(!fs::exists(a / "DATA" / "MAIL.LST"), c.gone) << c.keys;
  }
}

}  // namespace
