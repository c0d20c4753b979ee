// The printer checks: the readiness question and the trouble question, on
// the headless console's simulated status.
#include "print/printer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/video.h"
#include "print/print_state.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "tests/db/test_console.h"

namespace {

class PrinterTest : public ::testing::Test {
protected:
  void SetUp() override {
    reset_print_state();
    settings = default_settings();
    start_options = StartOptions{};
    video_clear(7);
    unsetenv("QNB_LPT1");
    unsetenv("QNB_LPT3");
  }
  void TearDown() override { reset_print_state(); }
};

TEST_F(PrinterTest, TroubleAsksBeforeEachLineWhileItLasts) {
  struct Case {
    const char* what;
    std::string keys;  // a job's keyboard poll is the key_waiting call below
    OutputDevice device;
    bool check;
    bool stop;
    std::vector<std::string> asked;
  };
  const std::vector<Case> cases = {
      {"paper out, then stop", "<LPT1:B0> <SNAP> \"Y\"", OutputDevice::printer, true, true,
       {"The printer does not respond"}},
      {"paper out, N asks again until fixed", "<LPT1:B0> <SNAP> \"N\" <LPT1:90> <SNAP> \"N\"", OutputDevice::laser,
       true, false, {"The printer does not respond", "The printer does not respond"}},
      {"busy does not stop a run", "<LPT1:10> <SNAP> \"Y\"", OutputDevice::printer, true, false, {}},
      {"time-out and I/O error are trouble", "<LPT1:09> <SNAP> \"Y\"", OutputDevice::printer, true, true,
       {"The printer does not respond"}},
      {"disk output reads no status", "<LPT1:B0> <SNAP> \"Y\"", OutputDevice::disk, true, false, {}},
      {"screen output reads no status", "<LPT1:B0> <SNAP> \"Y\"", OutputDevice::screen, true, false, {}},
      {"/P reads no status", "<LPT1:B0> <SNAP> \"Y\"", OutputDevice::printer, false, false, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(start_test_console(c.keys));
    start_options.check_printer = c.check;
    console().key_waiting();
    EXPECT_EQ(printer_trouble_stop(c.device), c.stop) << c.what;
    EXPECT_EQ(messages_shown(), c.asked) << c.what;
  }
}

TEST_F(PrinterTest, OpenAsksUntilThePortAnswers) {
  // Port 3 reads the status of its own port: trouble on port 1 does not matter.
  settings.printer_port = '3';
  ASSERT_TRUE(start_test_console("<LPT1:08> <LPT3:10> <SNAP> \"Y\" <SNAP> <ESC> <LPT3:90> <SNAP> \"Y\""));
  PrinterPort* p = open_printer();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(messages_shown(), (std::vector<std::string>{"Make sure printer is ready", "Printer does not respond",
                                                        "Make sure printer is ready"}));
  EXPECT_TRUE(close_printer(p));

  ASSERT_TRUE(start_test_console("\"N\""));
  EXPECT_EQ(open_printer(), nullptr);
}

TEST_F(PrinterTest, AFailedCommandStopsTheRunAndIsToldOnce) {
  setenv("QNB_LPT1", "|echo 'lp: Error - no default destination' >&2; exit 1", 1);
  ASSERT_TRUE(start_test_console("\"Y\" <SNAP> <ESC> <SNAP> <ESC>"));
  PrinterPort* p = open_printer();
  ASSERT_NE(p, nullptr);
  bool stopped = false;
  // The shell's failure comes when it comes: on a busy machine, seconds.
  for (int i = 0; i < 6000 && !stopped; ++i) {
    stopped = printer_trouble_stop(OutputDevice::printer);
    if (!stopped) usleep(5000);
  }
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(close_printer(p));
  EXPECT_EQ(messages_shown(), std::vector<std::string>{"echo: lp: Error - no default destination"});
}

}  // namespace
