// Label stock from the catalogue as a user meets it: a form made from a
// product in the Form Manager (the form a DOS form byte for byte, the stock
// in a file beside it), the list printed to a PDF at the product's exact
// geometry from the Print Manager, and what is refused: no catalogue, round
// labels, a damaged stock file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/cups_printer.h"
#include "tests/e2e/print_files.h"
#include "tests/e2e/run_qnb.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* k_leave = "<ESC> \"N\" \"Y\" <RET>";

std::string last_screen(const QnbRun& run) {
  std::string text;
  for (const std::string& row : run.snap(0).rows) text += row + "\n";
  return text;
}

// A small catalogue of our own: Avery 5160 with an equivalent, round labels
// and a sheet whose labels run off the page.
void write_catalogue(const fs::path& dir) {
  fs::create_directories(dir);
  std::ofstream(dir / "paper-sizes.xml")
      << "<Glabels-paper-sizes><Paper-size id=\"US-Letter\" width=\"8.5in\" height=\"11in\"/>"
         "<Paper-size id=\"A4\" width=\"210mm\" height=\"297mm\"/></Glabels-paper-sizes>\n";
  std::ofstream(dir / "test-templates.xml")
      << "<Glabels-templates>\n"
         "<Template brand=\"Avery\" part=\"5160\" size=\"US-Letter\" _description=\"Address Labels\">\n"
         " <Label-rectangle id=\"0\" width=\"2.625in\" height=\"1in\" round=\"0.0625in\">\n"
         "  <Markup-margin size=\"0.0625in\"/>\n"
         "  <Layout nx=\"3\" ny=\"10\" x0=\"0.15625in\" y0=\"0.5in\" dx=\"2.78125in\" dy=\"1in\"/>\n"
         " </Label-rectangle></Template>\n"
         "<Template brand=\"Avery\" part=\"8160\" equiv=\"5160\"/>\n"
         "<Template brand=\"Test\" part=\"RND1\" size=\"US-Letter\" _description=\"Round\">\n"
         " <Label-round id=\"0\" radius=\"0.75in\"><Layout nx=\"4\" ny=\"5\" x0=\"0.5in\" y0=\"0.75in\" dx=\"2in\" "
         "dy=\"2in\"/></Label-round></Template>\n"
         "<Template brand=\"Test\" part=\"HUGE1\" size=\"A4\" _description=\"Too big\">\n"
         " <Label-rectangle id=\"0\" width=\"150mm\" height=\"50mm\"><Layout nx=\"2\" ny=\"2\" x0=\"10mm\" y0=\"10mm\" "
         "dx=\"150mm\" dy=\"50mm\"/></Label-rectangle></Template>\n"
         "</Glabels-templates>\n";
}

std::vector<TestAddress> accented_addresses(unsigned count) {
  std::vector<TestAddress> list;
  for (unsigned i = 1; i <= count; ++i)
    list.push_back({"Jos\x82", "M\x81ller" + std::to_string(i), std::to_string(i) + " Stra\xE1" "e", "Springfield", "IL",
                    "62701", ""});
  return list;
}

struct StockSetup {
  TempDir dir;
  QnbOptions options;
  explicit StockSetup(unsigned addresses = 40) {
    write_catalogue(dir / "catalogue");
    std::vector<unsigned> entries;
    for (unsigned i = 1; i <= addresses; ++i) entries.push_back(i);
    write_address_database(dir.path, "MAIL", accented_addresses(addresses));
    write_list_file(dir.path, "NAMES", "MAIL", entries);
    options.args = {"mail"};
    options.env = {{"QNB_LABEL_CATALOGUE", (dir / "catalogue").string()}};
  }
  QnbRun run(const std::string& keys) { return run_qnb_in(dir.path, keys, options); }
};

// Form Manager, Label Stock Form, "5160", the first match, the name, END on
// the form screen and END in the layout editor.
std::string make_stock_form(const std::string& words, const std::string& name) {
  return "\"F\" \"L\" \"" + words + "\" <RET> <SNAP> <RET> <SNAP> \"" + name + "\" <RET> <END> <SNAP> <END> <SNAP> <RET> ";
}

