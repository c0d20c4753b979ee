// The Form Manager through the real program on the headless console: a new
// user's form from the form screen to the saved file, the size and
// lock rules, Print a Form to printer ports, and Erase.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/run_qnb.h"
#include "tests/e2e/screen_text.h"

namespace fs = std::filesystem;

namespace {

// qnb MAIL on an empty directory installs it; later runs open it.
constexpr const char* k_install = "\"Y\" <RET> \"100\" <END> <SPACE> <SPACE> ";

// Runs qnb MAIL in dir and goes to the Form Manager before keys.
QnbRun run_forms(const TempDir& dir, const std::string& keys, std::vector<std::pair<std::string, std::string>> env = {}) {
  QnbOptions options{{"MAIL"}, {{"QNB_FREE_BYTES", "5000000"}}, false, true, 60};
  for (auto& e : env) options.env.push_back(e);
  const std::string prefix = fs::exists(dir / "MAIL.QN1") ? "" : k_install;
  return run_qnb_in(dir.path, prefix + "\"F\" " + keys, options);
}

// A form file byte by byte: mark 20, lock, description padded to 40, the 14
// size characters, the layout rows.
std::string form_file(char lock, const std::string& description, const std::string& sizes,
                      const std::vector<std::string>& rows, size_t width) {
  std::string b = "\x14";
  b += lock;
  b += description + std::string(40 - description.size(), ' ');
  b += sizes;
  for (const std::string& r : rows) b += r + std::string(width - r.size(), ' ');
  return b;
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Keys that fill the form screen from its first field: each field
// is typed whole (a full field moves on by itself) or ended with RETURN.
std::string form_screen_keys(const std::string& name, const std::string& description, const std::string& numbers14) {
  std::string k = "\"" + name + "\" " + (name.size() < 8 ? "<RET> " : "");
  k += "\"" + description + "\" " + (description.size() < 40 ? "<RET> " : "");
  k += "\"" + numbers14 + "\" ";
  return k;
}

TEST(FormManagerE2E, NewFormOverMoreThanTwentyLinesIsSavedByteForByte) {
  TempDir dir;
  // 1 across, width 10, 25 lines: the editor shows 20 of them.
  const std::string keys = "\"C\" " + form_screen_keys("Tall", "Twenty-five lines", "1010002500" "0000") + "<END> <SNAP> " +
                           "\"LLLLL\" <PGDN> <SNAP> \"FFF\" " +
                           [] {
                             std::string d;
                             for (int i = 0; i < 19; ++i) d += "<DOWN> ";
                             return d;
                           }() +
                           "\"Z\" <DOWN> <PGDN> <PGUP> <LEFT> \"C\" <SNAP> <END> <SNAP> <SPACE> <ESC> <ESC> \"N\" \"Y\" <SPACE>";
  const QnbRun run = run_forms(dir, keys);
  ASSERT_EQ(run.exit_code, 0);

  // The window: rows 2 to 21 inside a box from row 1, columns 36 to 45.
  const ScreenDump& editor = run.snap(1);
  EXPECT_EQ(row(editor, 1).substr(34), "\u2554" + [] {
    std::string s;
    for (int i = 0; i < 10; ++i) s += "\u2550";
    return s;
  }() + "\u2557");
  EXPECT_EQ(row(editor, 24), "      END = Save form   UP = Cursor up     PGDN = Next page      F10 = Help");
  EXPECT_EQ(row(editor, 22).substr(34, 3), "\u255a");
  // PgDn moved the window by the 5 lines left below it, the cursor stayed on the first row.
  EXPECT_EQ(row(run.snap(2), 2).substr(34), "\u2551          \u2551");
  EXPECT_EQ(run.snap(2).header.substr(0, 25), "--- snap 2 cursor 2,41 be");
  // Back at the top after the last line, which a Down and a PgDn could not pass.
  EXPECT_EQ(row(run.snap(3), 2).substr(34), "\u2551LLLLL     \u2551");
  EXPECT_EQ(bells(run.snap(3)), 2);
  EXPECT_EQ(box_text(run.snap(4)), "Form saved");

  std::vector<std::string> rows(25);
  rows[0] = "LLLLL";
  rows[5] = "     FFF";
  rows[19] = "        C";
  rows[24] = "        Z";
  EXPECT_EQ(read_text_file(dir / "TALL.FRM"),
            form_file(0, "Twenty-five lines", "1010002500" "0000", rows, 10));
}

TEST(FormManagerE2E, TheLargestLayoutIsReachedEverywhereWithTabStepsOfFive) {
  TempDir dir;
  const auto repeat = [](const char* key, int n) {
    std::string k;
    for (int i = 0; i < n; ++i) k += std::string(key) + " ";
    return k;
  };
  // 99 lines of 78: Tab and Shift-Tab step five columns; four PgDn reach the last window.
  const std::string keys = "\"C\" " + form_screen_keys("Huge", "Largest", "1078009900" "0000") + "<END> " +
                           "\"A\" <TAB> <TAB> \"T\" <STAB> \"S\" " + repeat("<PGDN>", 4) + repeat("<DOWN>", 19) +
                           "\"Z\" <PGDN> <DOWN> <SNAP> " + repeat("<PGUP>", 4) + "\"Y\" <END> <SNAP>";
  const QnbRun run = run_forms(dir, keys);
  // The box spans the whole width: the layout from column 2, 20 lines from row 2.
  EXPECT_EQ(row(run.snap(1), 21).substr(0, 12), "\u2551        Z");
  EXPECT_EQ(bells(run.snap(1)), 2);
  EXPECT_NE(row(run.snap(2), 11).find("Form saved"), std::string::npos);
  std::vector<std::string> rows(99);
  rows[0] = "A      S   T";
  rows[19] = "         Y";
  rows[98] = "        Z";
  EXPECT_EQ(read_text_file(dir / "HUGE.FRM"), form_file(0, "Largest", "1078009900" "0000", rows, 78));
}

TEST(FormManagerE2E, ModifyingTheWidthCutsOrPadsEveryRow) {
  TempDir dir;
  const std::vector<std::string> rows = {"@F M. L" + std::string(13, ' ') + "0123456789", "1111111111"};
  write_bytes(dir / "WIDE.FRM", form_file(0, "Width", "1030000200" "0000", rows, 30));
  // Modify: four RETURNs reach the width; the layout editor saves at once.
  const std::string modify = "\"M\" <RET> \"Y\" <RET> <RET> <RET> <RET> ";
  QnbRun run = run_forms(dir, modify + "\"20\" <END> <END> <SPACE> <ESC> <ESC> \"N\" \"Y\" <SPACE>");
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_text_file(dir / "WIDE.FRM"),
            form_file(0, "Width", "1020000200" "0000", {"@F M. L", "1111111111"}, 20));
  run = run_forms(dir, modify + "\"40\" <END> <END> <SPACE> <ESC> <ESC> \"N\" \"Y\" <SPACE>");
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_text_file(dir / "WIDE.FRM"),
            form_file(0, "Width", "1040000200" "0000", {"@F M. L", "1111111111"}, 40));
}

