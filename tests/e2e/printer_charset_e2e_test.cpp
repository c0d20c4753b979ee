// Which bytes reach the printer: a print command reads today's character
// set, so code page 437 letters go to it as UTF-8, unless the port says
// "raw:" or the setting keeps code page 437; a device or file gets the
// bytes as the DOS program sent them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/print_files.h"
#include "tests/e2e/run_qnb.h"

namespace {

TEST(PrinterCharsetE2E, CommandPortsGetUtf8UnlessTold) {
  TestForm form;
  form.width = 30;
  form.layout = {"@F L", "@1"};
  // The lines as printed: padded to the label's 30 columns.
  const std::string cp437 = "Jos\x82 M\x81ller" + std::string(19, ' ') + "\r\n1 Stra\xE1" "e" + std::string(22, ' ') + "\r\n";
  const std::string utf8 =
      "Jos\xC3\xA9 M\xC3\xBCller" + std::string(19, ' ') + "\r\n1 Stra\xC3\x9F" "e" + std::string(22, ' ') + "\r\n";
  struct Case {
    const char* what;
    std::string port;  // %s: the output file
    std::string settings;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a command", "|cat > %s", "", utf8},
      {"a command marked raw", "raw:|cat > %s", "", cp437},
      {"a command with printer.charset=cp437", "|cat > %s", "printer.charset=cp437\n", cp437},
      {"a command with printer.charset=utf-8", "|cat > %s", "printer.charset=utf-8\n", utf8},
      {"a file", "file:%s", "printer.charset=utf-8\n", cp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_address_database(dir.path, "MAIL", {{"Jos\x82", "M\x81ller", "1 Stra\xE1" "e", "Town", "NY", "12345", ""}});
    write_list_file(dir.path, "NAMES", "MAIL", {1});
    write_form_file(dir.path, "LABELS", form);
    if (!c.settings.empty()) std::ofstream(dir / "QNBPLUS.CFG") << c.settings;
    const std::string out = (dir / "out.txt").string();
    std::string port = c.port;
    port.replace(port.find("%s"), 2, out);
    QnbOptions options;
    options.args = {"mail"};
    options.env = {{"QNB_LPT1", port}};
    const QnbRun run = run_qnb_in(dir.path, "\"P\" <RET> <RET> \"Y\" \"P\" \"P\" \"Y\" <SNAP> <RET> <ESC> <ESC> \"N\" \"Y\" <RET>",
                                  options);
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.shows("Finished printing"));
    EXPECT_EQ(read_text_file(dir / "out.txt"), c.expected);
  }
}

}  // namespace