TEST(LabelStockE2E, FormFromStockThenPdfAtItsGeometry) {
  StockSetup s;
  const QnbRun made = s.run(make_stock_form("5160", "AV5160") + "<ESC> " + k_leave);
  ASSERT_EQ(made.exit_code, 0) << last_screen(made);
  // The matches: the product asked for first.
  EXPECT_NE(made.snap(1).rows[7].find("Avery 5160"), std::string::npos) << made.snap(1).rows[7];
  EXPECT_NE(made.snap(1).rows[7].find("Letter     3 x 10"), std::string::npos) << made.snap(1).rows[7];
  // The form screen holds the stock's numbers at 10 cpi and 6 lpi.
  const auto& form_screen = made.snap(2).rows;
  EXPECT_NE(form_screen[5].find("Avery 5160 Address Labels"), std::string::npos) << form_screen[5];
  EXPECT_NE(form_screen[7].find("[3]"), std::string::npos);
  EXPECT_NE(form_screen[11].find("[26]"), std::string::npos);
  EXPECT_NE(form_screen[19].find("[63]"), std::string::npos);
  ASSERT_TRUE(made.shows("Form saved"));

  // The form is a DOS form byte for byte; the stock is beside it.
  TestForm expected;
  expected.across = 3;
  expected.between = 2;
  expected.width = 26;
  expected.left_margin = 2;
  expected.lines_per_page = 63;
  expected.top_margin = 3;
  expected.description = "Avery 5160 Address Labels";
  expected.layout = {" @T F M. L", " @1", " @2", " @3", " @C, S ZZZZZZZZZ", ""};
  EXPECT_EQ(read_text_file(s.dir / "AV5160.FRM"), form_file_bytes(expected));
  const std::string stock = read_text_file(s.dir / "AV5160.STK");
  EXPECT_EQ(stock.rfind("stock=Avery 5160\n", 0), 0u) << stock;
  EXPECT_NE(stock.find("grid=3 10 11.25 36 200.25 72\n"), std::string::npos) << stock;

  // Print Manager: the list, the form, Print, Output as PDF, a file.
  const QnbRun printed = s.run("\"P\" <RET> <RET> \"Y\" \"P\" \"O\" \"N\" \"LABELS\" <RET> <SNAP> <RET> <ESC> " +
                               std::string(k_leave));
  ASSERT_EQ(printed.exit_code, 0) << last_screen(printed);
  ASSERT_TRUE(printed.shows("Finished printing")) << last_screen(printed);
  ASSERT_TRUE(fs::exists(s.dir / "LABELS.PDF"));
  if (!command_exists("pdftotext")) GTEST_SKIP() << "no pdftotext to read the PDF back";
  const auto text = read_pdf_text(s.dir / "LABELS.PDF");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->pages, 2);
  EXPECT_DOUBLE_EQ(text->page_width, 612);
  // Müller7 and 7 Straße inside label 7's rectangle (0.0625 inch inset).
  int found = 0;
  for (const PdfWord& w : text->words) {
    unsigned n = 0;
    if (w.text.rfind("Müller", 0) == 0) n = static_cast<unsigned>(std::stoul(w.text.substr(7)));
    if (n == 0) continue;
    ++found;
    const unsigned slot = (n - 1) % 30;
    const double left = 11.25 + (slot % 3) * 200.25, top = 36 + (slot / 3) * 72.0;
    EXPECT_EQ(w.page, static_cast<int>((n - 1) / 30 + 1)) << w.text;
    EXPECT_GE(w.x_min, left + 4.5 - 0.05) << w.text;
    EXPECT_LE(w.x_max, left + 189 - 4.5 + 0.05) << w.text;
    EXPECT_GE(w.y_min, top + 4.5 - 0.05) << w.text;
    EXPECT_LE(w.y_max, top + 72 - 4.5 + 0.05) << w.text;
  }
  EXPECT_EQ(found, 40);
  bool jose = false, strasse = false;
  for (const PdfWord& w : text->words) {
    jose = jose || w.text == "José";
    strasse = strasse || w.text == "Straße";
  }
  EXPECT_TRUE(jose);
  EXPECT_TRUE(strasse);
}