TEST(FormManagerE2E, FormScreenChecksInTheirOrder) {
  struct Case {
    std::string name, description, numbers;
    std::string message;  // "" when the layout editor opens
  };
  const std::vector<Case> cases = {
      {"Big", "Just fits", "9978002000" "0000", ""},  // 21 x 9 x 89 = 16,821
      {"Big", "One too many", "9978004000" "0000", "Form is too large"},  // 41 x 9 x 89 = 32,841
      {"Empty", "", "1010000100" "0000", "A description is required"},
      {"Across", "x", "0010000100" "0000", "Number of forms across must be between 1 and 9"},
      {"Narrow", "x", "1000000100" "0000", "Number of spaces across form must be between 1 and 78"},
      {"Wide", "x", "1079000100" "0000", "Number of spaces across form must be between 1 and 78"},
      {"Flat", "x", "1010000000" "0000", "Number of lines per form must be between 1 and 99"},
      {"Minus", "x", "10-5000100" "0000", "Number of spaces across form must be between 1 and 78"},
      {"a:b", "x", "1010000100" "0000", "Invalid form name"},
      {"Taken", "x", "1010000100" "0000", "Form name already exists"},
  };
  TempDir dir;
  write_bytes(dir / "TAKEN.FRM", form_file(0, "Taken", "1010000100" "0000", {"L"}, 10));
  for (const Case& c : cases) {
    const QnbRun run = run_forms(dir, "\"C\" " + form_screen_keys(c.name, c.description, c.numbers) + "<END> <SNAP>");
    ASSERT_GE(run.dumps.size(), 1u);
    if (c.message.empty()) {
      EXPECT_EQ(row(run.snap(1), 24).substr(0, 25), "      END = Save form   U") << c.name;
    } else {
      EXPECT_EQ(box_text(run.snap(1)), c.message) << c.name << " " << c.description;
    }
  }
  EXPECT_FALSE(fs::exists(dir / "BIG.FRM"));
}

