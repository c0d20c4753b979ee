// The PDF output without a screen, as the command line uses it: a form
// written for a stock, read back with its stock, and a list printed to a
// PDF file written whole (nothing left behind when it cannot be made).
#include "print/pdf_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "print/stock_form.h"
#include "tests/db/db_fixture.h"
#include "tests/e2e/cups_printer.h"
#include "tests/print/print_fixture.h"

namespace {

LabelStock avery_5160() {
  LabelStock s;
  s.brand = "Avery";
  s.part = "5160";
  s.description = "Address Labels";
  s.paper = "US-Letter";
  s.page_width = 612;
  s.page_height = 792;
  s.width = 189;
  s.height = 72;
  s.corner = 4.5;
  s.markup_margin = 4.5;
  s.grids = {{3, 10, 11.25, 36, 200.25, 72}};
  return s;
}

std::vector<uint16_t> pdf_list;
uint16_t pdf_list_at(unsigned& position, int step) {
  (void)step;
  return position >= 1 && position <= pdf_list.size() ? pdf_list[position - 1] : 0;
}

class PdfJobTest : public DbTest {
 protected:
  std::filesystem::path file(const char* name) const { return headless_dir() / "db" / name; }
};

TEST_F(PdfJobTest, StockFormWrittenThenAListPrintedToPdf) {
  install(64);
  open_files();
  pdf_list.clear();
  for (int i = 1; i <= 40; ++i) {
    const std::string last = "LAST" + std::to_string(i);
    pdf_list.push_back(add_address(last.c_str(), "ANN", "12345", "1 MAIN ST"));
  }
  std::string message;
  ASSERT_TRUE(write_stock_form(avery_5160(), "T:\\AV5160.FRM", &message)) << message;
  FormSpec expected;
  ASSERT_TRUE(form_from_stock(avery_5160(), &expected, &message));
  EXPECT_EQ(read_text_file(file("AV5160.FRM")), encode_form(expected));
  EXPECT_EQ(read_text_file(file("AV5160.STK")), encode_stock_file(avery_5160()));

  FormSpec form;
  LabelStock stock;
  bool has_stock = false;
  ASSERT_TRUE(load_form_for_pdf("T:\\AV5160.FRM", &form, &stock, &has_stock, &message)) << message;
  EXPECT_EQ(form.name, "AV5160");
  ASSERT_TRUE(has_stock);
  EXPECT_EQ(stock.name(), "Avery 5160");

  LabelRun run;
  run.address_at = pdf_list_at;
  run.list_count = static_cast<unsigned>(pdf_list.size());
  start_label_run(run, 1, 1);
  ASSERT_TRUE(print_labels_to_pdf_file(form, &stock, run, "T:\\LIST.PDF", &message)) << message;
  if (!command_exists("pdftotext")) GTEST_SKIP() << "no pdftotext to read the PDF back";
  const auto text = read_pdf_text(file("LIST.PDF"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->pages, 2);
  int named = 0;
  for (const PdfWord& w : text->words)
    if (w.text.rfind("LAST", 0) == 0) ++named;
  EXPECT_EQ(named, 40);
}

TEST_F(PdfJobTest, WhatCannotBePrintedLeavesNoFile) {
  install(16);
  open_files();
  pdf_list = {add_address("ONE", "ANN", "12345")};
  std::string message;
  FormSpec form;
  LabelStock stock;
  bool has_stock = false;
  EXPECT_FALSE(load_form_for_pdf("T:\\NONE.FRM", &form, &stock, &has_stock, &message));
  EXPECT_EQ(message, "Cannot open this form");
  std::ofstream(file("BAD.FRM"), std::ios::binary) << "not a form";
  EXPECT_FALSE(load_form_for_pdf("T:\\BAD.FRM", &form, &stock, &has_stock, &message));
  EXPECT_EQ(message, "Form is not compatible with QNB Plus");
  ASSERT_TRUE(write_stock_form(avery_5160(), "T:\\AV5160.FRM", &message));
  std::ofstream(file("AV5160.STK"), std::ios::trunc) << "stock=Avery 5160\n";
  EXPECT_FALSE(load_form_for_pdf("T:\\AV5160.FRM", &form, &stock, &has_stock, &message));
  EXPECT_EQ(message, "The label stock file of this form is damaged");

  // A form too wide for its labels: refused, no file, an older one kept.
  std::ofstream(file("OLD.PDF")) << "older";
  FormSpec wide = make_form({"@F L"}, 78);
  LabelRun run;
  run.address_at = pdf_list_at;
  run.list_count = 1;
  start_label_run(run, 1, 1);
  const LabelStock s = avery_5160();
  EXPECT_FALSE(print_labels_to_pdf_file(wide, &s, run, "T:\\OLD.PDF", &message));
  EXPECT_EQ(message, "The form's lines do not fit its label stock");
  EXPECT_EQ(read_text_file(file("OLD.PDF")), "older");
  for (const auto& e : std::filesystem::directory_iterator(headless_dir() / "db"))
    EXPECT_EQ(e.path().extension() == ".PDF" && e.path().filename() != "OLD.PDF", false) << e.path();
}

}  // namespace
