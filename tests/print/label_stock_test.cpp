// The label-stock catalogue: lengths, the XML files (small fixtures and the
// installed catalogue), damaged files, search, forms made from a stock and
// the stock file kept beside a form.
#include "print/label_stock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "print/stock_form.h"
#include "tests/e2e/run_qnb.h"

namespace {

const std::vector<PaperSize> k_papers = {{"US-Letter", 612, 792}, {"A4", 595.2756, 841.8898}};

std::string templates(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<!-- a comment <Template brand=\"X\"> -->\n<Glabels-templates>\n" + body +
         "</Glabels-templates>\n";
}

const char* const k_5160 =
    "  <Template brand=\"Avery\" part=\"5160\" size=\"US-Letter\" _description=\"Address Labels\">\n"
    "    <Meta category=\"mail\"/>\n"
    "    <Label-rectangle id=\"0\" width=\"2.625in\" height=\"1in\" round=\"0.0625in\">\n"
    "      <Markup-margin size=\"0.0625in\"/>\n"
    "      <Layout nx=\"3\" ny=\"10\" x0=\"0.15625in\" y0=\"0.5in\" dx=\"2.78125in\" dy=\"1in\"/>\n"
    "    </Label-rectangle>\n"
    "  </Template>\n"
    "  <Template brand=\"Avery\" part=\"5260\" equiv=\"5160\"/>\n";

TEST(LabelStock, LengthsInTheirUnits) {
  const struct {
    const char* text;
    bool ok;
    double points;
  } cases[] = {{"2.625in", true, 189},   {"25.4mm", true, 72},  {"2.54cm", true, 72}, {"12pt", true, 12},
               {"20.84", true, 20.84},   {"1pc", true, 12},     {"", false, 0},       {"in", false, 0},
               {"3furlongs", false, 0},  {"0x10", false, 0},    {"nan", false, 0},    {"inf", false, 0}};
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(parse_stock_length(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(v, c.points, 1e-9) << c.text;
    }
  }
}

TEST(LabelStock, ReadsARectangleSheetAndItsEquivalent) {
  std::string why;
  std::vector<LabelStock> p = parse_stock_templates(templates(k_5160), k_papers, &why);
  EXPECT_EQ(why, "");
  resolve_equivalents(p);
  ASSERT_EQ(p.size(), 2u);
  const LabelStock& s = p[0];
  EXPECT_EQ(s.name(), "Avery 5160");
  EXPECT_EQ(s.description, "Address Labels");
  EXPECT_EQ(s.page_width, 612);
  EXPECT_EQ(s.page_height, 792);
  EXPECT_EQ(s.shape, StockShape::rectangle);
  EXPECT_DOUBLE_EQ(s.width, 189);
  EXPECT_DOUBLE_EQ(s.height, 72);
  EXPECT_DOUBLE_EQ(s.markup_margin, 4.5);
  ASSERT_EQ(s.grids.size(), 1u);
  EXPECT_EQ(s.grids[0].nx, 3);
  EXPECT_EQ(s.grids[0].ny, 10);
  EXPECT_DOUBLE_EQ(s.grids[0].x0, 11.25);
  EXPECT_DOUBLE_EQ(s.grids[0].dx, 200.25);
  EXPECT_EQ(p[1].name(), "Avery 5260");
  EXPECT_DOUBLE_EQ(p[1].width, 189);
  EXPECT_EQ(p[1].labels_per_page(), 30);
}

TEST(LabelStock, OtherShapesAndSizes) {
  const std::string body =
      "<Template brand=\"B\" part=\"R1\" size=\"US-Letter\"><Label-round id=\"0\" radius=\"0.75in\">"
      "<Markup-margin size=\"5\"/><Layout nx=\"4\" ny=\"5\" x0=\"0.5in\" y0=\"0.75in\" dx=\"2in\" dy=\"2in\"/>"
      "</Label-round></Template>\n"
      "<Template brand=\"B\" part=\"ROLL\" size=\"Other\" width=\"82pt\" height=\"255pt\">"
      "<Label-rectangle width=\"82\" height=\"255\"><Layout nx=\"1\" ny=\"1\" x0=\"0\" y0=\"0\"/></Label-rectangle>"
      "</Template>\n"
      "<Template brand=\"B\" part=\"MIX\" size=\"A4\"><Label-rectangle width=\"20mm\" height=\"10mm\">"
      "<Layout nx=\"2\" ny=\"2\" x0=\"10mm\" y0=\"10mm\" dx=\"30mm\" dy=\"20mm\"/>"
      "<Layout nx=\"1\" ny=\"1\" x0=\"100mm\" y0=\"100mm\"/></Label-rectangle></Template>\n"
      "<Template brand=\"B\" part=\"NOSIZE\" size=\"Tabloid\"><Label-rectangle width=\"1in\" height=\"1in\">"
      "<Layout nx=\"1\" ny=\"1\" x0=\"0\" y0=\"0\"/></Label-rectangle></Template>\n"
      "<Template brand=\"B\" part=\"BADNX\" size=\"A4\"><Label-rectangle width=\"1in\" height=\"1in\">"
      "<Layout nx=\"0\" ny=\"1\" x0=\"0\" y0=\"0\"/></Label-rectangle></Template>\n"
      "<Template brand=\"B\" part=\"LOST\" equiv=\"NOWHERE\"/>\n";
  std::string why;
  std::vector<LabelStock> p = parse_stock_templates(templates(body), k_papers, &why);
  resolve_equivalents(p);
  EXPECT_EQ(why, "");
  ASSERT_EQ(p.size(), 3u);  // an unknown paper, a bad grid and a lost equivalent are dropped
  EXPECT_EQ(p[0].shape, StockShape::round);
  EXPECT_DOUBLE_EQ(p[0].width, 108);
  EXPECT_EQ(p[1].part, "ROLL");
  EXPECT_DOUBLE_EQ(p[1].page_height, 255);
  EXPECT_EQ(p[2].grids.size(), 2u);
  std::string message;
  EXPECT_FALSE(stock_fits_a_form(p[0], &message));
  EXPECT_NE(message.find("not rectangular"), std::string::npos);
  EXPECT_FALSE(stock_fits_a_form(p[2], &message));
  EXPECT_NE(message.find("one grid"), std::string::npos);
}

// Damage: the products before it are kept, the file is named with its line.
TEST(LabelStock, DamagedFilesKeepWhatCameBefore) {
  const std::string good = k_5160;
  const char* const damage[] = {
      "<Template brand=\"X\" part=\"1\" size=\"A4\"",               // cut inside a tag
      "<Template brand=\"X\" part=\"1\" size=\"A4\">",              // never closed
      "<Template brand=\"X part=\"1\">",                             // quotes out of step
      "<Template brand=\"X\" brand=\"Y\"/>",                        // an attribute twice
      "<Template brand=\"X&bogus;\"/>",                            // an unknown entity
      "<Template brand=\"X\"></Label-rectangle>",                  // a tag closed out of order
      "<!-- a comment never closed",                                // comment
      "<Template brand=\"&#0;\"/>",                                  // NUL by reference
      "<Template brand=\"&#x110000;\"/>",                            // beyond Unicode
      "</Glabels-templates></Glabels-templates>",                   // closed twice
  };
  for (const char* d : damage) {
    std::string why;
    const std::string text = "<Glabels-templates>\n" + good + d + "\n";
    const std::vector<LabelStock> p = parse_stock_templates(text, k_papers, &why);
    EXPECT_NE(why, "") << d;
    EXPECT_NE(why.find("line"), std::string::npos) << d;
    ASSERT_GE(p.size(), 1u) << d;
    EXPECT_EQ(p[0].part, "5160") << d;
  }
  // Deep nesting is refused, not followed.
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<a>";
  std::string why;
  EXPECT_TRUE(parse_stock_templates(deep, k_papers, &why).empty());
  EXPECT_NE(why, "");
  // Entities and single quotes are read.
  why.clear();
  const std::vector<LabelStock> p = parse_stock_templates(
      templates("<Template brand='A&amp;B' part=\"&#x35;1\" size=\"A4\"><Label-rectangle width=\"1in\" "
                "height=\"1in\"><Layout nx=\"1\" ny=\"1\" x0=\"0\" y0=\"0\"/></Label-rectangle></Template>"),
      k_papers, &why);
  EXPECT_EQ(why, "");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].brand, "A&B");
  EXPECT_EQ(p[0].part, "51");
}

