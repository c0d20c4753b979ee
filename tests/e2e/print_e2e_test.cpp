// The Print Manager as a user drives it: lists printed on forms to a disk
// file, the printer port, the screen, and Quick Print; the output compared
// byte for byte with the labels the form must give.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/print_files.h"
#include "tests/e2e/run_qnb.h"

namespace {

// The last screen, for the message of a failed expectation.
std::string last_screen(const QnbRun& run) {
  std::string text = run.snap(0).header + "\n";
  for (const std::string& row : run.snap(0).rows) text += row + "\n";
  return text;
}

std::string number_text(unsigned n) {
  char text[16];
  std::snprintf(text, sizeof text, "%4u", n);
  return text;
}

std::vector<TestAddress> numbered_addresses(unsigned count) {
  std::vector<TestAddress> list;
  for (unsigned i = 1; i <= count; ++i)
    list.push_back({"First" + std::to_string(i), "Last" + std::to_string(i), "1 Main St", "Springfield", "NY", "12345",
                    ""});
  return list;
}

// Address number over last name: what label_of gives for each address.
TestForm number_form(int across) {
  TestForm f;
  f.across = across;
  f.between = 2;
  f.width = 8;
  f.layout = {"####", "LLLLLLLL"};
  return f;
}

std::vector<std::string> label_of(unsigned n) { return {number_text(n), "Last" + std::to_string(n)}; }

// A directory with the database MAIL, its list NAMES and the form LABELS.
struct PrintSetup {
  TempDir dir;
  QnbOptions options;
  PrintSetup(const std::vector<TestAddress>& addresses, const std::vector<unsigned>& entries, const TestForm& form,
             const std::string& sort_codes = "    ") {
    write_address_database(dir.path, "MAIL", addresses);
    write_list_file(dir.path, "NAMES", "MAIL", entries, sort_codes);
    write_form_file(dir.path, "LABELS", form);
    options.args = {"mail"};
  }
  QnbRun run(const std::string& keys) { return run_qnb_in(dir.path, keys, options); }
  std::string file(const std::string& name) const { return read_text_file(dir / name); }
};

// From the main menu into the Print Manager, taking the only list and form.
constexpr const char* k_enter = "\"P\" <RET> <RET> \"Y\" ";
// Leaving the Print Manager and the program (not saving the settings).
constexpr const char* k_leave = "<ESC> <ESC> \"N\" \"Y\" <RET>";

std::vector<unsigned> positions(unsigned from, unsigned to) {
  std::vector<unsigned> v;
  for (unsigned i = from; i <= to; ++i) v.push_back(i);
  return v;
}

TEST(PrintE2E, ListToDiskThreeAcrossWithOneAndTwoCopies) {
  const TestForm form = number_form(3);
  struct Case {
    unsigned copies;
    std::string total;
  };
  for (const Case& c : {Case{1, "10"}, Case{2, "20"}}) {
    SCOPED_TRACE(c.copies);
    PrintSetup setup(numbered_addresses(10), positions(1, 10), form);
    const std::string copies = c.copies == 1 ? "" : "\"C\" \"" + std::to_string(c.copies) + "\" <RET> ";
    // The snap comes at the ESC check after the first row.
    const QnbRun run = setup.run(std::string(k_enter) + copies + "\"P\" \"D\" \"OUT1\" <RET> <SNAP> ~\"x\" <SNAP> <RET> " + k_leave);
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    ExpectedPrint expected(form);
    std::vector<std::vector<std::string>> row;
    for (unsigned n = 1; n <= 10; ++n)
      for (unsigned k = 0; k < c.copies; ++k) {
        row.push_back(label_of(n));
        if (row.size() == 3) {
          expected.row(row);
          row.clear();
        }
      }
    if (!row.empty()) expected.row(row);
    EXPECT_EQ(setup.file("OUT1.OUT"), expected.text);
    const ScreenDump& first_row = run.snap(1);
    EXPECT_EQ(first_row.rows[9], "         Print status:         3 out of " + std::string(8 - c.total.size(), ' ') + c.total +
                                " addresses printed");
    EXPECT_NE(run.snap(2).rows[10].find("Finished printing"), std::string::npos);
  }
}

}  // namespace
