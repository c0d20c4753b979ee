#include <gtest/gtest.h>

#include "tests/e2e/db_files.h"
#include "tests/e2e/run_qnb.h"

namespace {

const std::string k_leave = " <ESC> \"N\" \"Y\" <RET>";  // main menu: settings N, exit Y

TEST(MacroE2E, RecordLOnTheMainMenuAndPlayItBack) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  QnbOptions options;
  options.args = {"MAIL"};
  // L opens the List Manager and ESC comes back to the main menu.
  QnbRun run = run_qnb_in(dir.path, "<SF9> <SNAP> \"m1\" <RET> <SNAP> \"L\" <ESC> <SF9> <SNAP>" + k_leave, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.snap(1).rows[11].find("Enter the name of the MACRO:"), std::string::npos);
  EXPECT_NE(run.snap(2).rows[0].find("recording"), std::string::npos);
  EXPECT_EQ(run.snap(3).rows[0].find("recording"), std::string::npos);
  const std::string bytes = read_text_file(dir / "M1.CMD");
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x14L\x1B\xA4"));

  // Played from the command line: L and ESC are taken, then the keyboard answers.
  options.args = {"MAIL", "@M1"};
  options.attrs = true;
  run = run_qnb_in(dir.path, "<SNAP>" + k_leave, options);
  EXPECT_EQ(run.exit_code, 0);
  const ScreenDump& menu = run.snap(1);
  EXPECT_NE(menu.rows[2].find("MAIN MENU"), std::string::npos);
  EXPECT_EQ(menu.rows[0].find("playback"), std::string::npos);
  // The List Manager item was chosen: it stays highlighted.
  const int list_col = (81 - 12) / 2 + 1;
  EXPECT_NE(dump_attr(menu, 8, list_col), dump_attr(menu, 10, (81 - 12) / 2 + 1));
}

TEST(MacroE2E, InvalidKeyEndsRecordingAndReplayStopsThere) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  QnbOptions options;
  options.args = {"MAIL"};
  QnbRun run = run_qnb_in(dir.path, "<SF9> \"m3\" <RET> <DOWN> \"Q\" <SNAP> <ESC>" + k_leave, options);
  EXPECT_NE(run.snap(1).rows[10].find("Cannot continue MACRO - error encountered"), std::string::npos);
  EXPECT_EQ(read_text_file(dir / "M3.CMD").substr(0, 3), std::string("\x14\xB0Q"));

  options.args = {"MAIL", "@M3"};
  run = run_qnb_in(dir.path, "<SNAP> <ESC>" + k_leave, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.snap(1).rows[10].find("Cannot continue MACRO - error encountered"), std::string::npos);
  EXPECT_EQ(run.snap(1).rows[0].find("playback"), std::string::npos);
}

TEST(MacroE2E, RecordingFromAFieldReturnsToTheSameFieldAndCursor) {
  // The database prompt is a field: type, record, go on typing.
  TempDir dir;
  QnbRun run = run_qnb_in(dir.path, "\"AB\" <SNAP> <SF9> \"m2\" <RET> <SNAP> \"C\" <SNAP> <SF9> <ESC> \"Y\" <RET>");
  EXPECT_EQ(run.exit_code, 0);
  const ScreenDump& before = run.snap(1);
  const ScreenDump& after = run.snap(2);
  EXPECT_EQ(before.header.substr(0, 24), "--- snap 1 cursor 25,11 ");
  EXPECT_EQ(after.header.substr(0, 24), "--- snap 2 cursor 25,11 ");
  EXPECT_EQ(after.rows[24], before.rows[24]);
  EXPECT_NE(run.snap(3).rows[24].find("[ABC"), std::string::npos);
  EXPECT_EQ(read_text_file(dir / "M2.CMD").substr(0, 3), std::string("\x14" "C\xA4"));

  // The same for a playback started with Shift-F10 (typed name while... no macro runs: the picker).
  run = run_qnb_in(dir.path, "\"AB\" <SF10> <SNAP> <RET> <SNAP> <ESC> \"Y\" <RET>");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.snap(1).rows[0].find("Select the MACRO you wish to playback"), std::string::npos);
  EXPECT_NE(run.snap(1).rows[4].find("M2"), std::string::npos);
  // RETURN chose M2: its C was typed into the field after AB, then the keyboard.
  EXPECT_EQ(run.snap(2).header.substr(0, 24), "--- snap 2 cursor 25,12 ");
  EXPECT_NE(run.snap(2).rows[24].find("[ABC"), std::string::npos);
}

