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

// The rows of labels for these addresses in order (0: a blank label).
void add_rows(ExpectedPrint& expected, const std::vector<unsigned>& labels) {
  std::vector<std::vector<std::string>> row;
  for (unsigned n : labels) {
    row.push_back(n == 0 ? std::vector<std::string>{} : label_of(n));
    if (row.size() == static_cast<size_t>(expected.form.across)) {
      expected.row(row);
      row.clear();
    }
  }
  if (!row.empty()) expected.row(row);
}

// Each address of the list, copies times.
std::vector<unsigned> copies_of(const std::vector<unsigned>& addresses, unsigned copies) {
  std::vector<unsigned> labels;
  for (unsigned n : addresses)
    for (unsigned k = 0; k < copies; ++k) labels.push_back(n);
  return labels;
}

std::string status_line(long done, long total, const char* what = "addresses printed") {
  char text[100];
  std::snprintf(text, sizeof text, "         Print status:  %8ld out of %8ld %s", done, total, what);
  return text;
}

TEST(PrintE2E, ListToDiskThreeAcross) {
  const TestForm form = number_form(3);
  struct Case {
    std::string what;
    std::string settings;  // keys in the Print Manager menu before Print
    unsigned copies;
    std::vector<unsigned> labels;
    long first_done, total;  // progress after the first row
  } cases[] = {
      {"1 copy: four rows, the last of one label", "", 1, positions(1, 10), 3, 10},
      {"2 copies: consecutive positions", "\"C\" \"2\" <RET> ", 2, copies_of(positions(1, 10), 2), 3, 20},
      {"start position 5", "\"S\" \"5\" <RET> ", 1, positions(5, 10), 7, 10},
      {"start position 5 with 2 copies", "\"S\" \"5\" <RET> \"C\" \"2\" <RET> ", 2, copies_of(positions(5, 10), 2),
       11, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintSetup setup(numbered_addresses(10), positions(1, 10), form);
    // The first snap comes at the ESC check after the first row.
    const QnbRun run = setup.run(std::string(k_enter) + c.settings + "\"P\" \"D\" \"OUT1\" <RET> <SNAP> ~\"x\" <SNAP> <RET> <SNAP> " +
                                 k_leave);
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    ExpectedPrint expected(form);
    add_rows(expected, c.labels);
    EXPECT_EQ(setup.file("OUT1.OUT"), expected.text);
    EXPECT_EQ(run.snap(1).rows[9], status_line(c.first_done, c.total));
    EXPECT_NE(run.snap(2).rows[10].find("Finished printing"), std::string::npos);
    // A complete job leaves the device menu; the start position is as it was.
    EXPECT_NE(run.snap(3).rows[2].find("PRINT MANAGER"), std::string::npos);
    EXPECT_EQ(run.snap(3).rows[15].find("Start at: 1") == std::string::npos, c.settings.find("\"S\"") != std::string::npos);
  }
}

TEST(PrintE2E, HolesDeletedAndMissingAddressesAreSkipped) {
  const TestForm form = number_form(3);
  std::vector<TestAddress> addresses = numbered_addresses(10);
  addresses[1].deleted = true;  // address 2
  addresses[8].deleted = true;  // the last two
  addresses[9].deleted = true;
  struct Case {
    std::string what;
    std::vector<unsigned> entries, labels;
  } cases[] = {
      {"the last entries deleted", positions(1, 10), {1, 3, 4, 5, 6, 7, 8}},
      {"a hole and an address the database does not have", {1, 0, 3, 50, 4}, {1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintSetup setup(addresses, c.entries, form);
    const std::string list_before = setup.file("NAMES.LST"), db_before = setup.file("MAIL.QN1");
    const QnbRun run = setup.run(std::string(k_enter) + "\"P\" \"D\" \"OUT1\" <RET> <SNAP> <RET> " + k_leave);
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    ExpectedPrint expected(form);
    add_rows(expected, c.labels);
    EXPECT_EQ(setup.file("OUT1.OUT"), expected.text);
    EXPECT_NE(run.snap(1).rows[10].find("Finished printing"), std::string::npos);
    EXPECT_EQ(setup.file("NAMES.LST"), list_before);
    EXPECT_EQ(setup.file("MAIL.QN1"), db_before);
  }
}

// 1 across, labels of 6 lines, 0 between, 66 lines a page, top margin 2:
// after the 11th row the count is 68, and the page breaks after that row.
TEST(PrintE2E, PagesOnPrinterLaserAndDisk) {
  TestForm form = number_form(1);
  form.layout = {"####", "LLLLLLLL", "", "", "", ""};
  form.lines_per_page = 66;
  form.top_margin = 2;
  const auto rows = [&](unsigned from, unsigned to) {
    ExpectedPrint e(form);
    add_rows(e, positions(from, to));
    return e.text;
  };
  const std::string margin = "\r\n\r\n";
  struct Case {
    std::string device_keys, output, expected;
  } cases[] = {
      {"\"P\" \"Y\"", "LPT1.TXT", margin + rows(1, 11) + "\f" + margin + rows(12, 13)},
      {"\"L\" \"Y\"", "LPT1.TXT", margin + rows(1, 11) + margin + rows(12, 13) + "\f"},
      // No top margin at the start of a file: the page is full after the 11th row.
      {"\"D\" \"OUT1\" <RET>", "OUT1.OUT", rows(1, 11) + "\f" + margin + rows(12, 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device_keys);
    PrintSetup setup(numbered_addresses(13), positions(1, 13), form);
    setup.options.env = {{"QNB_LPT1", "file:" + (setup.dir / "LPT1.TXT").string()}};
    const QnbRun run = setup.run(std::string(k_enter) + "\"P\" " + c.device_keys + " <SNAP> <RET> " + k_leave);
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    EXPECT_NE(run.snap(1).rows[10].find("Finished printing"), std::string::npos) << last_screen(run);
    EXPECT_EQ(setup.file(c.output), c.expected);
  }
}

// Two labels of 40 make lines of exactly 80: the screen wraps them itself,
// so each label line is one screen row. Labels of 6 lines and 1 between:
// three rows fit (21 lines, above 23 - 7), then the pause.
TEST(PrintE2E, ScreenOutputPausesAfterThreeRows) {
  TestForm form = number_form(2);
  form.between = 0;
  form.width = 40;
  form.layout = {"####", "LLLLLLLL", "", "", "", ""};
  form.lines_between = 1;
  struct Case {
    std::string answer, then;
    bool continued;
  } cases[] = {{"\"C\"", "<RET>", true}, {"\"Q\"", "<ESC>", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    PrintSetup setup(numbered_addresses(8), positions(1, 8), form);
    const QnbRun run = setup.run(std::string(k_enter) + "\"P\" \"S\" <SNAP> " + c.answer + " <SNAP> " + c.then + " " + k_leave);
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    const ScreenDump& pause = run.snap(1);
    for (unsigned row = 0; row < 3; ++row) {
      const size_t top = row * 7;
      EXPECT_EQ(pause.rows[top], number_text(2 * row + 1) + std::string(36, ' ') + number_text(2 * row + 2));
      EXPECT_EQ(pause.rows[top + 1], "Last" + std::to_string(2 * row + 1) + std::string(35, ' ') + "Last" +
                                         std::to_string(2 * row + 2));
      for (size_t blank = 2; blank < 7; ++blank) EXPECT_EQ(pause.rows[top + blank], "");
    }
    EXPECT_NE(pause.rows[24].find("More output follows - press C to Continue or Q to Quit"), std::string::npos);
    const ScreenDump& after = run.snap(2);
    if (c.continued) {
      EXPECT_EQ(after.rows[0], number_text(7) + std::string(36, ' ') + number_text(8));
      EXPECT_NE(after.rows[23].find("End of List"), std::string::npos);
      EXPECT_NE(after.rows[24].find("Press any key to continue"), std::string::npos);
    } else {
      // Q ends the job at once: back at the device menu.
      EXPECT_NE(after.rows[2].find("DEVICE SELECTION"), std::string::npos);
    }
  }
}

TEST(PrintE2E, InterruptedJobGoesOnWithTheNextAddress) {
  const TestForm form = number_form(3);
  struct Case {
    std::string what, copies;
    std::vector<unsigned> first, second;
    unsigned current;  // "Current record" after the interruption
  } cases[] = {
      {"1 copy", "", {1, 2, 3}, positions(4, 10), 4},
      // The rest of address 2's copies print with its fields.
      {"2 copies, between two copies", "\"C\" \"2\" <RET> ", {1, 1, 2}, copies_of(positions(2, 10), 2), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintSetup setup(numbered_addresses(10), positions(1, 10), form);
    std::vector<unsigned> second = c.second;
    if (c.copies.empty() == false) second.erase(second.begin());  // one copy of 2 is printed
    const QnbRun run = setup.run(std::string(k_enter) + c.copies + "\"P\" \"D\" \"OUT1\" <RET> ~<ESC> <SNAP> \"N\" <SNAP>" +
                                 " \"D\" \"OUT2\" <RET> <RET> <SNAP> " + k_leave);
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    EXPECT_NE(run.snap(1).rows[11].find("Do you want to continue printing (Y/n)?"), std::string::npos);
    EXPECT_NE(run.snap(2).rows[23].find("Current record: " + std::string(c.current < 10 ? "    " : "   ") +
                                        std::to_string(c.current)),
              std::string::npos)
        << run.snap(2).rows[23];
    ExpectedPrint first(form), rest(form);
    add_rows(first, c.first);
    add_rows(rest, second);
    EXPECT_EQ(setup.file("OUT1.OUT"), first.text);
    EXPECT_EQ(setup.file("OUT2.OUT"), rest.text);
    EXPECT_NE(run.snap(3).rows[15].find("Start at: 1"), std::string::npos);
  }
}

TEST(PrintE2E, LeavingTheDeviceMenuAfterAnInterruptionRestoresTheStart) {
  PrintSetup setup(numbered_addresses(10), positions(1, 10), number_form(3));
  const QnbRun run = setup.run(std::string(k_enter) + "\"S\" \"2\" <RET> \"P\" \"D\" \"OUT1\" <RET> ~<ESC> \"N\" <ESC> <SNAP> " +
                               k_leave);
  EXPECT_EQ(run.exit_code, 0) << last_screen(run);
  EXPECT_NE(run.snap(1).rows[15].find("Start at: 2"), std::string::npos) << run.snap(1).rows[15];
}

TEST(PrintE2E, RefusedListsAndFiles) {
  struct Case {
    std::string what;
    std::vector<unsigned> entries;
    std::string keys, message;
  } cases[] = {
      {"an empty list", {}, "\"P\" <RET> <SNAP> <ESC> <ESC> \"N\" \"Y\" <RET>", "LIST is empty"},
      {"a disk file that cannot be created (its directory is not there)", positions(1, 3), std::string(k_enter) + "\"P\" \"D\" \"NO\\\\BAD\" <RET> <SNAP> <ESC> <ESC> " + k_leave,
       "Cannot create disk file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintSetup setup(numbered_addresses(3), c.entries, number_form(3));
    const QnbRun run = setup.run(c.keys);
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    EXPECT_NE(run.snap(1).rows[10].find(c.message), std::string::npos) << last_screen(run);
  }
}

}  // namespace

namespace {

TestAddress with_zip(const std::string& zip, const std::string& ext) {
  TestAddress a{"Ann", "Lee", "1 Main St", "Springfield", "NY", zip, ext};
  return a;
}

std::string zip_line(const std::string& zip_text, unsigned count) {
  char text[40];
  std::snprintf(text, sizeof text, "%s %5u\r\n", zip_text.c_str(), count);
  return text;
}

std::string total_line(unsigned total) {
  char text[40];
  std::snprintf(text, sizeof text, "\r\nTOTAL:     %5u\f", total);
  return text;
}

TEST(ZipReportE2E, GroupsPagesAndTotalOnEachDevice) {
  const std::vector<TestAddress> three_groups = {with_zip("12345", "6789"), with_zip("12345", "6789"),
                                                 with_zip("12345", "0000"), with_zip("12345", ""),
                                                 with_zip("12345", "")};
  const std::string groups =
      zip_line("12345-6789", 2) + zip_line("12345-0000", 1) + zip_line("12345     ", 2);
  const std::string heading = "  TOVEL QUENBY PLUS\r\nZIPCODE FREQUENCY REPORT\r\n\r\n";
  std::vector<TestAddress> by_fours;
  for (unsigned i = 0; i < 12; ++i) by_fours.push_back(with_zip("1000" + std::to_string(i / 4), ""));
  const auto distinct = [](unsigned n) {
    std::vector<TestAddress> v;
    for (unsigned i = 0; i < n; ++i) v.push_back(with_zip(std::to_string(20000 + i), ""));
    return v;
  };
  const auto distinct_lines = [](unsigned from, unsigned to) {
    std::string text;
    for (unsigned i = from; i < to; ++i) text += zip_line(std::to_string(20000 + i) + "     ", 1);
    return text;
  };
  std::vector<TestAddress> one_deleted = {with_zip("11111", ""), with_zip("11111", ""), with_zip("22222", "")};
  one_deleted[1].deleted = true;
  struct Case {
    std::string what;
    std::vector<TestAddress> addresses;
    std::string keys, output, expected;
  } cases[] = {
      {"Disk", three_groups, "\"D\" \"OUT1\" <RET>", "OUT1.OUT", groups + total_line(5)},
      {"a deleted address counts with the zip code it still holds", one_deleted, "\"D\" \"OUT1\" <RET>",
       "OUT1.OUT", zip_line("11111     ", 2) + zip_line("22222     ", 1) + total_line(3)},
      {"Printer", three_groups, "\"P\" \"Y\"", "LPT1.TXT", heading + groups + total_line(5)},
      {"Laser: the total on a page of its own", three_groups, "\"L\" \"Y\"", "LPT1.TXT",
       heading + groups + "\f" + total_line(5)},
      {"start position 5, copies 3", by_fours, "\"D\" \"OUT1\" <RET>", "OUT1.OUT",
       zip_line("10001     ", 4) + zip_line("10002     ", 4) + total_line(8)},
      {"a page break after 60 lines", distinct(61), "\"D\" \"OUT1\" <RET>", "OUT1.OUT",
       distinct_lines(0, 60) + "\f" + distinct_lines(60, 61) + total_line(61)},
      {"Laser: a last page filled exactly", distinct(60), "\"L\" \"Y\"", "LPT1.TXT",
       heading + distinct_lines(0, 60) + total_line(60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintSetup setup(c.addresses, positions(1, static_cast<unsigned>(c.addresses.size())), number_form(1), "Z   ");
    setup.options.env = {{"QNB_LPT1", "file:" + (setup.dir / "LPT1.TXT").string()}};
    const std::string settings = c.addresses.size() == 12 ? "\"S\" \"5\" <RET> \"C\" \"3\" <RET> " : "";
    const QnbRun run = setup.run(std::string(k_enter) + settings + "\"Z\" " + c.keys + " <SNAP> <RET> " + k_leave);
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    EXPECT_NE(run.snap(1).rows[10].find("Finished printing"), std::string::npos) << last_screen(run);
    EXPECT_EQ(setup.file(c.output), c.expected);
  }
}

TEST(ZipReportE2E, OnTheScreen) {
  PrintSetup setup({with_zip("12345", "6789"), with_zip("12345", "")}, {1, 2}, number_form(1), "Z   ");
  const QnbRun run = setup.run(std::string(k_enter) + "\"Z\" \"S\" <SNAP> <RET> " + k_leave);
  EXPECT_EQ(run.exit_code, 0) << last_screen(run);
  const ScreenDump& s = run.snap(1);
  EXPECT_EQ(s.rows[0], "12345-6789     1");
  EXPECT_EQ(s.rows[1], "12345          1");
  EXPECT_EQ(s.rows[2], "");
  EXPECT_EQ(s.rows[3], "TOTAL:         2");
  EXPECT_NE(s.rows[23].find("End of Zipcode Frequency List"), std::string::npos);
}

TEST(ZipReportE2E, ListNotSortedByZipCodeFirstIsRefused) {
  for (const char* keys : {"    ", "LZ  "}) {
    SCOPED_TRACE(keys);
    PrintSetup setup({with_zip("12345", "")}, {1}, number_form(1), keys);
    const QnbRun run = setup.run(std::string(k_enter) + "\"Z\" <SNAP> <ESC> " + k_leave);
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    EXPECT_NE(run.snap(1).rows[10].find("LIST must be sorted by zipcode"), std::string::npos) << last_screen(run);
    EXPECT_NE(run.snap(1).rows[2].find("PRINT MANAGER"), std::string::npos);
  }
}

}  // namespace

namespace {

// Align Form: the pattern before and after the changes (the new margin
// shows at once), + ten times from 0 stopping at 9, > three times, and the
// save question. The printer opened for
// the pattern serves the print run that follows without a second question.
TEST(AlignFormE2E, PatternSpacingAndTheSaveQuestion) {
  TestForm form = number_form(3);
  form.between = 0;
  form.top_margin = 1;
  form.lines_between = 1;
  form.lines_per_page = 10;
  struct Case {
    std::string answer;
    bool saved;
  } cases[] = {{"\"Y\"", true}, {"\"N\"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    PrintSetup setup(numbered_addresses(3), positions(1, 3), form);
    setup.options.env = {{"QNB_LPT1", "file:" + (setup.dir / "LPT1.TXT").string()}};
    const std::string before = setup.file("LABELS.FRM");
    std::string keys = std::string(k_enter) + "\"A\" \"A\" \"Y\" ";
    for (int i = 0; i < 10; ++i) keys += "\"+\" ";
    keys += "\">\" \">\" \">\" <SNAP> \"a\" <ESC> <SNAP> " + c.answer + " <SNAP> ";
    if (c.saved) keys += "<RET> ";  // "Form saved"
    keys += "\"P\" \"P\" <SNAP> <RET> ";
    const QnbRun run = setup.run(keys + k_leave);
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    const ScreenDump& align = run.snap(1);
    EXPECT_NE(align.rows[3].find("ALIGN FORM"), std::string::npos);
    EXPECT_EQ(align.rows[20].substr(21), "Number of spaces between labels:   9");
    EXPECT_EQ(align.rows[21].substr(21), "Number of spaces in left margin:   3");
    EXPECT_NE(run.snap(2).rows[11].find("Do you want to save the new specifications (N/y)?"), std::string::npos);
    std::string expected_form = before;
    if (c.saved) {
      expected_form[43] = '9';
      expected_form.replace(50, 2, "03");
      EXPECT_NE(run.snap(3).rows[10].find("Form saved"), std::string::npos);
    }
    EXPECT_EQ(setup.file("LABELS.FRM"), expected_form);
    // No readiness question before the run: the box says the job is done.
    EXPECT_NE(run.snap(4).rows[10].find("Finished printing"), std::string::npos)
        << last_screen(run);

    const std::string old_line = std::string(24, 'X') + "\r\n";
    const std::string new_line = "   " + std::string(8, 'X') + std::string(9, ' ') + std::string(8, 'X') +
                                 std::string(9, ' ') + std::string(8, 'X') + "\r\n";
    TestForm used = form;
    used.between = 9;
    used.left_margin = 3;
    ExpectedPrint labels(used);
    labels.empty_lines(1);
    add_rows(labels, {1, 2, 3});
    EXPECT_EQ(setup.file("LPT1.TXT"), "\r\n" + old_line + old_line + "\r\n\f" + "\r\n" + new_line + new_line +
                                          "\r\n\f" + labels.text);
  }
}

}  // namespace

namespace {

// Quick Print of the address on the Display screen: copies 1 shows no
// progress and leaves two positions blank; copies 3 fill the row and show
// the total 3. The device menu stays until ESC.
TEST(QuickPrintE2E, FromTheAddressDisplay) {
  const TestForm form = number_form(3);
  struct Case {
    std::string copies;
    std::vector<unsigned> labels;
    std::string status;  // row 10 after the first row
  } cases[] = {
      {"", {2}, ""},
      {"\"C\" \"3\" <RET> ", {2, 2, 2}, status_line(3, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copies);
    PrintSetup setup(numbered_addresses(3), positions(1, 3), form);
    const std::string list_before = setup.file("NAMES.LST");
    const QnbRun run = setup.run("\"A\" \"D\" <DOWN> <F6> <RET> \"Y\" <SNAP> " + c.copies +
                                 "\"P\" \"D\" \"QP\" <RET> <SNAP> ~\"x\" <SNAP> <RET> <SNAP> <ESC> <ESC> <SNAP> <ESC> <ESC> <ESC> \"N\" \"Y\" <RET>");
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    EXPECT_NE(run.snap(1).rows[2].find("QUICK PRINT"), std::string::npos) << last_screen(run);
    EXPECT_EQ(run.snap(2).rows[9], c.status);
    EXPECT_NE(run.snap(3).rows[10].find("Finished printing"), std::string::npos);
    EXPECT_NE(run.snap(4).rows[2].find("DEVICE SELECTION"), std::string::npos);
    EXPECT_NE(run.snap(4).rows[19].find("Quick Print"), std::string::npos);
    // Back on the address screen, address 2 still shown.
    EXPECT_NE(run.snap(5).rows[6].find("[Last2 "), std::string::npos);
    ExpectedPrint expected(form);
    add_rows(expected, c.labels);
    EXPECT_EQ(setup.file("QP.OUT"), expected.text);
    EXPECT_EQ(setup.file("NAMES.LST"), list_before);
  }
}

}  // namespace

namespace {

// Paper out after the first row: the question before the next line. Y stops
// the run with the first row printed; N asks again while the trouble lasts
// and goes on when it is gone.
TEST(PrinterTroubleE2E, PaperOutDuringARun) {
  const TestForm form = number_form(3);
  struct Case {
    std::string answers;
    std::vector<unsigned> labels;
    int questions;
  } cases[] = {
      {"\"Y\"", {1, 2, 3}, 1},
      {"\"N\" <SNAP> <LPT1:90> \"N\"", positions(1, 6), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    PrintSetup setup(numbered_addresses(6), positions(1, 6), form);
    setup.options.env = {{"QNB_LPT1", "file:" + (setup.dir / "LPT1.TXT").string()}};
    const QnbRun run =
        setup.run(std::string(k_enter) + "\"P\" \"P\" \"Y\" <LPT1:B0> <SNAP> " + c.answers + " <SNAP> <RET> " + k_leave);
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    for (int q = 1; q <= c.questions; ++q) {
      EXPECT_NE(run.snap(static_cast<size_t>(q)).rows[11].find("Do you want to stop printing (N/y)?"), std::string::npos)
          << q;
      EXPECT_NE(run.snap(static_cast<size_t>(q)).header.find("bells " + std::to_string(q)), std::string::npos);
    }
    EXPECT_NE(run.snap(static_cast<size_t>(c.questions + 1)).rows[10].find("Finished printing"), std::string::npos);
    ExpectedPrint expected(form);
    add_rows(expected, c.labels);
    EXPECT_EQ(setup.file("LPT1.TXT"), expected.text);
  }
}

// A print command that takes a little and then fails: its message is shown,
// "Finished printing" is not, and the database, list and form are as they were.
TEST(PrinterTroubleE2E, PrintCommandThatExitsEarly) {
  PrintSetup setup(numbered_addresses(6), positions(1, 6), number_form(3));
  const std::string taken = (setup.dir / "TAKEN.TXT").string();
  setup.options.env = {{"QNB_LPT1", "|head -c 10 >" + taken + "; echo printer gone >&2; exit 1"}};
  const std::string db = setup.file("MAIL.QN1"), list = setup.file("NAMES.LST"), form = setup.file("LABELS.FRM");
  const QnbRun run = setup.run(std::string(k_enter) + "\"P\" \"P\" \"Y\" <SNAP> <ESC> " + k_leave);
  EXPECT_EQ(run.exit_code, 0) << last_screen(run);
  EXPECT_TRUE(run.shows("printer gone")) << last_screen(run);
  EXPECT_FALSE(run.shows("Finished printing"));
  EXPECT_EQ(read_text_file(taken).size(), 10u);
  EXPECT_EQ(setup.file("MAIL.QN1"), db);
  EXPECT_EQ(setup.file("NAMES.LST"), list);
  EXPECT_EQ(setup.file("LABELS.FRM"), form);
}

}  // namespace

namespace {

// The last-name key file is closed while the Print Manager runs (the print
// command looks at qnb's open files) and opened again on leaving; when it is
// gone by then, the program ends.
TEST(PrintManagerE2E, KeyFileClosedWhileItRunsAndReopenedAfter) {
  struct Case {
    std::string what, command;
    int exit_code;
  } cases[] = {
      {"reopened", "ls -l /proc/$PPID/fd > FDS.TXT; cat > /dev/null", 0},
      {"gone", "ls -l /proc/$PPID/fd > FDS.TXT; rm MAIL.QN2; cat > /dev/null", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintSetup setup(numbered_addresses(3), positions(1, 3), number_form(3));
    setup.options.env = {{"QNB_LPT1", "|cd " + setup.dir.path.string() + " && " + c.command}};
    const QnbRun run = setup.run(std::string(k_enter) + "\"P\" \"P\" \"Y\" <RET> <ESC> <SNAP> <ESC> \"N\" \"Y\" <RET>");
    EXPECT_EQ(run.exit_code, c.exit_code) << last_screen(run);
    const std::string fds = setup.file("FDS.TXT");
    EXPECT_NE(fds.find("MAIL.QN1"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("MAIL.QN2"), std::string::npos) << fds;
    EXPECT_EQ(run.shows("Cannot reopen database file #2"), c.exit_code == 255);
  }
}

}  // namespace

namespace {

// (49 + 1) lines x 8 across x (78 + 0 + 2) columns: a row buffer of exactly
// 32,000 bytes, the largest a form may have.
TEST(PrintE2E, FormOfTheLargestSizePrints) {
  TestForm form = number_form(8);
  form.between = 0;
  form.width = 78;
  form.layout.resize(49);
  PrintSetup setup(numbered_addresses(9), positions(1, 9), form);
  const QnbRun run = setup.run(std::string(k_enter) + "\"P\" \"D\" \"OUT1\" <RET> <SNAP> <RET> " + k_leave);
  EXPECT_EQ(run.exit_code, 0) << last_screen(run);
  EXPECT_NE(run.snap(1).rows[10].find("Finished printing"), std::string::npos) << last_screen(run);
  ExpectedPrint expected(form);
  add_rows(expected, positions(1, 9));
  EXPECT_EQ(setup.file("OUT1.OUT"), expected.text);
}

}  // namespace

namespace {

bool dump_shows(const ScreenDump& d, const std::string& text) {
  for (const std::string& row : d.rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

// Quick Print from the display of a list's addresses: the list stays open
// for the display (F3 steps on to the next entry afterwards) and unchanged.
TEST(QuickPrintE2E, FromTheListDisplay) {
  const TestForm form = number_form(3);
  struct Case {
    std::string copies;
    std::vector<unsigned> labels;
  } cases[] = {{"", {3}}, {"\"C\" \"3\" <RET> ", {3, 3, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copies);
    PrintSetup setup(numbered_addresses(3), {3, 1, 2}, form);
    const std::string list_before = setup.file("NAMES.LST");
    const QnbRun run = setup.run("\"L\" \"D\" <RET> <F6> <RET> \"Y\" <SNAP> " + c.copies +
                                 "\"P\" \"D\" \"QL\" <RET> <RET> <ESC> <ESC> <SNAP> <F3> <SNAP> <ESC> <ESC> <ESC> \"N\" \"Y\" <RET>");
    EXPECT_EQ(run.exit_code, 0) << last_screen(run);
    EXPECT_NE(run.snap(1).rows[2].find("QUICK PRINT"), std::string::npos) << last_screen(run);
    ExpectedPrint expected(form);
    add_rows(expected, c.labels);
    EXPECT_EQ(setup.file("QL.OUT"), expected.text);
    EXPECT_TRUE(dump_shows(run.snap(2), "[Last3 ")) << last_screen(run);
    EXPECT_TRUE(dump_shows(run.snap(3), "[Last1 ")) << last_screen(run);
    EXPECT_EQ(setup.file("NAMES.LST"), list_before);
  }
}

}  // namespace
