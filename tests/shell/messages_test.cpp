#include <gtest/gtest.h>

#include <cstring>

#include "platform/video.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"
#include "tests/shell/headless_fixture.h"
#include "tests/shell/screen_dump.h"

namespace {

uint8_t char_at(int row, int col) { return video_memory[video_offset(row, col)]; }
uint8_t attr_at(int row, int col) { return video_memory[video_offset(row, col) + 1]; }

class MessagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("QNB_SCREEN_ATTRS", "1", 1);
    start_options = StartOptions{};
    settings = default_settings();
    normal_attr = 0x17;
    message_attr = 0x71;
    video_clear(0x17);
  }
};

TEST_F(MessagesTest, BoxGeometryForLinesOf38And21) {
  const std::string line1(38, 'a');
  const std::string line2(21, 'b');
  set_cursor(5, 7);
  // ask_yes_no shows the two lines as they are.
  ASSERT_TRUE(start_headless("<SNAP> \"Y\""));
  EXPECT_EQ(ask_yes_no(line1, line2, "YN"), 'Y');
  const ScreenDump d = parse_dumps(headless_dumps()).at(0);
  // Box columns 20-61, the column right of it blanked in the message colour.
  EXPECT_EQ(d.rows[9].substr(0, 19), std::string(19, ' '));
  EXPECT_EQ(d.rows[9].compare(19, 3, "\u2554"), 0);
  for (int row = 10; row <= 13; ++row) {
    EXPECT_EQ(dump_attr(d, row, 20), 0x71) << row;
    EXPECT_EQ(dump_attr(d, row, 62), 0x71) << row;
    EXPECT_EQ(dump_attr(d, row, 63), 0x17) << row;
    EXPECT_EQ(dump_attr(d, row, 19), 0x17) << row;
  }
  // Text centred on rows 11 and 12 (box characters are 3 bytes of UTF-8).
  EXPECT_EQ(d.rows[10].substr(19 + 3 + 1, 38), line1);
  EXPECT_EQ(d.rows[11].substr(19 + 3 + 10, 21), line2);
  // After the box: the screen and the cursor as they were.
  for (int row = 10; row <= 13; ++row)
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(char_at(row, col), ' ');
      EXPECT_EQ(attr_at(row, col), 0x17);
    }
  EXPECT_EQ(video_cursor_row(), 5);
  EXPECT_EQ(video_cursor_col(), 7);
}

TEST_F(MessagesTest, DetailLineMakesTheBoxOneRowTaller) {
  // The text keeps row 11; the detail comes below it, the prompt last.
  const std::string text = "Finished printing";
  const std::string detail(41, 'd');
  set_cursor(3, 4);
  ASSERT_TRUE(start_headless("<SNAP> \"x\""));
  show_info(text, detail);
  const ScreenDump d = parse_dumps(headless_dumps()).at(0);
  // w = 42: columns 18-63, the blanked column 64, rows 10-14.
  EXPECT_EQ(d.rows[9].compare(17, 3, "\u2554"), 0);
  EXPECT_EQ(d.rows[13].compare(17, 3, "\u255a"), 0);
  for (int row = 10; row <= 14; ++row) {
    EXPECT_EQ(dump_attr(d, row, 18), 0x71) << row;
    EXPECT_EQ(dump_attr(d, row, 64), 0x71) << row;
    EXPECT_EQ(dump_attr(d, row, 65), 0x17) << row;
  }
  EXPECT_NE(d.rows[10].find(text), std::string::npos);
  EXPECT_NE(d.rows[11].find(detail), std::string::npos);
  EXPECT_NE(d.rows[12].find("Press any key to continue"), std::string::npos);
  for (int row = 10; row <= 14; ++row)
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(attr_at(row, col), 0x17) << row << "," << col;
  EXPECT_EQ(video_cursor_row(), 3);
  EXPECT_EQ(video_cursor_col(), 4);

  // No detail: the box of two lines, rows 10-13, row 14 untouched.
  ASSERT_TRUE(start_headless("<SNAP> <ESC>"));
  show_error("Disk is full", "");
  const ScreenDump e = parse_dumps(headless_dumps()).at(0);
  EXPECT_NE(e.rows[11].find("Press ESC to continue"), std::string::npos);
  EXPECT_EQ(dump_attr(e, 14, 40), 0x17);
}

TEST_F(MessagesTest, BoxLineForShortensNamesAtTheirFront) {
  const std::string long_name = "/" + std::string(100, 'a') + "/LABELS.OUT";
  const struct {
    std::string name, before, expected;
  } cases[] = {
      {"/tmp/LABELS.OUT", "", "/tmp/LABELS.OUT"},
      {"/tmp/x/", "Directory not found: ", "Directory not found: /tmp/x/"},
      {long_name, "", "..." + long_name.substr(long_name.size() - 71)},
      {long_name, "Directory not found: ", "Directory not found: ..." + long_name.substr(long_name.size() - 50)},
  };
  for (const auto& c : cases) {
    const std::string line = box_line_for(c.name, c.before);
    EXPECT_EQ(line, c.expected);
    EXPECT_LE(line.size(), 74u);
  }
}

