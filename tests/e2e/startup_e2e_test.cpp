#include <gtest/gtest.h>

#include <cstdio>

#include "tests/e2e/db_files.h"
#include "tests/e2e/run_qnb.h"

namespace {

TEST(StartupE2E, NoSettingsNoHelpGiveUpAndLeave) {
  QnbOptions options;
  options.help_file = false;
  options.program_alone = true;
  const QnbRun run = run_qnb("<ESC> <ESC> \"Y\" <SNAP> <RET>", options);
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.dumps.size(), 2u);
  EXPECT_NE(run.snap(1).rows[10].find("DON'T FORGET TO BACKUP YOUR DATA!"), std::string::npos);
  EXPECT_EQ(run.snap(0).header, "--- end exit 0 cursor 22,1 bells 1");
}

TEST(StartupE2E, HelpFileNamedInCapitalsIsFound) {
  TempDir dir;
  write_minimal_help_file(dir / "QNB.HLP");
  QnbOptions options;
  options.help_file = false;
  options.program_alone = true;
  const QnbRun run = run_qnb_in(dir.path, "<SNAP> <ESC> \"Y\" <RET>", options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.snap(1).rows[23].find("Enter name of QNB Database"), std::string::npos);
  EXPECT_FALSE(run.shows("Help is NOT available"));
}

TEST(StartupE2E, MessagesOnTheWayOut) {
  // The start-up message, the prompt over the opening title, the exit question.
  QnbOptions options;
  options.help_file = false;
  options.program_alone = true;
  const QnbRun run = run_qnb("<SNAP> <ESC> <SNAP> <ESC> <SNAP> \"n\" <SNAP> <ESC> \"y\" <RET>", options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.snap(1).rows[10].find("Help is NOT available"), std::string::npos);
  EXPECT_NE(run.snap(2).rows[23].find("Enter name of QNB Database (including drive and path):"), std::string::npos);
  EXPECT_NE(run.snap(2).rows[1].find("T o v e l  I n t e r n a t i o n a l"), std::string::npos);
  EXPECT_NE(run.snap(3).rows[11].find("Do you wish to exit QNB (Y/n)?"), std::string::npos);
  EXPECT_NE(run.snap(3).rows[1].find("b r o u g h t  t o  y o u  b y"), std::string::npos);
  // N at the exit question goes back to the opening loop, without the settings question.
  EXPECT_NE(run.snap(4).rows[23].find("Enter name of QNB Database"), std::string::npos);
  EXPECT_FALSE(run.shows("The default settings have been changed"));
}

TEST(StartupE2E, SettingsQuestionComesAgainAfterN) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  QnbOptions options;
  options.args = {"mail"};
  options.attrs = true;
  const QnbRun run = run_qnb_in(dir.path,
                                "<DOWN> <ESC> <SNAP> \"N\" \"N\" <SNAP> <ESC> <SNAP> \"N\" \"Y\" <RET>", options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.snap(1).rows[10].find("The default settings have been changed"), std::string::npos);
  EXPECT_NE(run.snap(1).rows[11].find("Do you want to save them (Y/n)?"), std::string::npos);
  // Back on the main menu, on its first item, with the database named.
  const ScreenDump& menu = run.snap(2);
  EXPECT_NE(menu.rows[2].find("MAIN MENU"), std::string::npos);
  EXPECT_NE(menu.rows[21].find("Database: MAIL"), std::string::npos);
  const int address_col = (81 - 15) / 2 + 1;
  const int list_col = (81 - 12) / 2 + 1;
  EXPECT_NE(dump_attr(menu, 6, address_col), dump_attr(menu, 8, list_col));
  EXPECT_EQ(dump_attr(menu, 8, list_col), dump_attr(menu, 10, (81 - 12) / 2 + 1));
  EXPECT_NE(run.snap(3).rows[10].find("The default settings have been changed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "QNB.SET"));
}

TEST(StartupE2E, SavedSettingsAreWrittenAndNotAskedAgain) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  QnbOptions options;
  options.args = {"MAIL"};
  QnbRun run = run_qnb_in(dir.path, "<ESC> \"Y\" \"Y\" <RET>", options);
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_TRUE(std::filesystem::exists(dir / "QNB.SET"));
  // Colours are put back for DOS only after the settings were saved.
  const std::string set = read_text_file(dir / "QNB.SET");
  ASSERT_EQ(set.size(), 366u);  // 362 with the database name "MAIL" added
  EXPECT_EQ(set.substr(0, 6), std::string("\x14MAIL\0", 6));
  EXPECT_EQ(set[366 - 16 + 3], 1);  // background colour
  run = run_qnb_in(dir.path, "<ESC> <SNAP> \"Y\" <RET>", {});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.snap(1).rows[11].find("Do you wish to exit QNB (Y/n)?"), std::string::npos);
  EXPECT_FALSE(run.shows("The default settings have been changed"));
}

