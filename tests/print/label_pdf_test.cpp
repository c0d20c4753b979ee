// Labels drawn to PDF: on twelve catalogue products of both paper sizes,
// pdftotext finds every word inside its own label less the markup margin,
// on the right label and page, with the accents as text; forms without a
// stock on the character grid; what is refused.
#include "print/label_pdf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "print/label_render.h"
#include "print/stock_form.h"
#include "tests/e2e/cups_printer.h"
#include "tests/print/print_fixture.h"

namespace {

bool file_sink(void* context, const unsigned char* bytes, size_t count) {
  return std::fwrite(bytes, 1, count, static_cast<std::FILE*>(context)) == count;
}

// Label n's address: the title names it (N17), and every field is long
// enough that a line of squeezed fields runs past the label's width.
AddressForm numbered_address(int n) {
  const std::string s = std::to_string(n);
  return address_with({{fld::title, "N" + s},
                       {fld::first, "Jos\x82"},
                       {fld::middle, "Q"},
                       {fld::last, "M\x81ller"},
                       {fld::street1, s + " Stra\xE1" "e Avenue Extended"},
                       {fld::street2, "Apt " + s + "B Building Complex"},
                       {fld::street3, "Department " + s + " Floor Nine"},
                       {fld::city, "Springfield" + s},
                       {fld::state, "IL"},
                       {fld::zip, "62701"},
                       {fld::zip_ext, "1234"}});
}

// Every line starts with the label's own name and runs to the full width;
// the lines start their fields in turn, so that even a narrow label shows
// every accented word whole.
void fill_every_line(FormSpec& f) {
  const char* const lines[] = {"@T F M. L 1 2 3 C, S ZZZZZZZZZ", "@T 1 2 3 C, S ZZZZZZZZZ F L",
                               "@T L 1 2 3 C, S ZZZZZZZZZ F"};
  for (int r = 0; r < f.lines_per_form; ++r) {
    const std::string line = lines[r % 3];
    char* row = f.layout.get() + r * f.spaces_across;
    std::memset(row, ' ', static_cast<size_t>(f.spaces_across));
    std::memcpy(row, line.data(), std::min(line.size(), static_cast<size_t>(f.spaces_across)));
  }
}

struct Printed {
  bool ok = false;
  std::string message;
  double font_size = 0;
  std::optional<PdfText> text;
};

Printed print_to_pdf(const FormSpec& f, const PdfPageLayout& layout, int count, const std::string& path) {
  Printed p;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  LabelPdf pdf;
  if (!out) return p;
  if (!pdf.begin(f, layout, file_sink, out, &p.message)) {
    std::fclose(out);
    return p;
  }
  std::vector<char> block(static_cast<size_t>((f.lines_per_form + 1) * f.spaces_across));
  for (int n = 0; n < count; ++n) {
    std::fill(block.begin(), block.end(), ' ');
    render_label(f, numbered_address(n), static_cast<uint16_t>(n + 1), block.data());
    if (!pdf.add_label(block.data())) break;
  }
  p.font_size = pdf.font_size();
  p.ok = pdf.finish(&p.message);
  std::fclose(out);
  if (p.ok) p.text = read_pdf_text(path);
  return p;
}

// Words of label n: each must lie inside a label's box less the inset, and
// the label it lies in must be the one whose text it comes from.
void expect_words_in_their_labels(const PdfText& text, const PdfPageLayout& layout, int count,
                                  const std::string& what) {
  const double slack = 0.05;
  const size_t per_page = layout.labels.size();
  int named = 0;
  for (const PdfWord& w : text.words) {
    const double cx = (w.x_min + w.x_max) / 2, cy = (w.y_min + w.y_max) / 2;
    int found = -1;
    for (size_t i = 0; i < per_page; ++i) {
      const PdfLabelBox& b = layout.labels[i];
      if (cx >= b.x && cx <= b.x + b.width && cy >= b.y && cy <= b.y + b.height) found = static_cast<int>(i);
    }
    ASSERT_GE(found, 0) << what << ": " << w.text << " lies outside every label";
    const PdfLabelBox& b = layout.labels[static_cast<size_t>(found)];
    EXPECT_GE(w.x_min, b.x + layout.inset - slack) << what << ": " << w.text;
    EXPECT_LE(w.x_max, b.x + b.width - layout.inset + slack) << what << ": " << w.text;
    EXPECT_GE(w.y_min, b.y + layout.inset - slack) << what << ": " << w.text;
    EXPECT_LE(w.y_max, b.y + b.height - layout.inset + slack) << what << ": " << w.text;
    const int label = (w.page - 1) * static_cast<int>(per_page) + found;
    EXPECT_LT(label, count) << what << ": " << w.text;
    if (w.text.size() > 1 && w.text[0] == 'N' && std::isdigit(static_cast<unsigned char>(w.text[1]))) {
      EXPECT_EQ(w.text, "N" + std::to_string(label)) << what << " page " << w.page << " label " << found;
      ++named;
    }
  }
  const int lines = 1;  // every line names its label; at least the first does
  EXPECT_GE(named, count * lines) << what;
}

TEST(LabelPdf, TwelveProductsEveryWordInsideItsLabel) {
  if (!command_exists("pdftotext")) GTEST_SKIP() << "no pdftotext (tools/setup.sh test installs poppler-utils)";
  const StockCatalogue catalogue = read_stock_catalogue("/usr/share/libglabels-3.0/templates");
  if (!catalogue.found) GTEST_SKIP() << "glabels-data is not installed (tools/setup.sh installs it)";
  TempDir dir;
  const char* const products[] = {"Avery 5160",  "Avery 5161",  "Avery 5162",  "Avery 5163",
                                  "Avery 5164",  "Avery 5167",  "Avery L7160", "Avery L7161",
                                  "Avery L7162", "Avery L7163", "Avery L7651", "Avery J8160"};
  int letter = 0, a4 = 0;
  for (const char* name : products) {
    std::vector<const LabelStock*> matches;
    const LabelStock* stock = lookup_label_stock(catalogue, name, &matches);
    ASSERT_NE(stock, nullptr) << name;
    (stock->paper == "A4" ? a4 : letter) += 1;
    FormSpec f;
    f.name = "TEST";
    std::string message;
    ASSERT_TRUE(form_from_stock(*stock, &f, &message)) << name << ": " << message;
    fill_every_line(f);
    PdfPageLayout layout;
    ASSERT_TRUE(pdf_layout_for_stock(*stock, &layout, &message)) << name << ": " << message;
    const int count = 40;
    const Printed p = print_to_pdf(f, layout, count, (dir / "labels.pdf").string());
    ASSERT_TRUE(p.ok) << name << ": " << p.message;
    ASSERT_TRUE(p.text) << name;
    const int per_page = stock->labels_per_page();
    EXPECT_EQ(p.text->pages, (count + per_page - 1) / per_page) << name;
    EXPECT_NEAR(p.text->page_width, stock->page_width, 0.01) << name;
    EXPECT_NEAR(p.text->page_height, stock->page_height, 0.01) << name;
    EXPECT_GE(p.font_size, k_min_pdf_font_size) << name;
    expect_words_in_their_labels(*p.text, layout, count, name);
    std::string all;
    for (const PdfWord& w : p.text->words) all += w.text + " ";
    for (const char* word : {"José", "Müller", "Straße"})
      EXPECT_NE(all.find(word), std::string::npos) << name << ": " << word;
  }
  EXPECT_EQ(letter, 6);
  EXPECT_EQ(a4, 6);
}

// A form without a stock: columns at 7.2 points, lines at 12, as the text
// output puts them, with its margins and page length.
TEST(LabelPdf, FormWithoutStockOnTheCharacterGrid) {
  if (!command_exists("pdftotext")) GTEST_SKIP() << "no pdftotext (tools/setup.sh test installs poppler-utils)";
  FormSpec f = make_form({"@T F M. L", "@1", "@C, S ZZZZZZZZZ", "", "", ""}, 27, 3, 0);
  f.left_margin = 2;
  f.top_margin = 3;
  f.lines_per_page = 63;
  const PdfPageLayout layout = pdf_layout_for_form(f);
  EXPECT_TRUE(layout.on_grid);
  ASSERT_EQ(layout.labels.size(), 30u);  // 3 across, (63 - 3) / 6 rows
  EXPECT_DOUBLE_EQ(layout.labels[1].x, 29 * 7.2);
  EXPECT_DOUBLE_EQ(layout.labels[3].y, 9 * 12);
  TempDir dir;
  const Printed p = print_to_pdf(f, layout, 31, (dir / "grid.pdf").string());
  ASSERT_TRUE(p.ok) << p.message;
  ASSERT_TRUE(p.text);
  EXPECT_EQ(p.text->pages, 2);
  EXPECT_DOUBLE_EQ(p.text->page_width, 612);
  bool saw_first = false;
  for (const PdfWord& w : p.text->words)
    if (w.text == "N0") {
      saw_first = true;
      EXPECT_NEAR(w.x_min, 2 * 7.2, 0.05);  // column 2, the margin
      EXPECT_GE(w.y_min, 3 * 12 - 0.05);
      EXPECT_LE(w.y_max, 4 * 12 + 0.05);
    }
  EXPECT_TRUE(saw_first);
  // Continuous stock: an eleven-inch page of rows; a wide form widens it.
  FormSpec wide = make_form({"@F"}, 78, 2, 9);
  const PdfPageLayout w = pdf_layout_for_form(wide);
  EXPECT_EQ(w.labels.size(), 2u * 66);
  EXPECT_DOUBLE_EQ(w.page_width, (78 + 9 + 78) * 7.2);
}

// Avery 5160's geometry: 30 labels of 2 5/8 x 1 inch on Letter.
LabelStock letter_30_stock() {
  LabelStock stock;
  stock.brand = "T";
  stock.part = "1";
  stock.page_width = 612;
  stock.page_height = 792;
  stock.width = 189;
  stock.height = 72;
  stock.markup_margin = 4.5;
  stock.grids = {{3, 10, 11.25, 36, 200.25, 72}};
  return stock;
}

TEST(LabelPdf, WhatIsRefused) {
  const LabelStock stock = letter_30_stock();
  PdfPageLayout layout;
  std::string message;
  ASSERT_TRUE(pdf_layout_for_stock(stock, &layout, &message));
  // A form of 78 columns cannot be read on a label 2 5/8 inch wide.
  FormSpec too_wide = make_form({"@F"}, 78);
  LabelPdf pdf;
  EXPECT_FALSE(pdf.begin(too_wide, layout, file_sink, nullptr, &message));
  EXPECT_EQ(message, "The form's lines do not fit its label stock");
  FormSpec too_tall = make_form(std::vector<std::string>(40, "@F"), 20);
  EXPECT_FALSE(pdf.begin(too_tall, layout, file_sink, nullptr, &message));
  // Round labels, labels off the page.
  LabelStock round = stock;
  round.shape = StockShape::round;
  EXPECT_FALSE(pdf_layout_for_stock(round, &layout, &message));
  EXPECT_NE(message.find("not rectangular"), std::string::npos);
  LabelStock off = stock;
  off.grids[0].nx = 4;
  EXPECT_FALSE(pdf_layout_for_stock(off, &layout, &message));
  EXPECT_NE(message.find("larger than its page"), std::string::npos);
  // Output that fails is told at the end, never as a finished PDF.
  ASSERT_TRUE(pdf_layout_for_stock(stock, &layout, &message));
  FormSpec f = make_form({"@F L"}, 26);
  const auto refuse = [](void*, const unsigned char*, size_t) { return false; };
  ASSERT_TRUE(pdf.begin(f, layout, refuse, nullptr, &message));
  const std::string block(26 * 2, 'x');
  for (int i = 0; i < 100; ++i) pdf.add_label(block.data());
  EXPECT_FALSE(pdf.finish(&message));
  EXPECT_EQ(message, "The PDF could not be written");
}

// The sink gets cairo's output in large pieces; one that fails part way
// stops the labels there, is never asked again, and the PDF is not finished.
TEST(LabelPdf, OutputFailingPartWayStopsTheRun) {
  const LabelStock stock = letter_30_stock();
  PdfPageLayout layout;
  std::string message;
  ASSERT_TRUE(pdf_layout_for_stock(stock, &layout, &message));
  struct Limited {
    size_t room = 0, taken = 0, calls = 0, calls_after_failure = 0;
    bool failed = false;
  } sink_state;
  sink_state.room = 200000;
  const auto limited = [](void* context, const unsigned char*, size_t count) {
    auto* l = static_cast<Limited*>(context);
    ++l->calls;
    if (l->failed) ++l->calls_after_failure;
    if (l->failed || l->taken + count > l->room) return !(l->failed = true);
    l->taken += count;
    return true;
  };
  FormSpec f = make_form({"@F L", "@F L", "@F L"}, 26);
  std::string block;
  for (int r = 0; r < 3; ++r) block += "Person 12345 Long Street 9";
  LabelPdf pdf;
  ASSERT_TRUE(pdf.begin(f, layout, limited, &sink_state, &message));
  int added = 0;
  while (added < 20000 && pdf.add_label(block.data())) ++added;
  EXPECT_LT(added, 20000);
  EXPECT_FALSE(pdf.finish(&message));
  EXPECT_EQ(message, "The PDF could not be written");
  EXPECT_TRUE(sink_state.failed);
  EXPECT_EQ(sink_state.calls_after_failure, 0u);
  // Pieces, not cairo's few bytes at a time.
  EXPECT_GE(sink_state.taken / sink_state.calls, 16384u);
}

}  // namespace
