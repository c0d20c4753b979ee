// Printer ports: commands, files and the headless console's simulated status.
#include "platform/printer_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/shell/headless_fixture.h"

namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrinterPortTest : public ::testing::Test {
protected:
  void SetUp() override {
    reset_printer_port_state();
    dir_ = headless_dir() / "ports";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    reset_printer_port_state();
    unsetenv("QNB_LPT1");
  }
  static void point_port_at(const std::string& destination) { setenv("QNB_LPT1", destination.c_str(), 1); }
  std::filesystem::path dir_;
};

TEST_F(PrinterPortTest, CommandAndFilePortsReceiveTheBytes) {
  const std::string text = "Line one\r\nLine two\r\n\f";
  for (const std::string kind : {"command", "file", "path"}) {
    const std::filesystem::path out = dir_ / ("out_" + kind);
    if (kind == "command") point_port_at("|cat > '" + out.string() + "'");
    if (kind == "file") point_port_at("file:" + out.string());
    if (kind == "path") point_port_at(out.string());
    for (int run = 0; run < 2; ++run) {
      ASSERT_EQ(port_status(1), k_printer_ready) << kind;
      PrinterPort* p = port_open(1);
      ASSERT_NE(p, nullptr) << kind;
      EXPECT_TRUE(port_write(p, text.data(), text.size()));
      std::string message;
      EXPECT_TRUE(port_close(p, &message)) << kind << ": " << message;
    }
    // Files are appended to; the command makes its file afresh each time.
    EXPECT_EQ(slurp(out), kind == "command" ? text : text + text) << kind;
  }
}

TEST_F(PrinterPortTest, DestinationsThatCannotPrintAreNotReady) {
  for (const std::string& d : {std::string("|no-such-program-qnb -x"), std::string("|/nonexistent/bin/lp"),
                               "file:" + (dir_ / "missing" / "x").string()}) {
    point_port_at(d);
    EXPECT_EQ(port_status(1), k_printer_io_error) << d;
    EXPECT_EQ(port_open(1), nullptr) << d;
  }
}

TEST_F(PrinterPortTest, FailingCommandsAreToldWithTheirFirstLineOfOutput) {
  struct Case {
    std::string command;
    std::string message;
  };
  const Case cases[] = {
      {"cat > /dev/null; echo 'Error - no default destination' >&2; echo second >&2; exit 1",
       "cat: Error - no default destination"},
      {"cat > /dev/null; echo 'cat: says so itself' >&2; exit 1", "cat: says so itself"},
      {"cat > /dev/null; echo 'request id is PDF-7 (1 file(s))'; exit 2", "cat: request id is PDF-7 (1 file(s))"},
      {"/bin/cat > /dev/null; exit 4", "cat: ended with status 4"},
      // Stops reading early and succeeds: the rest of the labels are lost all the same.
      {"head -c 10 > /dev/null", "head: stopped reading the output"},
  };
  const std::string block(64 * 1024, 'x');
  for (const Case& c : cases) {
    point_port_at("|" + c.command);
    PrinterPort* p = port_open(1);
    ASSERT_NE(p, nullptr) << c.command;
    for (int i = 0; i < 16; ++i) port_write(p, block.data(), block.size());
    std::string message;
    EXPECT_FALSE(port_close(p, &message)) << c.command;
    EXPECT_EQ(message, c.message) << c.command;
  }
}

TEST_F(PrinterPortTest, ACommandThatEndedMidRunReadsAsTrouble) {
  point_port_at("|exit 3");
  PrinterPort* p = port_open(1);
  ASSERT_NE(p, nullptr);
  std::string message;
  for (int i = 0; i < 200 && !port_failed(p, &message); ++i) usleep(10000);
  EXPECT_EQ(message, "exit: ended with status 3");
  EXPECT_EQ(port_status(1), k_printer_io_error);
  EXPECT_FALSE(port_close(p, &message));
}

TEST(PrinterPortHeadless, StatusTokensTakeEffectAsTheReaderReachesThem) {
  reset_printer_port_state();
  unsetenv("QNB_LPT2");
  ASSERT_TRUE(start_headless("\"a\" <LPT2:B0> <SNAP> ~\"b\" <LPT2:10> \"c\""));
  EXPECT_EQ(port_status(2), k_printer_ready);
  EXPECT_EQ(console().read_raw_key(), 'a');
  EXPECT_EQ(port_status(2), k_printer_ready);  // the token after the key waits
  EXPECT_TRUE(console().key_waiting());
  EXPECT_EQ(port_status(2), 0xB0);
  EXPECT_EQ(console().read_raw_key(), 'b');
  EXPECT_EQ(port_status(2), 0xB0);
  EXPECT_FALSE(console().key_waiting());
  EXPECT_EQ(port_status(2), 0x10);
  // An unset port prints nowhere on the headless console, and is ready.
  EXPECT_EQ(port_status(1), k_printer_ready);
  PrinterPort* p = port_open(1);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(port_write(p, "x", 1));
  EXPECT_TRUE(port_close(p, nullptr));
  EXPECT_EQ(console().read_raw_key(), 'c');
}

}  // namespace

namespace {

// lp and lpstat stand-ins on PATH: lpstat answers -d and -a as told.
class DefaultLpTest : public ::testing::Test {
protected:
  void SetUp() override {
    bin_ = headless_dir() / "lpbin";
    std::filesystem::remove_all(bin_);
    std::filesystem::create_directories(bin_);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin_.string() + ":/usr/bin:/bin").c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("LPDEST");
  }
  void script(const std::string& name, const std::string& body) const {
    const std::filesystem::path p = bin_ / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  }
  std::filesystem::path bin_;
  std::string old_path_;
};

TEST_F(DefaultLpTest, ReadyOnlyWhenTheDestinationAcceptsJobs) {
  struct Case {
    const char* what;
    std::string lpstat;  // the stand-in's body; $1 is -d or -a
    const char* lpdest;
    int status;
  };
  const std::string accepting =
      "case $1 in -d) echo 'system default destination: PDF';; -a) echo \"$2 accepting requests since now\";; esac";
  const std::vector<Case> cases = {
      {"default accepting", accepting, nullptr, k_printer_ready},
      {"no default", "echo 'no system default destination'", nullptr, k_printer_io_error},
      {"default not accepting",
       "case $1 in -d) echo 'system default destination: PDF';; -a) echo 'PDF not accepting requests since now -';; esac",
       nullptr, k_printer_io_error},
      {"LPDEST names one lpstat knows", "case $1 in -d) exit 1;; -a) [ \"$2\" = Office ] && echo 'Office accepting requests';; esac",
       "Office", k_printer_ready},
      {"LPDEST names one lpstat does not know", "case $1 in -a) echo \"lpstat: Invalid destination name\"; exit 1;; esac",
       "Nowhere", k_printer_io_error},
  };
  script("lp", "cat > /dev/null");
  for (const Case& c : cases) {
    script("lpstat", c.lpstat);
    if (c.lpdest) {
      setenv("LPDEST", c.lpdest, 1);
    } else {
      unsetenv("LPDEST");
    }
    EXPECT_EQ(default_lp_status(), c.status) << c.what;
  }
  std::filesystem::remove(bin_ / "lp");
  script("lpstat", accepting);
  setenv("PATH", bin_.c_str(), 1);
  EXPECT_EQ(default_lp_status(), k_printer_io_error) << "no lp";
}

}  // namespace