TEST(StartupE2E, SettingsThatCannotBeWrittenAreReportedBeforeTheExitQuestion) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  std::filesystem::create_directory(dir / "QNB.SET");  // neither read nor replaced
  QnbOptions options;
  options.args = {"MAIL"};
  const QnbRun run = run_qnb_in(dir.path, "<ESC> \"Y\" <SNAP> <ESC> <SNAP> \"Y\" <RET>", options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.snap(1).rows[10].find("Cannot open QNB.SET"), std::string::npos);
  EXPECT_NE(run.snap(2).rows[11].find("Do you wish to exit QNB (Y/n)?"), std::string::npos);
}

TEST(StartupE2E, ColourSwitchOnAMonochromeDisplay) {
  // The screen stays monochrome, but the colour screen opens.
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  QnbOptions options;
  options.args = {"/C", "MAIL"};
  options.attrs = true;
  options.env = {{"QNB_DISPLAY", "mono"}};
  const QnbRun run =
      run_qnb_in(dir.path, "<SNAP> \"SSS\" <SNAP> <ESC> <ESC> <ESC> <ESC> \"N\" \"Y\" <RET>", options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(dump_attr(run.snap(1), 6, (81 - 15) / 2 + 1), 0x70);
  EXPECT_EQ(dump_attr(run.snap(1), 8, (81 - 12) / 2 + 1), 0x07);
  EXPECT_NE(run.snap(2).rows[2].find("SET COLOR"), std::string::npos);
}

TEST(StartupE2E, BiosPathDrawsTheSameScreens) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  const std::string keys = "<SNAP> <DOWN> <SNAP> <ESC> <SNAP> \"N\" <SNAP> \"N\" <SNAP> <ESC> \"N\" \"Y\" <SNAP> <RET>";
  QnbOptions direct;
  direct.args = {"MAIL"};
  direct.attrs = true;
  QnbOptions bios = direct;
  bios.args = {"/S", "MAIL"};
  const QnbRun a = run_qnb_in(dir.path, keys, direct);
  const QnbRun b = run_qnb_in(dir.path, keys, bios);
  ASSERT_EQ(a.dumps.size(), b.dumps.size());
  for (size_t i = 0; i < a.dumps.size(); ++i) {
    EXPECT_EQ(a.dumps[i].rows, b.dumps[i].rows) << "dump " << i;
    EXPECT_EQ(a.dumps[i].attrs, b.dumps[i].attrs) << "dump " << i;
  }
}

TEST(StartupE2E, MonochromeUsesFixedAttributes) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  QnbOptions options;
  options.args = {"MAIL"};
  options.attrs = true;
  options.env = {{"QNB_DISPLAY", "mono"}};
  const QnbRun run = run_qnb_in(dir.path, "<SNAP> <ESC> \"N\" \"Y\" <RET>", options);
  const ScreenDump& menu = run.snap(1);
  EXPECT_EQ(dump_attr(menu, 6, (81 - 15) / 2 + 1), 0x70);  // the highlighted item
  EXPECT_EQ(dump_attr(menu, 8, (81 - 12) / 2 + 1), 0x07);
}

