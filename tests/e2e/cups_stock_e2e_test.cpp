// Label stock and accents on a real print system, both ways: text through
// the port's lp command (code page 437 letters arrive as the letters they
// are), a PDF at a stock's exact geometry sent through lp, and lp's
// readiness check under a German locale. The private scheduler and PDF
// printer of cups_printer.h.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/printer_port.h"
#include "tests/e2e/cups_printer.h"
#include "tests/e2e/print_files.h"

namespace {

namespace fs = std::filesystem;

class CupsStockE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = printer.start();
    if (!why.empty()) GTEST_SKIP() << "CUPS printing not tested: " << why;
  }
  CupsPdfPrinter printer;
};

std::vector<TestAddress> accented(unsigned count) {
  std::vector<TestAddress> list;
  for (unsigned i = 1; i <= count; ++i)
    list.push_back({"Jos\x82", "M\x81ller" + std::to_string(i), std::to_string(i) + " Stra\xE1" "e", "K\x94ln", "NY",
                    std::to_string(10000 + i), ""});
  return list;
}

std::string all_words(const PdfText& text) {
  std::string s;
  for (const PdfWord& w : text.words) s += w.text + " ";
  return s;
}

// The bundled Letter sheet printed as text: the accents are the letters.
TEST_F(CupsStockE2E, TextThroughLpKeepsTheAccents) {
  TempDir dir;
  write_address_database(dir.path, "MAIL", accented(3));
  write_list_file(dir.path, "NAMES", "MAIL", {1, 2, 3});
  const fs::path form = fs::path(QNB_HELP_FILE).parent_path() / "forms" / "LETTER30.FRM";
  ASSERT_TRUE(fs::exists(form));
  fs::copy_file(form, dir / "LETTER30.FRM");
  const std::string title = printer.new_title();
  QnbOptions options;
  options.args = {"mail"};
  options.env = {{"QNB_LPT1", std::string("|lp -d ") + CupsPdfPrinter::queue + " -t " + title +
                                  " -o media=Letter -o document-format=text/plain -o cpi=10 -o lpi=6 -o page-left=0 "
                                  "-o page-right=0 -o page-top=36 -o page-bottom=0"}};
  const QnbRun run = run_qnb_in(
      dir.path, "\"P\" <RET> <RET> \"Y\" \"P\" \"P\" \"Y\" <SNAP> <RET> <ESC> <ESC> \"N\" \"Y\" <RET>", options);
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_TRUE(run.shows("Finished printing"));
  std::string why;
  const auto text = printer.wait_for_pdf_text(title, &why);
  ASSERT_TRUE(text) << why;
  const std::string words = all_words(*text);
  for (const char* w : {"José", "Müller1", "Müller3", "Straße", "Köln,"}) EXPECT_NE(words.find(w), std::string::npos) << w << " in " << words;
  EXPECT_EQ(words.find('?'), std::string::npos) << words;
}

// A form made for Avery 5160 printed as PDF through lp: every word inside
// its own label less the markup margin, on the right page.
TEST_F(CupsStockE2E, PdfThroughLpAtTheStocksGeometry) {
  TempDir dir;
  const unsigned count = 33;
  std::vector<unsigned> entries;
  for (unsigned i = 1; i <= count; ++i) entries.push_back(i);
  write_address_database(dir.path, "MAIL", accented(count));
  write_list_file(dir.path, "NAMES", "MAIL", entries);
  TestForm f;
  f.across = 3;
  f.between = 2;
  f.width = 26;
  f.left_margin = 2;
  f.lines_per_page = 63;
  f.top_margin = 3;
  // Lines that fill the label's width.
  f.layout = {"@F L 1 C", "@1 C L F", "@C F L 1", "@L 1 F C", "@F 1 L C", ""};
  write_form_file(dir.path, "AV5160", f);
  std::ofstream(dir / "AV5160.STK") << "stock=Avery 5160\nbrand=Avery\npart=5160\ndescription=Address Labels\n"
                                       "paper=US-Letter 612 792\nshape=rectangle\nlabel=189 72 4.5\nmargin=4.5\n"
                                       "grid=3 10 11.25 36 200.25 72\n";
  const std::string title = printer.new_title();
  QnbOptions options;
  options.args = {"mail"};
  options.env = {{"QNB_LPT1", std::string("|lp -d ") + CupsPdfPrinter::queue + " -t " + title + " -o media=Letter"}};
  const QnbRun run = run_qnb_in(
      dir.path, "\"P\" <RET> <RET> \"Y\" \"P\" \"O\" \"Y\" \"Y\" <SNAP> <RET> <ESC> <ESC> \"N\" \"Y\" <RET>", options);
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_TRUE(run.shows("Finished printing"));
  std::string why;
  const auto text = printer.wait_for_pdf_text(title, &why);
  ASSERT_TRUE(text) << why;
  EXPECT_EQ(text->pages, 2);
  EXPECT_NEAR(text->page_width, 612, 1);
  EXPECT_NEAR(text->page_height, 792, 1);
  // The printer may redraw the page; a tenth of a point is left for that.
  const double slack = 0.1;
  std::vector<int> named(count + 1, 0);
  for (const PdfWord& w : text->words) {
    SCOPED_TRACE(w.text);
    const double cx = (w.x_min + w.x_max) / 2, cy = (w.y_min + w.y_max) / 2;
    int slot = -1;
    for (int s = 0; s < 30; ++s) {
      const double left = 11.25 + (s % 3) * 200.25, top = 36 + (s / 3) * 72.0;
      if (cx >= left && cx <= left + 189 && cy >= top && cy <= top + 72) slot = s;
    }
    ASSERT_GE(slot, 0) << w.x_min << "," << w.y_min;
    const double left = 11.25 + (slot % 3) * 200.25, top = 36 + (slot / 3) * 72.0;
    EXPECT_GE(w.x_min, left + 4.5 - slack);
    EXPECT_LE(w.x_max, left + 189 - 4.5 + slack);
    EXPECT_GE(w.y_min, top + 4.5 - slack);
    EXPECT_LE(w.y_max, top + 72 - 4.5 + slack);
    if (w.text.rfind("Müller", 0) == 0 && w.text.size() > 7) {
      const unsigned n = static_cast<unsigned>(std::stoul(w.text.substr(7)));
      ASSERT_LE(n, count);
      ++named[n];
      EXPECT_EQ(w.page, static_cast<int>((n - 1) / 30 + 1));
      EXPECT_EQ(slot, static_cast<int>((n - 1) % 30));
    }
  }
  for (unsigned n = 1; n <= count; ++n) EXPECT_GE(named[n], 1) << "address " << n;
  const std::string words = all_words(*text);
  for (const char* w : {"José", "Straße", "Köln"}) EXPECT_NE(words.find(w), std::string::npos) << w;
}

