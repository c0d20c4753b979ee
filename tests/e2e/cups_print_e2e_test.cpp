// Printing on a real print system: a private CUPS scheduler with a PDF
// printer, the PDF read back with pdftotext -bbox.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/cups_printer.h"
#include "tests/e2e/print_files.h"

namespace {

class CupsPrintE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = printer.start();
    if (!why.empty()) GTEST_SKIP() << "CUPS printing not tested: " << why;
  }

  // Prints text with lp and the options; the PDF's text, or a failure.
  PdfText print_text(const std::string& text, const std::vector<std::string>& options) {
    const std::string title = printer.new_title();
    const std::filesystem::path file = printer.dir() / (title + ".txt");
    std::ofstream(file, std::ios::binary) << text;
    std::string why;
    std::vector<std::string> all{"document-format=text/plain"};
    all.insert(all.end(), options.begin(), options.end());
    EXPECT_TRUE(printer.print_file(file, title, all, &why)) << why;
    const auto pdf = printer.wait_for_pdf(title, &why);
    EXPECT_TRUE(pdf.has_value()) << why;
    if (!pdf) return {};
    const auto read = read_pdf_text(*pdf);
    EXPECT_TRUE(read.has_value()) << "pdftotext cannot read " << pdf->string();
    return read.value_or(PdfText{});
  }

  CupsPdfPrinter printer;
};

// The text options the documentation gives: a character cell of 72/cpi by
// 72/lpi points from the page margins, and pages broken by form feeds.
TEST_F(CupsPrintE2E, PlainTextLandsOnItsCharacterCells) {
  struct Case {
    std::vector<std::string> options;
    double left, top, column_width, line_height;
  };
  const std::vector<Case> cases = {
      {{"cpi=10", "lpi=6", "page-left=0", "page-right=0", "page-top=0", "page-bottom=0"}, 0, 0, 7.2, 12},
      {{"cpi=12", "lpi=8", "page-left=36", "page-right=0", "page-top=36", "page-bottom=0"}, 36, 36, 6, 9},
  };
  // Words and the cells (column, line, from 0) they must start in.
  struct Placed {
    std::string word;
    int column, line;
  };
  const std::vector<Placed> placed = {{"A1", 0, 0}, {"B22", 3, 1}, {"C333", 10, 3}, {"D4", 79, 4}};
  std::string text;
  int line = 0;
  for (const Placed& p : placed) {
    for (; line < p.line; ++line) text += "\r\n";
    text += std::string(static_cast<size_t>(p.column), ' ') + p.word;
  }
  text += "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0] + " " + c.options[1]);
    const PdfText pdf = print_text(text, c.options);
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_NEAR(pdf.page_width, 612, 0.5);
    EXPECT_NEAR(pdf.page_height, 792, 0.5);
    for (const Placed& p : placed) {
      const PdfWord* found = nullptr;
      for (const PdfWord& w : pdf.words)
        if (w.text == p.word) found = &w;
      ASSERT_NE(found, nullptr) << p.word;
      EXPECT_NEAR(found->x_min, c.left + p.column * c.column_width, 0.5) << p.word;
      EXPECT_GE(found->y_min, c.top + p.line * c.line_height) << p.word;
      EXPECT_LE(found->y_max, c.top + (p.line + 1) * c.line_height + 0.5) << p.word;
    }
  }
}

TEST_F(CupsPrintE2E, FormFeedsAndFullPages) {
  const auto lines = [](int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line" + std::to_string(i) + "\r\n";
    return text;
  };
  const std::vector<std::string> roomy{"cpi=10", "lpi=6", "page-left=0", "page-right=0", "page-top=36",
                                       "page-bottom=0"};
  const std::vector<std::string> tight{"cpi=10", "lpi=6", "page-left=0", "page-right=0", "page-top=0",
                                       "page-bottom=0"};
  struct Case {
    std::string what, text;
    const std::vector<std::string>* options;
    int pages;
  };
  const std::vector<Case> cases = {
      {"60 lines and a form feed on a page of 63", lines(60) + "\f", &roomy, 1},
      {"two such pages", lines(60) + "\f" + lines(60) + "\f", &roomy, 2},
      {"a full page of 66 and a form feed", lines(66) + "\f" + "after\r\n", &tight, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PdfText pdf = print_text(c.text, *c.options);
    EXPECT_EQ(pdf.pages, c.pages);
  }
}

}  // namespace