// What both programs answer from their arguments alone. qnb's standard input
// is not a terminal here, so a case that got as far as the terminal says so.
TEST(StartupE2E, CommandLineAnswers) {
  TempDir with_help;
  write_minimal_help_file(with_help / "qnb.hlp");
  TempDir without_help;
  // A qnbman away from the build tree's qnb.hlp beside the built one.
  TempDir lone;
  std::filesystem::copy_file(QNBMAN_BINARY, lone / "qnbman");
  const std::string lone_qnbman = (lone / "qnbman").string();
  const std::string long_dir = "/" + std::string(60, 'D');
  struct Case {
    std::string program;
    std::string args;  // as the shell reads them
    bool help_here;
    const char* out;   // a text stdout holds; nullptr: empty
    const char* err;   // the same for stderr
    int exit_code;
  } cases[] = {
      {QNB_BINARY, "--help", false, "usage: qnb [/P]", nullptr, 0},
      {QNB_BINARY, "/M --version", false, "qnb " QNB_VERSION " (Tovel Quenby Plus, Version  2.3)", nullptr, 0},
      {QNB_BINARY, "--bogus", false, nullptr, "qnb: unknown option --bogus\nusage: qnb [/P]", 2},
      {QNB_BINARY, "/M MAIL --colour", false, nullptr, "unknown option --colour", 2},
      // DOS switch letters stay as they are: "--" and "-q" are switches.
      {QNB_BINARY, "-- -q /Z", false, nullptr, "qnb: standard input is not a terminal", 2},
      {QNB_BINARY, "'" + long_dir + "/MAIL'", false, nullptr,
       "is longer than 65 characters\nqnb: map a drive to its directory instead: QNB_DRIVE_D=" , 2},
      {QNB_BINARY, "'/home/my data/MAIL'", false, nullptr,
       "\"/home/my data/MAIL\" holds a blank\nqnb: map a drive to its directory instead: QNB_DRIVE_D='/home/my data' qnb D:MAIL", 2},
      // 65 characters are kept, also when é takes two bytes of them.
      {QNB_BINARY, "'" + long_dir + "/MAI'", false, nullptr, "qnb: standard input is not a terminal", 2},
      {QNB_BINARY, "'" + long_dir + "/MAé'", false, nullptr, "qnb: standard input is not a terminal", 2},
      {QNBMAN_BINARY, "--help", false, "usage: qnbman", nullptr, 0},
      {QNBMAN_BINARY, "x --version", false, "qnbman " QNB_VERSION " (Tovel Quenby Plus Help Manual, Version  2.3)",
       nullptr, 0},
      // Into a file, the error is also said where it can be seen.
      {lone_qnbman, "", false, "ERROR: cannot open help file", "qnbman: ERROR: cannot open help file", 255},
      {QNBMAN_BINARY, "--bogus extra", true, "Tovel Quenby Plus Help Manual Table of Contents", nullptr, 0},
  };
  for (const Case& c : cases) {
    const std::string where = (c.help_here ? with_help : without_help).path.string();
    const std::string cmd = "cd '" + where + "' && env -u QNB_KEYS '" + c.program + "' " + c.args +
                            " </dev/null >out 2>err";
    const int status = std::system(cmd.c_str());
    const std::string label = c.program.substr(c.program.rfind('/') + 1) + " " + c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << label;
    const std::string out = read_text_file(where + "/out");
    const std::string err = read_text_file(where + "/err");
    if (c.out) {
      EXPECT_NE(out.find(c.out), std::string::npos) << label << ": " << out;
    } else {
      EXPECT_EQ(out, "") << label;
    }
    if (c.err) {
      EXPECT_NE(err.find(c.err), std::string::npos) << label << ": " << err;
    } else {
      EXPECT_EQ(err, "") << label;
    }
  }
}

TEST(StartupE2E, BadKeyFileStopsBeforeDrawing) {
  TempDir dir;
  std::ofstream(dir / "keys") << "<ESC>\n  <F11>\n";
  const std::string cmd = "cd '" + dir.path.string() + "' && QNB_KEYS=keys QNB_SCREEN=screen '" QNB_BINARY "' 2>err";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(read_text_file(dir / "err").find("<F11> on line 2"), std::string::npos);
  EXPECT_EQ(read_text_file(dir / "screen"), "");
}

TEST(StartupE2E, NoTerminalNoKeysFile) {
  TempDir dir;
  const std::string cmd = "cd '" + dir.path.string() + "' && env -u QNB_KEYS '" QNB_BINARY "' </dev/null 2>err";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(read_text_file(dir / "err").find("not a terminal"), std::string::npos);
}

}  // namespace