TEST(MacroE2E, LongMacroWithDelayAndPromptGivesTheSameScreens) {
  // Over two blocks of keys typed into the database prompt, with a delay mark
  // and a prompt request on the way: the playback ends on the same screen.
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  std::string typed;
  for (int i = 0; i < 300; ++i) typed += static_cast<char>('a' + i % 26);
  const std::string body = "\"" + typed.substr(0, 150) + "\" <C-W> \"x\" <HOME> \"" + typed.substr(150) +
                           "\" <C-C> \"MA\" <C-P>";
  // The response to the prompt request ("IL" and RETURN) is typed, not recorded.
  QnbRun rec = run_qnb_in(dir.path, "<SF9> \"long\" <RET> " + body + " \"q\" \"IL\" <RET> <SF9> <SNAP>" + k_leave);
  EXPECT_EQ(rec.exit_code, 0);
  const std::string bytes = read_text_file(dir / "LONG.CMD");
  ASSERT_EQ(bytes.size(), 512u);
  EXPECT_EQ(bytes.substr(151, 2), "\x17x");
  EXPECT_EQ(bytes.substr(305, 4), "MA\x10\xA4");
  EXPECT_NE(rec.snap(1).rows[21].find("Database: MAIL"), std::string::npos);

  QnbOptions options;
  options.args = {"@LONG"};
  QnbRun play = run_qnb_in(dir.path, "\"q\" \"IL\" <RET> <SNAP>" + k_leave, options);
  EXPECT_EQ(play.exit_code, 0);
  EXPECT_EQ(play.snap(1).rows, rec.snap(1).rows);
}

TEST(MacroE2E, DamagedMacroFilesEndCleanly) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;  // shown when the playback starts or stops
  } cases[] = {
      {"EMPTY", "", "MACRO is not compatible with QNB Plus"},
      {"WRONG", std::string(256, '\x13'), "MACRO is not compatible with QNB Plus"},
      {"ODD", std::string("\x14") + std::string(299, 'a'), nullptr},   // plays what it holds
      {"NOEND", std::string("\x14") + std::string(255, 'b'), nullptr},
      // 255 is no key and no character that can be typed.
      {"JUNK", std::string("\x14") + std::string(511, '\xFF'), "Cannot continue MACRO - error encountered"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / (std::string(c.name) + ".CMD"), std::ios::binary) << c.bytes;
    QnbOptions options;
    options.args = {std::string("@") + c.name};
    const std::string keys = std::string(c.message ? "<SNAP> <ESC> " : "") + "<SNAP> <ESC> \"Y\" <RET>";
    const QnbRun run = run_qnb_in(dir.path, keys, options);
    EXPECT_EQ(run.exit_code, 0) << c.name;
    if (c.message) {
      EXPECT_NE(run.snap(1).rows[10].find(c.message), std::string::npos) << c.name;
    }
    // Afterwards the keyboard answers at the database prompt, no macro running.
    const ScreenDump& prompt = run.snap(c.message ? 2 : 1);
    EXPECT_NE(prompt.rows[23].find("Enter name of QNB Database"), std::string::npos) << c.name;
    EXPECT_EQ(prompt.rows[0].find("playback"), std::string::npos) << c.name;
  }
}

TEST(MacroE2E, LeavingTheProgramWritesTheRecording) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  QnbOptions options;
  options.args = {"MAIL"};
  const QnbRun run = run_qnb_in(dir.path, "<SF9> \"bye\" <RET>" + k_leave, options);
  EXPECT_EQ(run.exit_code, 0);
  // The keys up to the exit question's Y; the closing message's key is not recorded.
  const std::string bytes = read_text_file(dir / "BYE.CMD");
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes.substr(0, 5), std::string("\x14\x1bNY\0", 5));
}

TEST(MacroE2E, SpecialFunctionsStartAndStopARecording) {
  TempDir dir;
  write_empty_database(dir.path, "MAIL");
  QnbOptions options;
  options.args = {"MAIL"};
  const QnbRun run = run_qnb_in(
      dir.path, "\"S\" \"R\" \"sf\" <RET> <SNAP> \"R\" <SNAP> <ESC>" + k_leave, options);
  EXPECT_EQ(run.exit_code, 0);
  // While recording the item reads "Record Off"; the selection went back to the first item.
  EXPECT_NE(run.snap(1).rows[11].find("Record Off"), std::string::npos);
  EXPECT_NE(run.snap(1).rows[0].find("recording"), std::string::npos);
  EXPECT_NE(run.snap(2).rows[11].find("Record Macro"), std::string::npos);
  EXPECT_EQ(read_text_file(dir / "SF.CMD").substr(0, 2), std::string("\x14R"));
}

}  // namespace