TEST(LabelStock, MissingAndDamagedCatalogueDirectories) {
  TempDir dir;
  StockCatalogue none = read_stock_catalogue((dir / "absent").string());
  EXPECT_FALSE(none.found);
  EXPECT_TRUE(none.products.empty());
  EXPECT_FALSE(none.problems.empty());

  std::ofstream(dir / "paper-sizes.xml") << "<Glabels-paper-sizes><Paper-size id=\"US-Letter\" width=\"8.5in\" "
                                            "height=\"11in\"/></Glabels-paper-sizes>";
  std::ofstream(dir / "good-templates.xml") << templates(k_5160);
  std::ofstream(dir / "bad-templates.xml") << "<Glabels-templates><Template brand=\"Z\" part=\"9\" size=\"US-Le";
  std::filesystem::create_directory(dir / "dir-templates.xml");
  const StockCatalogue c = read_stock_catalogue(dir.path.string());
  EXPECT_TRUE(c.found);
  EXPECT_EQ(c.products.size(), 2u);
  ASSERT_EQ(c.problems.size(), 2u);
  EXPECT_EQ(c.problems[0].rfind("bad-templates.xml: ", 0), 0u) << c.problems[0];
  EXPECT_EQ(c.problems[1], "dir-templates.xml: cannot be read");
}