// A PDF run stopped with ESC keeps no file and prints nothing: the device
// menu starts again at the first address, and the next run makes the PDF whole
// (without the overwrite question: the stopped run left no OUT.PDF).
TEST(LabelStockE2E, AStoppedPdfRunLeavesNothing) {
  StockSetup s;
  TestForm f;
  f.across = 3;
  f.width = 26;
  f.layout = {" @F L", "", "", "", "", ""};
  write_form_file(s.dir.path, "LABELS", f);
  const QnbRun run = s.run("\"P\" <RET> <RET> \"Y\" \"P\" \"O\" \"N\" \"OUT\" <RET> ~<ESC> <SNAP> \"N\" <SNAP> "
                           "\"O\" \"N\" \"OUT\" <RET> <SNAP> <RET> <ESC> " + std::string(k_leave));
  ASSERT_EQ(run.exit_code, 0) << last_screen(run);
  EXPECT_NE(run.snap(1).rows[10].find("interrupted"), std::string::npos) << run.snap(1).rows[10];
  EXPECT_NE(run.snap(2).rows[23].find("Current record:     1"), std::string::npos) << run.snap(2).rows[23];
  EXPECT_TRUE(run.snap(3).rows[10].find("Finished printing") != std::string::npos) << last_screen(run);
  if (!command_exists("pdftotext")) return;
  const auto text = read_pdf_text(s.dir / "OUT.PDF");
  ASSERT_TRUE(text);
  int named = 0;
  for (const PdfWord& w : text->words) named += w.text.rfind("Müller", 0) == 0;
  EXPECT_EQ(named, 40);
}

TEST(LabelStockE2E, WhatIsRefused) {
  StockSetup s;
  // Round labels and labels larger than their page make no form.
  const QnbRun round = s.run("\"F\" \"L\" \"RND1\" <RET> <RET> <SNAP> <ESC> \"L\" \"HUGE1\" <RET> <RET> <SNAP> "
                             "<ESC> <ESC> " + std::string(k_leave));
  ASSERT_EQ(round.exit_code, 0) << last_screen(round);
  EXPECT_TRUE(round.shows("The labels of Test RND1 are not rectangular"));
  EXPECT_TRUE(round.shows("The labels of Test HUGE1 are larger than its page"));
  // Words that match nothing.
  const QnbRun none = s.run("\"F\" \"L\" \"NOSUCH\" <RET> <SNAP> <ESC> <ESC> <ESC> " + std::string(k_leave));
  EXPECT_EQ(none.exit_code, 0) << last_screen(none);
  EXPECT_TRUE(none.shows("No label stock matches NOSUCH"));
  // Without a catalogue the Form Manager says so and stays.
  s.options.env = {{"QNB_LABEL_CATALOGUE", (s.dir / "absent").string()}};
  const QnbRun missing = s.run("\"F\" \"L\" <SNAP> <ESC> <ESC> " + std::string(k_leave));
  ASSERT_EQ(missing.exit_code, 0) << last_screen(missing);
  EXPECT_TRUE(missing.shows("The label stock catalogue is not installed"));
  EXPECT_FALSE(fs::exists(s.dir / "AV5160.FRM"));

  // A damaged stock file: no PDF, a clear message.
  TestForm f;
  f.across = 3;
  f.width = 26;
  f.layout = {" @F L", "", "", "", "", ""};
  write_form_file(s.dir.path, "LABELS", f);
  std::ofstream(s.dir / "LABELS.STK") << "stock=Avery 5160\ngrid=3 10 not numbers\n";
  const QnbRun damaged =
      s.run("\"P\" <RET> <RET> \"Y\" \"P\" \"O\" \"N\" \"OUT\" <RET> <SNAP> <ESC> <ESC> <ESC> " + std::string(k_leave));
  ASSERT_EQ(damaged.exit_code, 0) << last_screen(damaged);
  EXPECT_TRUE(damaged.shows("The label stock file of this form is damaged")) << last_screen(damaged);
  EXPECT_FALSE(fs::exists(s.dir / "OUT.PDF"));
  // A form whose lines cannot fit its stock.
  TestForm wide = f;
  wide.width = 78;
  wide.across = 1;
  write_form_file(s.dir.path, "LABELS", wide);
  std::ofstream(s.dir / "LABELS.STK", std::ios::trunc)
      << "stock=Avery 5160\nbrand=Avery\npart=5160\npaper=US-Letter 612 792\nshape=rectangle\nlabel=189 72 4.5\n"
         "margin=4.5\ngrid=3 10 11.25 36 200.25 72\n";
  const QnbRun cut =
      s.run("\"P\" <RET> <RET> \"Y\" \"P\" \"O\" \"N\" \"OUT\" <RET> <SNAP> <ESC> <ESC> <ESC> " + std::string(k_leave));
  EXPECT_TRUE(cut.shows("The form's lines do not fit its label stock")) << last_screen(cut);
  EXPECT_FALSE(fs::exists(s.dir / "OUT.PDF"));
}

