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
    const auto read = printer.wait_for_pdf_text(title, &why);
    EXPECT_TRUE(read.has_value()) << why;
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

// A sheet of labels: its page, the first label's top left corner, the
// labels' pitch and size (points), and how many stand across and down.
struct LabelSheet {
  const char* form;        // bundled form file
  const char* lp_options;  // as docs/printing.md gives them
  double page_width, page_height;
  double left, top, pitch_x, pitch_y, width, height;
  unsigned across, down;
};

constexpr double k_mm = 72 / 25.4;

// Letter, 30 labels of 2 5/8 x 1 inch: top margin 1/2 inch, side margins
// 3/16 inch, pitch 2 3/4 x 1 inch. A4, 14 labels of 99.1 x 38.1 mm: top
// margin 15.15 mm, side margin 4.65 mm, pitch 101.6 x 38.1 mm.
const LabelSheet k_sheets[] = {
    {"LETTER30.FRM",
     " -o media=Letter -o document-format=text/plain -o cpi=10 -o lpi=6 -o page-left=0 -o page-right=0"
     " -o page-top=36 -o page-bottom=0",
     612, 792, 13.5, 36, 198, 72, 189, 72, 3, 10},
    {"A4-14.FRM",
     " -o media=A4 -o document-format=text/plain -o cpi=10 -o lpi=6 -o page-left=0 -o page-right=0"
     " -o page-top=43 -o page-bottom=0",
     595, 842, 4.65 * k_mm, 15.15 * k_mm, 101.6 * k_mm, 38.1 * k_mm, 99.1 * k_mm, 38.1 * k_mm, 2, 7},
};

// The bundled forms are made beside the help file of the build.
std::filesystem::path bundled_form(const char* name) {
  return std::filesystem::path(QNB_HELP_FILE).parent_path() / "forms" / name;
}

TEST_F(CupsPrintE2E, ListOnBundledLabelSheetsThroughLp) {
  const unsigned count = 33;
  std::vector<TestAddress> addresses;
  std::vector<unsigned> entries;
  for (unsigned i = 1; i <= count; ++i) {
    addresses.push_back({"Ann" + std::to_string(i), "Lee" + std::to_string(i), "Main" + std::to_string(i),
                         "Town" + std::to_string(i), "NY", std::to_string(10000 + i), ""});
    entries.push_back(i);
  }
  for (const LabelSheet& sheet : k_sheets) {
    SCOPED_TRACE(sheet.form);
    TempDir dir;
    write_address_database(dir.path, "MAIL", addresses);
    write_list_file(dir.path, "NAMES", "MAIL", entries);
    ASSERT_TRUE(std::filesystem::exists(bundled_form(sheet.form))) << bundled_form(sheet.form);
    std::filesystem::copy_file(bundled_form(sheet.form), dir / sheet.form);

    const std::string title = printer.new_title();
    QnbOptions options;
    options.args = {"mail"};
    options.env = {{"QNB_LPT1", std::string("|lp -d ") + CupsPdfPrinter::queue + " -t " + title + sheet.lp_options}};
    const QnbRun run = run_qnb_in(
        dir.path, "\"P\" <RET> <RET> \"Y\" \"P\" \"P\" \"Y\" <SNAP> <RET> <ESC> <ESC> \"N\" \"Y\" <RET>", options);
    ASSERT_EQ(run.exit_code, 0);
    ASSERT_TRUE(run.shows("Finished printing"));

    std::string why;
    const auto text = printer.wait_for_pdf_text(title, &why);
    ASSERT_TRUE(text) << why;
    const unsigned per_page = sheet.across * sheet.down;
    EXPECT_EQ(text->pages, static_cast<int>((count + per_page - 1) / per_page));
    EXPECT_NEAR(text->page_width, sheet.page_width, 1);
    EXPECT_NEAR(text->page_height, sheet.page_height, 1);

    // Every word lies inside a label; Ann7, Lee7, Main7, Town7 and the zip
    // code 10007 inside address 7's.
    std::vector<int> words_of(count + 1, 0);
    for (const PdfWord& w : text->words) {
      SCOPED_TRACE(w.text);
      const auto inside = [&](unsigned slot) {
        const double left = sheet.left + (slot % sheet.across) * sheet.pitch_x;
        const double top = sheet.top + (slot / sheet.across) * sheet.pitch_y;
        return w.x_min >= left && w.x_max <= left + sheet.width && w.y_min >= top && w.y_max <= top + sheet.height;
      };
      unsigned long n = 0;
      for (const char* prefix : {"Ann", "Lee", "Main", "Town"})
        if (w.text.rfind(prefix, 0) == 0) n = std::stoul(w.text.substr(std::strlen(prefix)));
      if (n == 0 && std::isdigit(static_cast<unsigned char>(w.text[0]))) n = std::stoul(w.text) - 10000;
      if (n == 0) {
        bool in_some = false;
        for (unsigned slot = 0; slot < per_page; ++slot) in_some = in_some || inside(slot);
        EXPECT_TRUE(in_some) << w.x_min << "," << w.y_min;
        continue;
      }
      ASSERT_LE(n, count);
      ++words_of[n];
      EXPECT_EQ(w.page, static_cast<int>((n - 1) / per_page + 1));
      EXPECT_TRUE(inside(static_cast<unsigned>((n - 1) % per_page))) << w.x_min << "," << w.y_min << " " << w.x_max
                                                                       << "," << w.y_max;
    }
    for (unsigned n = 1; n <= count; ++n) EXPECT_EQ(words_of[n], 5) << "address " << n;
  }
}

}  // namespace