const StockCatalogue& installed() {
  static const StockCatalogue c = read_stock_catalogue("/usr/share/libglabels-3.0/templates");
  return c;
}

TEST(LabelStock, InstalledCatalogue) {
  if (!installed().found) GTEST_SKIP() << "glabels-data is not installed (tools/setup.sh installs it)";
  const StockCatalogue& c = installed();
  EXPECT_TRUE(c.problems.empty()) << c.problems.front();
  EXPECT_GT(c.products.size(), 1500u);
  std::vector<const LabelStock*> matches;
  const LabelStock* l7163 = lookup_label_stock(c, "Avery L7163", &matches);
  ASSERT_NE(l7163, nullptr);
  EXPECT_EQ(l7163->paper, "A4");
  EXPECT_NEAR(l7163->width, 99.1 * 72 / 25.4, 0.05);
  ASSERT_EQ(l7163->grids.size(), 1u);
  EXPECT_EQ(l7163->grids[0].nx * l7163->grids[0].ny, 14);
  // A part alone names it when one brand has it; case does not matter.
  EXPECT_EQ(lookup_label_stock(c, "l7163", &matches), l7163);
  // Search: the exact part comes first, then products that mention the words.
  const std::vector<const LabelStock*> found = search_label_stock(c, "avery 5160");
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0]->name(), "Avery 5160");
  EXPECT_TRUE(search_label_stock(c, "no-such-label-anywhere").empty());
  EXPECT_TRUE(search_label_stock(c, "   ").empty());
}

TEST(LabelStock, APartThatSeveralBrandsHaveIsNotGuessed) {
  std::string why;
  std::vector<LabelStock> p = parse_stock_templates(
      templates(std::string(k_5160) +
                "<Template brand=\"Other\" part=\"5160\" size=\"US-Letter\"><Label-rectangle width=\"1in\" "
                "height=\"1in\"><Layout nx=\"1\" ny=\"1\" x0=\"0\" y0=\"0\"/></Label-rectangle></Template>"),
      k_papers, &why);
  resolve_equivalents(p);
  StockCatalogue c;
  c.products = p;
  std::vector<const LabelStock*> matches;
  EXPECT_EQ(lookup_label_stock(c, "5160", &matches), nullptr);
  EXPECT_EQ(matches.size(), 2u);
  const LabelStock* avery = lookup_label_stock(c, "avery  5160", &matches);
  ASSERT_NE(avery, nullptr);
  EXPECT_EQ(avery->brand, "Avery");
  EXPECT_EQ(lookup_label_stock(c, "9999", &matches), nullptr);
  EXPECT_TRUE(matches.empty());
}

// The numbers at 10 characters and 6 lines an inch.
TEST(StockForm, NumbersFromTheGeometry) {
  std::string why;
  std::vector<LabelStock> p = parse_stock_templates(templates(k_5160), k_papers, &why);
  ASSERT_FALSE(p.empty());
  FormSpec f;
  f.name = "AV5160";
  std::string message;
  ASSERT_TRUE(form_from_stock(p[0], &f, &message)) << message;
  EXPECT_EQ(f.name, "AV5160");
  EXPECT_EQ(std::string(f.size_text, k_size_chars), "32260006026303");
  EXPECT_EQ(f.forms_across, 3);
  EXPECT_EQ(f.spaces_between, 2);  // a pitch of 27.8 columns, 26 of them label
  EXPECT_EQ(f.spaces_across, 26);
  EXPECT_EQ(f.lines_between, 0);
  EXPECT_EQ(f.lines_per_form, 6);
  EXPECT_EQ(f.left_margin, 2);
  EXPECT_EQ(f.lines_per_page, 63);
  EXPECT_EQ(f.top_margin, 3);
  EXPECT_EQ(f.lock, 0);
  EXPECT_EQ(std::string(f.description, 40), "Avery 5160 Address Labels               ");
  const std::string layout(f.layout.get(), 26 * 6);
  EXPECT_EQ(layout.substr(0, 26), " @T F M. L                ");
  EXPECT_EQ(layout.substr(26, 26), " @1                       ");
  EXPECT_EQ(layout.substr(4 * 26, 26), " @C, S ZZZZZZZZZ          ");
  EXPECT_EQ(layout.substr(5 * 26, 26), std::string(26, ' '));
}

