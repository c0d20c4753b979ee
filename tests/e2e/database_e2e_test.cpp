// The database dialogs through the real program on the headless console.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/db_check.h"
#include "tests/e2e/db_files.h"
#include "tests/e2e/run_qnb.h"
#include "tests/e2e/screen_text.h"

namespace fs = std::filesystem;

namespace {

const QnbOptions k_options{{}, {{"QNB_FREE_BYTES", "5000000"}}, false, true, 60};

bool has(const ScreenDump& d, int r, const std::string& text) { return row(d, r).find(text) != std::string::npos; }

TEST(DatabaseE2E, InstallFromThePromptThenOpenAgainAndViewUsage) {
  TempDir dir;
  const QnbRun first = run_qnb_in(dir.path,
                                  "\"mail\" <RET> <SNAP> \"Y\" <SNAP>"   // 1 install question, 2 the screen
                                  " <RET> \"10\" <END> <SPACE> <SPACE>"  // the drive, installed
                                  " <SNAP> \"S\" <SNAP> \"O\" <SNAP>"    // 3 main menu, 4 menu, 5 name entry
                                  " <RET> <SNAP> \"D\" <SNAP>"           // 6 opened again, 7 disk usage
                                  " <SPACE> <ESC> <SNAP>"                // 8 main menu
                                  " <ESC> \"N\" \"Y\" <SPACE>",          // leave, settings not saved
                                  k_options);
  ASSERT_EQ(first.exit_code, 0);
  ASSERT_EQ(first.dumps.size(), 9u);
  EXPECT_TRUE(has(first.snap(1), 11, "QNB Database MAIL not found"));
  EXPECT_TRUE(has(first.snap(1), 12, "Do you want to install it (Y/n)?"));
  EXPECT_TRUE(has(first.snap(2), 3, "DATABASE INSTALLATION"));
  EXPECT_TRUE(has(first.snap(2), 8, "{MAIL "));
  EXPECT_TRUE(has(first.snap(3), 3, "MAIN MENU"));
  EXPECT_TRUE(has(first.snap(3), 22, "Database: MAIL"));
  EXPECT_TRUE(has(first.snap(4), 3, "SPECIAL FUNCTIONS"));
  EXPECT_TRUE(has(first.snap(5), 24, "Enter name of QNB Database (including drive and path):"));
  EXPECT_TRUE(has(first.snap(5), 25, "[MAIL "));
  EXPECT_TRUE(has(first.snap(6), 3, "SPECIAL FUNCTIONS"));
  const ScreenDump& usage = first.snap(7);
  EXPECT_TRUE(has(usage, 2, "Drive C: "));
  EXPECT_TRUE(has(usage, 7, "Lastname keys:      0 unique lastnames out of    10 used"));
  EXPECT_TRUE(has(usage, 12, "Address file:      0 addresses out of    10 used"));
  EXPECT_TRUE(has(usage, 20, "Database: MAIL"));
  EXPECT_TRUE(has(first.snap(8), 22, "Database: MAIL"));
  EXPECT_EQ(fs::file_size(dir / "MAIL.QN1"), 64u);
  EXPECT_EQ(fs::file_size(dir / "MAIL.QN2"), 220u);
  EXPECT_EQ(fs::file_size(dir / "MAIL.QN3"), 30u);

  // Named on the command line it opens at once; escaping from Open
  // Database leaves none open.
  QnbOptions named = k_options;
  named.args = {"mail"};
  const QnbRun second = run_qnb_in(dir.path,
                                   "<SNAP> \"S\" \"O\" <ESC> \"D\" <SNAP> <ESC>"  // 1 main menu, 2 no database
                                   " <ESC> <SNAP> <ESC> \"N\" \"Y\" <SPACE>",     // 3 main menu
                                   named);
  ASSERT_EQ(second.exit_code, 0);
  EXPECT_TRUE(has(second.snap(1), 22, "Database: MAIL"));
  EXPECT_TRUE(has(second.snap(2), 11, "No database open"));
  EXPECT_TRUE(has(second.snap(3), 22, "Database: not opened"));
}

TEST(DatabaseE2E, PickingADatabaseFromTheCurrentDirectory) {
  TempDir dir;
  write_empty_database(dir.path, "ALPHA");
  write_empty_database(dir.path, "BETA");
  const QnbRun run = run_qnb_in(dir.path, "<RET> <SNAP> <RIGHT> <RET> <SNAP>", k_options);
  EXPECT_EQ(run.exit_code, 3);  // the keys ran out in the main menu
  const ScreenDump& picker = run.snap(1);
  EXPECT_TRUE(has(picker, 1, "Select DATABASE you wish to open"));
  EXPECT_TRUE(has(picker, 2, "Use CURSOR keys and press RETURN to select"));
  EXPECT_EQ(row(picker, 5).substr(5), "ALPHA     BETA");
  EXPECT_TRUE(has(run.snap(2), 22, "Database: BETA"));
}

TEST(DatabaseE2E, RecordingFromSpecialFunctions) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  QnbOptions options = k_options;
  options.args = {"MAIL"};
  options.attrs = true;
  // Down twice, then R: the recording starts and the selection goes back to
  // the first item; R again stops it.
  const QnbRun run = run_qnb_in(dir.path, "\"S\" <DOWN> <DOWN> \"R\" \"demo\" <RET> <SNAP> \"R\" <SNAP>", options);
  const ScreenDump& recording = run.snap(1);
  EXPECT_TRUE(has(recording, 12, "Record Off"));
  EXPECT_TRUE(has(recording, 1, "recording"));
  const int first_item = dump_attr(recording, 6, 33);   // "Disk Usage Status"
  const int other_item = dump_attr(recording, 10, 35);  // "Open Database"
  EXPECT_NE(first_item, other_item);
  EXPECT_EQ(dump_attr(recording, 8, 33), other_item);
  EXPECT_TRUE(has(run.snap(2), 12, "Record Macro"));
  EXPECT_EQ(fs::file_size(dir / "DEMO.CMD"), 256u);
}

}  // namespace