TEST_F(MessagesTest, NestedBoxesRestoreInOrder) {
  // The status box stays while a second box comes and goes.
  ASSERT_TRUE(start_headless("<SNAP> \"x\" <SNAP>"));
  show_status("Locating appropriate file names ...");
  uint8_t with_status[k_screen_bytes];
  std::memcpy(with_status, video_memory, sizeof with_status);
  show_info("Second box");
  EXPECT_EQ(0, std::memcmp(with_status, video_memory, sizeof with_status));
  show_status("");
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(char_at(11, col), ' ');
}

struct ChoiceCase {
  const char* keys;
  const char* letters;
  KeyCode expected;
  int bells;
};

TEST_F(MessagesTest, ReadChoice) {
  const ChoiceCase cases[] = {
      {"\"y\"", "YN", 'Y', 0},
      {"<RET>", "NY", 'N', 0},
      {"<ESC>", "YN", key::esc, 0},
      {"\"q\" \"n\"", "YN", 'N', 1},
      {"<F1> <RET>", "YN", 'Y', 1},
  };
  for (const ChoiceCase& c : cases) {
    ASSERT_TRUE(start_headless(c.keys));
    const int before = console_bell_count();
    EXPECT_EQ(read_choice(c.letters), c.expected) << c.keys;
    EXPECT_EQ(console_bell_count() - before, c.bells) << c.keys;
  }
}

struct NumberCase {
  const char* keys;
  unsigned min, max;
  int expected;
  bool range_message;
};

TEST_F(MessagesTest, EnterNumber) {
  const NumberCase cases[] = {
      {"\"42\" <RET>", 1, 999, 42, false},
      {"\"1000\" <RET> <ESC>", 1, 999, 0, true},
      {"\"0\" <RET> <ESC>", 1, 999, 0, true},
      {"\"70000\" <ESC> <ESC>", 1, 999, 0, true},  // the key after five digits is dropped
      // The sixth key ends the entry and is dropped: 12345 is out of range.
      {"\"123456\" <ESC>", 1, 999, 0, true},
      {"\"12345\" <RET>", 1, 65000, 12345, false},
      {"<RET>", 1, 999, 0, false},
      {"\"12\" <ESC>", 1, 999, 0, false},
  };
  for (const NumberCase& c : cases) {
    ASSERT_TRUE(start_headless(std::string(c.keys) + " <SNAP>"));
    EXPECT_EQ(enter_number(20, 10, c.min, c.max), c.expected) << c.keys;
  }
}

TEST_F(MessagesTest, RangeMessageShowsUnsignedBounds) {
  ASSERT_TRUE(start_headless("\"0\" <RET> <SNAP> <ESC>"));
  EXPECT_EQ(enter_number(20, 10, 1, 65000), 0);
  const ScreenDump d = parse_dumps(headless_dumps()).at(0);
  EXPECT_NE(d.rows[10].find("Value must be within the range 1 to 65000"), std::string::npos);
}

TEST_F(MessagesTest, CheckInterrupt) {
  // No key waiting: go on. A waiting key other than ESC is dropped.
  ASSERT_TRUE(start_headless("\"a\""));
  EXPECT_FALSE(check_interrupt("search"));
  ASSERT_TRUE(start_headless("~\"a\" <SNAP>"));
  EXPECT_FALSE(check_interrupt("search"));
  // ESC, then N: stop.  ESC, then Y: go on.
  ASSERT_TRUE(start_headless("~<ESC> <SNAP> \"N\""));
  EXPECT_TRUE(check_interrupt("sort"));
  const ScreenDump d = parse_dumps(headless_dumps()).at(0);
  EXPECT_NE(d.rows[10].find("You have interrupted the sort process"), std::string::npos);
  EXPECT_NE(d.rows[11].find("Do you want to continue sorting (Y/n)?"), std::string::npos);
  ASSERT_TRUE(start_headless("~<ESC> \"Y\""));
  EXPECT_FALSE(check_interrupt("sort"));
}

TEST_F(MessagesTest, ShowErrorDiscardsTypedAheadKeysAndWaitsForEsc) {
  ASSERT_TRUE(start_headless("~\"a\" ~\"b\" \"c\" <ESC> \"z\""));
  const int before = console_bell_count();
  show_error("Disk is full");
  EXPECT_EQ(console_bell_count() - before, 1);
  EXPECT_EQ(read_key(), 'z');
}

TEST_F(MessagesTest, ProgressBar) {
  struct Case {
    unsigned long done, total;
    int cells;
  } cases[] = {{0, 100, 1}, {1, 100, 1}, {2, 100, 1}, {50, 100, 25}, {100, 100, 50}, {300, 100, 50},
               {5'000'000'000ul, 10'000'000'000ul, 25}};
  for (const Case& c : cases) {
    video_clear(0x17);
    show_progress(3, 11, c.done, c.total);
    int n = 0;
    while (11 + n <= 80 && attr_at(3, 11 + n) == 0x70) ++n;
    EXPECT_EQ(n, c.cells) << c.done << "/" << c.total;
  }
}

}  // namespace