// The forms that come with the program are offered in the pickers, marked;
// a form of the directory with the same name hides its bundled one; Erase
// does not offer them; Modify saves a copy here, with its stock file.
TEST(LabelStockE2E, BundledFormsInThePickers) {
  StockSetup s;
  const fs::path bundled = fs::path(QNB_HELP_FILE).parent_path() / "forms";
  ASSERT_TRUE(fs::exists(bundled / "LETTER30.FRM"));
  s.options.env.push_back({"QNB_FORMS_DIR", bundled.string()});

  const QnbRun erase = s.run("\"F\" \"E\" <SNAP> <ESC> <ESC> " + std::string(k_leave));
  ASSERT_EQ(erase.exit_code, 0) << last_screen(erase);
  EXPECT_TRUE(erase.shows("No FORMS found"));

  // Print Manager: the picker, LETTER30 chosen by its letter, a PDF on its sheet.
  const QnbRun printed = s.run("\"P\" <RET> <SNAP> \"L\" <RET> \"Y\" <SNAP> \"P\" \"O\" \"N\" \"SHEET\" <RET> <SNAP> "
                               "<RET> <ESC> " + std::string(k_leave));
  ASSERT_EQ(printed.exit_code, 0) << last_screen(printed);
  const auto& picker = printed.snap(1).rows;
  EXPECT_NE(picker[4].find("A4-14*"), std::string::npos) << picker[4];
  EXPECT_NE(picker[4].find("LETTER30*"), std::string::npos) << picker[4];
  EXPECT_NE(picker[4].find("PINFEED*"), std::string::npos) << picker[4];
  EXPECT_NE(picker[22].find("* bundled with the program"), std::string::npos) << picker[22];
  EXPECT_NE(printed.snap(2).rows[9].find("[LETTER30]"), std::string::npos) << printed.snap(2).rows[9];
  EXPECT_TRUE(printed.shows("Finished printing")) << last_screen(printed);
  if (command_exists("pdftotext")) {
    const auto text = read_pdf_text(s.dir / "SHEET.PDF");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->pages, 2);  // 40 labels, 30 a sheet
    for (const PdfWord& w : text->words) EXPECT_GE(w.x_min, 11.25 + 4.5 - 0.05) << w.text;
  }

  // Modify: the copy is saved here, byte for byte, with its stock.
  const QnbRun modified = s.run("\"F\" \"M\" \"L\" <RET> \"Y\" <END> <END> <SNAP> <RET> <ESC> " + std::string(k_leave));
  ASSERT_EQ(modified.exit_code, 0) << last_screen(modified);
  EXPECT_TRUE(modified.shows("Form saved"));
  EXPECT_EQ(read_text_file(s.dir / "LETTER30.FRM"), read_text_file(bundled / "LETTER30.FRM"));
  EXPECT_EQ(read_text_file(s.dir / "LETTER30.STK"), read_text_file(bundled / "LETTER30.STK"));
  // Now the directory's own LETTER30 stands alone in the picker.
  const QnbRun again = s.run("\"P\" <RET> <SNAP> <ESC> <ESC> " + std::string(k_leave));
  const std::string row = again.snap(1).rows[4];
  EXPECT_NE(row.find("LETTER30 "), std::string::npos) << row;
  EXPECT_EQ(row.find("LETTER30*"), std::string::npos) << row;
}

}  // namespace