TEST(FormManagerE2E, AnEmptyLayoutIsNotSaved) {
  TempDir dir;
  const QnbRun run =
      run_forms(dir, "\"C\" " + form_screen_keys("Blank", "Nothing", "1010000100" "0000") + "<END> <END> <SNAP> <ESC> <ESC> <SNAP>");
  EXPECT_EQ(box_text(run.snap(1)), "Form is empty");
  EXPECT_NE(row(run.snap(2), 3).find("FORM MANAGER"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "BLANK.FRM"));
}

TEST(FormManagerE2E, LockRules) {
  TempDir dir;
  const std::string nine = form_file(9, "Locked nine", "1010000100" "0000", {"L"}, 10);
  const std::string one = form_file(1, "Locked one", "1010000100" "0000", {"L"}, 10);
  const auto reset = [&] {
    for (const char* f : {"NINE.FRM", "ONE.FRM", "COPY.FRM"}) fs::remove(dir / f);
  };

  // Lock 9: a changed value is refused after END and nothing is written.
  reset();
  write_bytes(dir / "NINE.FRM", nine);
  QnbRun run = run_forms(dir, "\"M\" <RET> \"Y\" <RET> <RET> \"2\" <END> <SNAP>");
  EXPECT_EQ(box_text(run.snap(1)), "Form is locked");
  EXPECT_EQ(read_text_file(dir / "NINE.FRM"), nine);

  // Lock 9: the layout may change; the lock stays.
  run = run_forms(dir, "\"M\" <RET> \"Y\" <END> <RIGHT> \"F\" <END> <SNAP>");
  EXPECT_EQ(box_text(run.snap(1)), "Form saved");
  EXPECT_EQ(read_text_file(dir / "NINE.FRM"), form_file(9, "Locked nine", "1010000100" "0000", {"LF"}, 10));

  // Lock 9 under a new name: a changed copy, unlocked; the old file stays.
  write_bytes(dir / "NINE.FRM", nine);
  run = run_forms(dir, "\"M\" <RET> \"Y\" <C-C> \"Copy\" <RET> <RET> \"2\" <END> <END> <SNAP>");
  EXPECT_EQ(box_text(run.snap(1)), "Form saved");
  EXPECT_EQ(read_text_file(dir / "COPY.FRM"), form_file(0, "Locked nine", "2010000100" "0000", {"L"}, 10));
  EXPECT_EQ(read_text_file(dir / "NINE.FRM"), nine);

  // Lock 9 can be erased.
  reset();
  write_bytes(dir / "NINE.FRM", nine);
  run = run_forms(dir, "\"E\" <RET> \"Y\" \"Y\" <SNAP>");
  EXPECT_EQ(box_text(run.snap(1)), "NINE.FRM has been erased");
  EXPECT_FALSE(fs::exists(dir / "NINE.FRM"));

  // Lock 1 cannot be erased but can be modified.
  write_bytes(dir / "ONE.FRM", one);
  run = run_forms(dir, "\"E\" <RET> \"Y\" <SNAP>");
  EXPECT_EQ(box_text(run.snap(1)), "Form is locked");
  EXPECT_TRUE(fs::exists(dir / "ONE.FRM"));
  run = run_forms(dir, "\"M\" <RET> \"Y\" <RET> \"Now open\" <RET> <END> <END> <SNAP>");
  EXPECT_EQ(box_text(run.snap(1)), "Form saved");
  EXPECT_EQ(read_text_file(dir / "ONE.FRM"), form_file(1, "Now openne", "1010000100" "0000", {"L"}, 10));
}

TEST(FormManagerE2E, DamagedFilesGoBackToThePicker) {
  TempDir dir;
  std::string wrong = form_file(0, "Wrong mark", "1010000100" "0000", {"L"}, 10);
  wrong[0] = 21;
  write_bytes(dir / "A.FRM", wrong);
  write_bytes(dir / "B.FRM", form_file(0, "Short", "1010000200" "0000", {"L"}, 10).substr(0, 70));
  const QnbRun run = run_forms(dir, "\"M\" <RET> <SNAP> <ESC> <SNAP> <RIGHT> <RET> <SNAP> <ESC> <SNAP>");
  EXPECT_EQ(box_text(run.snap(1)), "Form is not compatible with QNB Plus");
  EXPECT_NE(row(run.snap(2), 1).find("Select the FORM you wish to modify:"), std::string::npos);
  EXPECT_EQ(box_text(run.snap(3)), "Cannot open this form");
  EXPECT_NE(row(run.snap(4), 1).find("Select the FORM you wish to modify:"), std::string::npos);
}

