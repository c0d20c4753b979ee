// Printing on a real print system: a private CUPS scheduler with a PDF
// printer, the PDF read back with pdftotext -bbox.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/cups_printer.h"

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
