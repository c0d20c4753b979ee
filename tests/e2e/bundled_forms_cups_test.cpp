// The bundled sheet forms on a real print system: a full sheet of labels
// rendered from the built form, laid out as the printed page (left margin,
// labels side by side, CR LF, a form feed), printed through lp to a PDF, and
// every word found inside its own label's rectangle on the sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/address_fields.h"
#include "print/form_file.h"
#include "print/label_render.h"
#include "tests/e2e/cups_printer.h"

namespace {

// A sheet: its media and the labels' published geometry, in points.
struct Sheet {
  const char* form;
  const char* media;
  double page_width;
  int rows;
  std::vector<std::string> lp_options;
  double left, top, width, height, pitch_x, pitch_y;
};

std::optional<FormSpec> load_built_form(const char* name) {
  const std::filesystem::path p = std::filesystem::path(QNB_HELP_FILE).parent_path() / "forms" / name;
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  FormSpec f;
  if (decode_form(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &f) != FormRead::ok) return std::nullopt;
  return f;
}

AddressForm label_address(int n) {
  AddressForm a = blank_form();
  const auto put = [&](int field, const std::string& text) {
    const auto& f = k_address_field[field];
    std::copy(text.begin(), text.begin() + static_cast<long>(std::min(text.size(), size_t(f.width))), a.begin() + f.offset);
  };
  put(2, "Ann" + std::to_string(n));
  put(4, "Longlastname" + std::to_string(n));
  put(5, std::to_string(1000 + n) + " Main Street");
  if (n % 2 == 0) put(7, "Apt" + std::to_string(n));
  put(8, "Springfield");
  put(9, "IL");
  put(10, "62701");
  put(11, "1234");
  return a;
}

// The page as the printer gets it; labels numbered from 0 across the rows.
std::string sheet_text(const FormSpec& f, int rows) {
  std::string text;
  const int w = f.spaces_across, h = f.lines_per_form;
  std::vector<char> block(static_cast<size_t>((h + 1) * w));
  for (int r = 0; r < rows; ++r) {
    std::vector<std::vector<std::string>> labels;
    for (int c = 0; c < f.forms_across; ++c) {
      std::fill(block.begin(), block.end(), ' ');
      render_label(f, label_address(r * f.forms_across + c), 1, block.data());
      std::vector<std::string> lines;
      for (int l = 0; l < h; ++l) lines.emplace_back(block.data() + l * w, static_cast<size_t>(w));
      labels.push_back(lines);
    }
    for (int l = 0; l < h; ++l) {
      std::string line(static_cast<size_t>(f.left_margin), ' ');
      for (int c = 0; c < f.forms_across; ++c) {
        line += labels[static_cast<size_t>(c)][static_cast<size_t>(l)];
        if (c + 1 < f.forms_across) line += std::string(static_cast<size_t>(f.spaces_between), ' ');
      }
      text += line + "\r\n";
    }
    for (int l = 0; l < f.lines_between; ++l) text += "\r\n";
  }
  return text + "\f";
}

// The label a word belongs to: the number in it ("Ann7", "1007", "Apt8").
int label_of(const std::string& word) {
  std::string digits;
  for (char c : word)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.empty() || word == "62701-1234") return -1;
  const int n = std::stoi(digits);
  return n >= 1000 ? n - 1000 : n;
}

class BundledFormsCups : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = printer.start();
    if (!why.empty()) GTEST_SKIP() << "CUPS printing not tested: " << why;
  }
  CupsPdfPrinter printer;
};

TEST_F(BundledFormsCups, EveryWordLandsInsideItsLabel) {
  const std::vector<std::string> text_options{"document-format=text/plain", "cpi=10", "lpi=6", "page-left=0",
                                              "page-right=0", "page-bottom=0"};
  const std::vector<Sheet> sheets = {
      // 2 5/8 x 1 inch, 3/16 inch side margin, half an inch at the top, pitch 2 3/4 x 1 inch.
      {"LETTER30.FRM", "Letter", 612, 10, {"page-top=36"}, 13.5, 36, 189, 72, 198, 72},
      // 99.1 x 38.1 mm, 4.65 mm side margin, 15.1 mm at the top, pitch 101.6 x 38.1 mm.
      {"A4-14.FRM", "A4", 595.3, 7, {"page-top=43"}, 13.18, 42.8, 280.9, 108, 288, 108},
  };
  for (const Sheet& s : sheets) {
    SCOPED_TRACE(s.form);
    const std::optional<FormSpec> form = load_built_form(s.form);
    ASSERT_TRUE(form.has_value());
    const std::string title = printer.new_title();
    const std::filesystem::path file = printer.dir() / (title + ".txt");
    std::ofstream(file, std::ios::binary) << sheet_text(*form, s.rows);
    std::vector<std::string> options = text_options;
    options.push_back(std::string("media=") + s.media);
    options.insert(options.end(), s.lp_options.begin(), s.lp_options.end());
    std::string why;
    ASSERT_TRUE(printer.print_file(file, title, options, &why)) << why;
    const auto text = printer.wait_for_pdf_text(title, &why);
    ASSERT_TRUE(text) << why;
    EXPECT_EQ(text->pages, 1);
    EXPECT_NEAR(text->page_width, s.page_width, 0.5);
    int placed = 0;
    for (const PdfWord& w : text->words) {
      const int n = label_of(w.text);
      if (n < 0) continue;
      const int column = n % form->forms_across, row = n / form->forms_across;
      const double x0 = s.left + column * s.pitch_x, y0 = s.top + row * s.pitch_y;
      EXPECT_GE(w.x_min, x0) << w.text;
      EXPECT_LE(w.x_max, x0 + s.width) << w.text;
      EXPECT_GE(w.y_min, y0) << w.text;
      EXPECT_LE(w.y_max, y0 + s.height) << w.text;
      ++placed;
    }
    // Name, street and number on every label (and the even ones' apartment).
    EXPECT_GE(placed, 3 * s.rows * form->forms_across);
  }
}

}  // namespace