// The zip code report through lp with the bundled forms' text options: no
// word in the quarter inch at the paper's left edge that printers cannot print.
TEST_F(CupsStockE2E, ZipReportKeepsAPrintableLeftMargin) {
  TempDir dir;
  std::vector<TestAddress> addresses;
  for (unsigned i = 0; i < 6; ++i)
    addresses.push_back({"A", "B", "1 Main St", "Town", "NY", std::to_string(10000 + i / 2), i % 2 ? "1234" : ""});
  write_address_database(dir.path, "MAIL", addresses);
  write_list_file(dir.path, "NAMES", "MAIL", {1, 2, 3, 4, 5, 6}, "Z   ");
  TestForm form;
  form.layout = {"L"};
  write_form_file(dir.path, "LABELS", form);
  const std::string title = printer.new_title();
  QnbOptions options;
  options.args = {"mail"};
  options.env = {{"QNB_LPT1", std::string("|lp -d ") + CupsPdfPrinter::queue + " -t " + title +
                                  " -o media=Letter -o document-format=text/plain -o cpi=10 -o lpi=6 -o page-left=0 "
                                  "-o page-right=0 -o page-top=36 -o page-bottom=0"}};
  const QnbRun run =
      run_qnb_in(dir.path, "\"P\" <RET> <RET> \"Y\" \"Z\" \"P\" \"Y\" <SNAP> <RET> <ESC> <ESC> \"N\" \"Y\" <RET>", options);
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_TRUE(run.shows("Finished printing"));
  std::string why;
  const auto text = printer.wait_for_pdf_text(title, &why);
  ASSERT_TRUE(text) << why;
  const std::string words = all_words(*text);
  EXPECT_NE(words.find("ZIPCODE"), std::string::npos) << words;
  EXPECT_NE(words.find("10001-1234"), std::string::npos) << words;
  EXPECT_NE(words.find("TOTAL:"), std::string::npos) << words;
  for (const PdfWord& w : text->words) EXPECT_GE(w.x_min, 18) << w.text;
}

// lpstat answers in the user's language; the readiness check reads it in C.
TEST_F(CupsStockE2E, DefaultPortIsReadyUnderAGermanLocale) {
  struct Saved {
    std::string name, value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LPDEST", "PRINTER"}) {
    const char* v = std::getenv(name);
    saved.push_back({name, v ? v : "", v != nullptr});
  }
  setenv("LANG", "de_DE.UTF-8", 1);
  setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("PRINTER");
  setenv("LPDEST", CupsPdfPrinter::queue, 1);
  // The scheduler does answer in German here: the check must not depend on it.
  const CommandResult german = run_command({"lpstat", "-a", CupsPdfPrinter::queue});
  EXPECT_EQ(german.output.find("accepting"), std::string::npos) << german.output;
  const int status = default_lp_status();
  for (const Saved& s : saved) {
    if (s.set)
      setenv(s.name.c_str(), s.value.c_str(), 1);
    else
      unsetenv(s.name.c_str());
  }
  EXPECT_EQ(status, k_printer_ready);
}

}  // namespace