// The report of Print a Form for the form below.
std::string expected_report() {
  std::string r;
  r += "Form: LABELS         Description: Three across" + std::string(28, ' ') + "\r\n\r\n";
  r += "Number of forms across             :  3\r\n";
  r += "Number of spaces between each form :  2\r\n";
  r += "Number of spaces across each form  : 12\r\n";
  r += "Number of lines between each form  :  1\r\n";
  r += "Number of lines per form           :  2\r\n";
  r += "Number of spaces in left margin    :  4\r\n\r\n\r\n";
  r += "Number of lines per page           :  0\r\n";  // typed as "-5"
  r += "Number of lines in top margin      :  3\r\n\r\n\r\n";
  r += "+------------+\r\n";
  r += "|@F L        |\r\n";
  r += "|ZZZZZ-ZZZZ  |\r\n";
  r += "+------------+\r\n\f";
  return r;
}

class PrintFormE2E : public ::testing::Test {
protected:
  void SetUp() override {
    write_bytes(dir_ / "LABELS.FRM", form_file(0, "Three across", "3212010204-503", {"@F L", "ZZZZZ-ZZZZ"}, 12));
  }
  QnbRun print(const std::string& destination, const std::string& keys) {
    return run_forms(dir_, "\"P\" <RET> \"Y\" " + keys, {{"QNB_LPT1", destination}});
  }
  TempDir dir_;
};

TEST_F(PrintFormE2E, ReportToFileAndCommandPorts) {
  const fs::path file = dir_ / "printed.txt";
  QnbRun run = print("file:" + file.string(), "\"Y\" <SNAP>");
  EXPECT_NE(row(run.snap(1), 3).find("FORM MANAGER"), std::string::npos);
  EXPECT_EQ(read_text_file(file), expected_report());

  const fs::path piped = dir_ / "piped.txt";
  run = print("|cat > '" + piped.string() + "'", "\"Y\" <SNAP>");
  EXPECT_NE(row(run.snap(1), 3).find("FORM MANAGER"), std::string::npos);
  EXPECT_EQ(read_text_file(piped), expected_report());
}

TEST_F(PrintFormE2E, PortsThatCannotPrint) {
  // A command that cannot be found: the readiness question comes again.
  QnbRun run = print("|no-such-printer-command", "\"Y\" <SNAP> <ESC> <SNAP> \"N\" <SNAP>");
  EXPECT_EQ(box_text(run.snap(1)), "Printer does not respond");
  EXPECT_EQ(box_text(run.snap(2)), "Make sure printer is ready");
  EXPECT_NE(row(run.snap(3), 3).find("FORM MANAGER"), std::string::npos);

  // Selected but busy at the readiness test.
  const fs::path file = dir_ / "busy.txt";
  run = print("file:" + file.string(), "<LPT1:10> \"Y\" <SNAP> <ESC> <LPT1:90> \"Y\" <SNAP>");
  EXPECT_EQ(box_text(run.snap(1)), "Printer does not respond");
  EXPECT_EQ(read_text_file(file), expected_report());

  // With /P nothing is checked.
  QnbOptions unchecked{{"/P", "MAIL"}, {{"QNB_FREE_BYTES", "5000000"}, {"QNB_LPT1", "file:" + (dir_ / "p.txt").string()}},
                       false, true, 60};
  run = run_qnb_in(dir_.path, "\"F\" \"P\" <RET> \"Y\" <LPT1:08> \"Y\" <SNAP>", unchecked);
  EXPECT_EQ(read_text_file(dir_ / "p.txt"), expected_report());

  // A command that fails after reading everything: its first line of error
  // output in an error box, never on the terminal.
  run = print("|cat > /dev/null; echo 'lp: no default destination' >&2; exit 1", "\"Y\" <SNAP> <ESC> <SNAP>");
  EXPECT_EQ(box_text(run.snap(1)), "cat: lp: no default destination");
  EXPECT_NE(row(run.snap(2), 3).find("FORM MANAGER"), std::string::npos);
}

}  // namespace