namespace {

// A Letter sheet of 30 labels of 2 5/8 x 1 inch, 3 across and 10 down, with
// a top margin of 1/2 inch, side margins of 3/16 inch and a pitch of
// 2 3/4 x 1 inch; printed at 10 characters and 6 lines an inch with the page
// options of the documentation.
constexpr double k_sheet_left = 13.5, k_sheet_top = 36, k_pitch_x = 198, k_pitch_y = 72;
constexpr double k_label_width = 189, k_label_height = 72;

TestForm letter_30_form() {
  TestForm f;
  f.across = 3;
  f.between = 0;
  f.width = 27;
  f.left_margin = 2;
  f.lines_per_page = 60;
  f.layout = {" FFFFFFFFFF LLLLLLLLLLLLLL", " 1111111111111111111111111", " CCCCCCCCCCCCCC ZZZZZ", "", "", ""};
  return f;
}

const char* const k_lp_options =
    " -o document-format=text/plain -o cpi=10 -o lpi=6 -o page-left=0 -o page-right=0 -o page-top=36"
    " -o page-bottom=0";

TEST_F(CupsPrintE2E, ListOnLetterLabelsThroughLp) {
  const unsigned count = 33;  // a full sheet and three labels of the next
  TempDir dir;
  std::vector<TestAddress> addresses;
  for (unsigned i = 1; i <= count; ++i)
    addresses.push_back({"Ann" + std::to_string(i), "Lee" + std::to_string(i), "Main" + std::to_string(i),
                         "Town" + std::to_string(i), "NY", std::to_string(10000 + i), ""});
  write_address_database(dir.path, "MAIL", addresses);
  std::vector<unsigned> entries;
  for (unsigned i = 1; i <= count; ++i) entries.push_back(i);
  write_list_file(dir.path, "NAMES", "MAIL", entries);
  write_form_file(dir.path, "LETTER30", letter_30_form());

  const std::string title = printer.new_title();
  QnbOptions options;
  options.args = {"mail"};
  options.env = {{"QNB_LPT1", std::string("|lp -d ") + CupsPdfPrinter::queue + " -t " + title + k_lp_options}};
  const QnbRun run = run_qnb_in(dir.path, "\"P\" <RET> <RET> \"Y\" \"P\" \"P\" \"Y\" <SNAP> <RET> <ESC> <ESC> \"N\" \"Y\" <RET>",
                                options);
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_TRUE(run.shows("Finished printing"));

  std::string why;
  const auto pdf = printer.wait_for_pdf(title, &why);
  ASSERT_TRUE(pdf.has_value()) << why;
  const auto text = read_pdf_text(*pdf);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->pages, 2);

  // Every word belongs to one address; it must lie inside that address's label.
  std::vector<int> words_of(count + 1, 0);
  for (const PdfWord& w : text->words) {
    // Ann7, Lee7, Main7, Town7 and the zip code 10007 are address 7's.
    unsigned long n = 0;
    for (const char* prefix : {"Ann", "Lee", "Main", "Town"})
      if (w.text.rfind(prefix, 0) == 0) n = std::stoul(w.text.substr(std::strlen(prefix)));
    if (n == 0 && !w.text.empty() && std::isdigit(static_cast<unsigned char>(w.text[0])))
      n = std::stoul(w.text) - 10000;
    ASSERT_TRUE(n >= 1 && n <= count) << w.text;
    ++words_of[n];
    const unsigned slot = static_cast<unsigned>((n - 1) % 30);
    const double left = k_sheet_left + (slot % 3) * k_pitch_x, top = k_sheet_top + (slot / 3) * k_pitch_y;
    SCOPED_TRACE(w.text);
    EXPECT_EQ(w.page, static_cast<int>((n - 1) / 30 + 1));
    EXPECT_GE(w.x_min, left);
    EXPECT_LE(w.x_max, left + k_label_width);
    EXPECT_GE(w.y_min, top);
    EXPECT_LE(w.y_max, top + k_label_height);
  }
  for (unsigned n = 1; n <= count; ++n) EXPECT_EQ(words_of[n], 5) << "address " << n;
}

}  // namespace
