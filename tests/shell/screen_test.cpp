#include "shell/screen.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenTest, CursorBeyondTheScreenStopsAtItsEdge) {
  const struct {
    int row, col;
    int want_row, want_col;
  } cases[] = {{30, 90, 25, 80}, {25, 80, 25, 80}, {12, 81, 12, 80}, {26, 1, 25, 1}};
  for (const auto& c : cases) {
    set_cursor(c.row, c.col);
    int row = 0, col = 0;
    get_cursor(&row, &col);
    EXPECT_EQ(row, c.want_row) << c.row << "," << c.col;
    EXPECT_EQ(col, c.want_col) << c.row << "," << c.col;
  }
}

}  // namespace
