#include <gtest/gtest.h>

#include <string>

#include "platform/video.h"
#include "shell/menu.h"
#include "shell/screen.h"
#include "shell/shell_state.h"
#include "tests/shell/headless_fixture.h"

namespace {

void build_menu() {
  draw_frame(1, 30, 20, 50, "TEST MENU");
  add_menu_item("Alpha", -6);
  add_menu_item("Beta", 8);
  add_menu_item("Another", 10);
  add_menu_item("ESC to Exit", 12);
  menu_count = 4;
}

uint8_t attr_at(int row, int col) { return video_memory[video_offset(row, col) + 1]; }

struct MenuCase {
  const char* keys;
  int start;
  KeyCode result;
  int selection_after;
};

TEST(MenuTest, KeysAndSelection) {
  normal_attr = 0x17;
  reverse_attr = 0x71;
  const MenuCase cases[] = {
      {"<DOWN> <RET>", 0, 'B', 1},
      {"<UP> <UP> <RET>", 0, 'A', 2},   // Up from item 0 wraps to the leave item, then on
      {"<RET>", 2, 'A', 2},              // RETURN takes the highlighted item
      {"<UP> <RET>", 0, key::esc, 0},    // the leave item by RETURN
      {"<ESC>", 2, key::esc, 0},         // ESC chooses the leave item
      {"<DOWN> <DOWN> <DOWN> <DOWN> <RET>", 0, 'A', 0},  // Down on the leave item goes to 0
      {"\"b\"", 0, 'B', 1},             // hot keys in lower case count
      {"\"a\"", 0, 'A', 2},             // two items share A: the lower one wins
      {"<TAB> <STAB> <RIGHT> <LEFT> <RET>", 1, 'B', 1},
  };
  for (const MenuCase& c : cases) {
    build_menu();
    ASSERT_TRUE(start_headless(c.keys));
    int selection = c.start;
    EXPECT_EQ(run_menu(selection), c.result) << c.keys;
    EXPECT_EQ(selection, c.selection_after) << c.keys;
  }
}

TEST(MenuTest, HighlightFollowsSelectionAndLeaveRestoresIt) {
  normal_attr = 0x17;
  reverse_attr = 0x71;
  build_menu();
  ASSERT_TRUE(start_headless("<DOWN> \"b\""));
  int selection = 0;
  EXPECT_EQ(run_menu(selection), 'B');
  const int beta_col = (81 - 4) / 2 + 1;
  EXPECT_EQ(attr_at(8, beta_col), 0x71);
  EXPECT_EQ(attr_at(6, (81 - 5) / 2 + 1), 0x17);
  ASSERT_TRUE(start_headless("<ESC>"));
  EXPECT_EQ(run_menu(selection), key::esc);
  EXPECT_EQ(attr_at(8, beta_col), 0x17);
}

TEST(MenuTest, InvalidKeyBeeps) {
  build_menu();
  settings.error_beep = 1;
  ASSERT_TRUE(start_headless("\"z\" <F3> <RET>"));
  const int before = console_bell_count();
  int selection = 0;
  EXPECT_EQ(run_menu(selection), 'A');
  EXPECT_EQ(console_bell_count() - before, 2);
}

TEST(MenuTest, FrameLayout) {
  normal_attr = 0x17;
  draw_frame(1, 30, 20, 50, "MAIN MENU");
  auto ch = [](int r, int c) { return video_memory[video_offset(r, c)]; };
  EXPECT_EQ(ch(1, 31), 201);
  EXPECT_EQ(ch(1, 51), 187);
  EXPECT_EQ(ch(20, 31), 200);
  EXPECT_EQ(ch(4, 31), 199);
  EXPECT_EQ(ch(4, 32), 196);
  EXPECT_EQ(ch(4, 50), 196);
  EXPECT_EQ(ch(4, 51), 182);
  EXPECT_EQ(ch(2, (81 - 11) / 2 + 1), 'Q');
  EXPECT_EQ(ch(3, (81 - 9) / 2 + 1), 'M');
  EXPECT_EQ(ch(20, (81 - 12) / 2 + 1), 'F');
}

// A menu table: hot keys are the table's own (not the first letters), a
// label shows the state its context holds, the chosen item's handler runs
// with the context, and ESC gives the leave item without running anything.
struct Tally {
  int counted = 0;
  char last = ' ';
};

std::string row_text(int row) {
  std::string text;
  for (int col = 1; col <= 80; ++col) text += static_cast<char>(video_memory[video_offset(row, col)]);
  return text;
}

constexpr MenuItem k_table[] = {
    {'X', "Count", 6, [](void* c) { ++static_cast<Tally*>(c)->counted; }},
    {'Q', "Last", 8, [](void* c) { static_cast<Tally*>(c)->last = 'Q'; },
     [](void* c) { return std::string("Last: ") + static_cast<Tally*>(c)->last; }},
    {key::esc, "ESC to Exit", 10, nullptr},
};

TEST(MenuTest, TableRunsTheChosenHandlerWithItsContext) {
  const struct {
    const char* keys;
    int counted;
    char last;
    int chosen;  // index in the table
  } cases[] = {
      {"\"x\"", 1, ' ', 0},
      {"<DOWN> <RET>", 0, 'Q', 1},
      {"\"q\"", 0, 'Q', 1},
      {"\"C\" <ESC>", 0, ' ', 2},  // C is no hot key here: a beep, then ESC
  };
  for (const auto& c : cases) {
    Tally tally;
    draw_frame(1, 30, 20, 50, "TABLE");
    add_menu_items(k_table, &tally);
    EXPECT_EQ(menu_count, 3);
    EXPECT_EQ(row_text(8).find("Last:  "), static_cast<size_t>((81 - 7) / 2));
    ASSERT_TRUE(start_headless(c.keys));
    int selection = 0;
    const MenuItem& chosen = run_menu_items(k_table, selection, &tally);
    EXPECT_EQ(&chosen, &k_table[c.chosen]) << c.keys;
    EXPECT_EQ(tally.counted, c.counted) << c.keys;
    EXPECT_EQ(tally.last, c.last) << c.keys;
  }
}

}  // namespace