TEST(StockForm, SmallLabelsKeepTheLinesThatMatter) {
  FormSpec f;
  clear_form(f);
  const struct {
    int h, w;
    std::vector<std::string> rows;
  } cases[] = {{1, 8, {"@T F M. "}},
               {2, 12, {"@T F M. L   ", "@C, S ZZZZZZ"}},
               {3, 9, {"@T F M. L", "@1       ", "@C, S ZZZ"}},
               {4, 20, {"@T F M. L           ", "@1                  ", "@2                  ",
                        "@C, S ZZZZZZZZZ     "}}};
  for (const auto& c : cases) {
    f.spaces_across = c.w;
    f.lines_per_form = c.h;
    ASSERT_TRUE(allocate_layout(f));
    fill_address_layout(f, false);
    for (int r = 0; r < c.h; ++r)
      EXPECT_EQ(std::string(f.layout.get() + r * c.w, static_cast<size_t>(c.w)), c.rows[static_cast<size_t>(r)])
          << c.h << " lines, row " << r;
  }
}

TEST(StockForm, StockThatCannotBeAForm) {
  LabelStock base;
  base.brand = "T";
  base.part = "1";
  base.page_width = 612;
  base.page_height = 792;
  base.width = 189;
  base.height = 72;
  base.grids = {{3, 10, 11.25, 36, 200.25, 72}};
  std::string message;
  ASSERT_TRUE(stock_fits_a_form(base, &message)) << message;
  const struct {
    const char* what;
    void (*change)(LabelStock&);
    const char* message;
  } cases[] = {
      {"round", [](LabelStock& s) { s.shape = StockShape::round; }, "not rectangular"},
      {"wider than the page", [](LabelStock& s) { s.grids[0].nx = 4; }, "larger than its page"},
      {"lower than the page", [](LabelStock& s) { s.grids[0].ny = 11; }, "larger than its page"},
      {"label larger than the page", [](LabelStock& s) { s.width = 700; s.grids[0].nx = 1; }, "larger than its page"},
      {"off the page", [](LabelStock& s) { s.grids[0].x0 = -20; }, "larger than its page"},
      {"ten across", [](LabelStock& s) { s.width = 7; s.grids[0] = {10, 1, 0, 0, 50, 0}; }, "more than 9 labels across"},
      {"thinner than a column", [](LabelStock& s) { s.width = 7; s.grids[0].dx = 10; }, "too small"},
      {"margin eats it", [](LabelStock& s) { s.markup_margin = 36; }, "no room"},
  };
  for (const auto& c : cases) {
    LabelStock s = base;
    c.change(s);
    message.clear();
    EXPECT_FALSE(stock_fits_a_form(s, &message)) << c.what;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    FormSpec f;
    EXPECT_FALSE(form_from_stock(s, &f, &message)) << c.what;
  }
}

TEST(StockFile, RoundTripAndDamage) {
  LabelStock s;
  s.brand = "Avery";
  s.part = "L7163";
  s.description = "Mailing labels";
  s.paper = "A4";
  s.page_width = 595.2756;
  s.page_height = 841.8898;
  s.width = 280.9134;
  s.height = 108;
  s.corner = 5;
  s.markup_margin = 5;
  s.grids = {{2, 7, 13.0394, 42.5197, 286.5827, 108}};
  const std::string text = encode_stock_file(s);
  EXPECT_EQ(text.rfind("stock=Avery L7163\n", 0), 0u) << text;
  LabelStock back;
  ASSERT_TRUE(decode_stock_file(text, &back)) << text;
  EXPECT_EQ(back.name(), "Avery L7163");
  EXPECT_EQ(back.paper, "A4");
  EXPECT_NEAR(back.page_width, s.page_width, 1e-4);
  EXPECT_NEAR(back.grids[0].dx, s.grids[0].dx, 1e-4);
  EXPECT_EQ(encode_stock_file(back), text);
  // CR LF lines, as an editor may leave them, read the same.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(decode_stock_file(crlf, &back));

  const auto without = [&](const std::string& key) {
    std::string t;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at + 1);
      if (line.rfind(key + "=", 0) != 0) t += line;
      at = end + 1;
    }
    return t;
  };
  const std::string damaged[] = {
      "",
      without("paper"),
      without("grid"),
      without("label"),
      without("brand"),
      without("shape"),
      text + "grid=0 1 0 0 0 0\n",
      text + "grid=1.5 1 0 0 0 0\n",
      text + "label=1 2\n",
      text + "margin=-1\n",
      text + "shape=hexagon\n",
      text + "paper=A4 wide tall\n",
      text + "no equals sign\n",
      text + "label=1e400 1 1\n",
  };
  for (const std::string& d : damaged) EXPECT_FALSE(decode_stock_file(d, &back)) << d;
  EXPECT_EQ(stock_file_path("C:\\DATA\\AV5160.FRM"), "C:\\DATA\\AV5160.STK");
  EXPECT_EQ(stock_file_path("LETTER30.FRM"), "LETTER30.STK");
  EXPECT_EQ(stock_file_path("A.B/NAME"), "A.B/NAME.STK");
}

}  // namespace
