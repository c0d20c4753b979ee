#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/consoles.h"

namespace {

// The notice fits the window it is shown in, says the window's size, and
// reads as one text when its lines are put together again; it says how to
// leave, for a window that cannot be made larger.
TEST(TooSmallNotice, WrapsToTheWindowAndShowsItsSize) {
  const struct {
    int cols, rows;
    std::vector<std::string> lines;
  } cases[] = {
      {79, 25, {"This terminal is 79 x 25. Please make it at least 80 x 25 to continue, or press", "Q to quit."}},
      {40, 12, {"This terminal is 40 x 12. Please make it", "at least 80 x 25 to continue, or press Q", "to quit."}},
      {16, 30,
       {"This terminal is", "16 x 30. Please", "make it at least", "80 x 25 to", "continue, or", "press Q to quit."}},
      {6, 4,
       {"This", "termin", "al is", "6 x 4.", "Please", "make", "it at", "least", "80 x", "25 to", "contin", "ue, or",
        "press", "Q to", "quit."}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(too_small_notice(c.cols, c.rows), c.lines) << c.cols << " x " << c.rows;
  }
}

}  // namespace