namespace {

std::string add_keys(const std::string& last, const std::string& street2) {
  return "<TAB> \"ANN\" <TAB> <TAB> \"" + last + "\" <TAB> \"1 MAIN ST\" <TAB> \"" + street2 +
         "\" <TAB> <TAB> <TAB> <TAB> \"11111\" <END> ";
}

TEST(DatabaseE2E, ALowLongFieldCounterIsRaisedForGoodAtOpen) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  QnbOptions options = k_options;
  options.args = {"MAIL"};
  const std::string leave = "<ESC> <ESC> <ESC> \"N\" \"Y\" <SPACE>";
  ASSERT_EQ(run_qnb_in(dir.path, "\"A\" \"A\" " + add_keys("SMITH", "APT 1") + add_keys("JONES", "APT 2") + leave, options)
                .exit_code,
            0);
  // A counter set back, as a crash or an older program may leave it.
  std::string qn1 = read_text_file(dir / "MAIL.QN1");
  ASSERT_EQ(qn1[10], 3);
  qn1[10] = 1;
  std::ofstream(dir / "MAIL.QN1", std::ios::binary | std::ios::trunc) << qn1;
  // The path a user takes: open, Address Manager (which reads the control
  // record again), Add.
  ASSERT_EQ(run_qnb_in(dir.path, "\"A\" \"A\" " + add_keys("LEE", "REAR") + leave, options).exit_code, 0);
  const db_check::DbFiles db = db_check::read_database(dir.path);
  EXPECT_EQ(db_check::long_field(db, 1, 0), "APT 1");
  EXPECT_EQ(db_check::long_field(db, 2, 0), "APT 2");
  EXPECT_EQ(db_check::long_field(db, 3, 0), "REAR");
  EXPECT_EQ(db_check::next_long_field(db), 4u);
}

}  // namespace
