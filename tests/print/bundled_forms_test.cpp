// The bundled forms as the build makes them: they load and print an address
// on their label stock's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "print/form_file.h"
#include "print/label_render.h"
#include "tests/print/print_fixture.h"

namespace {

std::string file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BundledForms, LoadAndPrintAnAddress) {
  const std::filesystem::path dir = std::filesystem::path(QNB_HELP_FILE).parent_path() / "forms";
  const AddressForm a = address_with({{fld::title, "Dr."},
                                      {fld::first, "John"},
                                      {fld::middle, "Q"},
                                      {fld::last, "Smith"},
                                      {fld::street1, "1 Main St"},
                                      {fld::street3, "Apt 4"},
                                      {fld::city, "Boston"},
                                      {fld::state, "MA"},
                                      {fld::zip, "02134"},
                                      {fld::zip_ext, "6789"}});
  struct Case {
    const char* file;
    int across, width, height, lines_per_page;
    std::vector<std::string> label;  // trailing blanks cut
  };
  const std::vector<Case> cases = {
      {"PINFEED.FRM", 1, 34, 5, 0, {"Dr. John Q. Smith", "1 Main St", "Apt 4", "Boston, MA 02134-6789", ""}},
      {"LETTER30.FRM", 3, 27, 6, 60, {" Dr. John Q. Smith", " 1 Main St", " Apt 4", " Boston, MA 02134-6789", "", ""}},
      {"A4-14.FRM", 2, 39, 9, 63,
       {"", " Dr. John Q. Smith", " 1 Main St", " Apt 4", " Boston, MA 02134-6789", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    const std::string bytes = file_bytes(dir / c.file);
    FormSpec f;
    ASSERT_EQ(decode_form(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &f), FormRead::ok) << c.file;
    EXPECT_EQ(f.forms_across, c.across) << c.file;
    EXPECT_EQ(f.spaces_across, c.width) << c.file;
    EXPECT_EQ(f.lines_per_form, c.height) << c.file;
    EXPECT_EQ(f.lines_per_page, c.lines_per_page) << c.file;
    if (c.lines_per_page != 0) {
      EXPECT_EQ(c.lines_per_page % (f.lines_per_form + f.lines_between), 0) << c.file;
    }
    std::vector<char> block(static_cast<size_t>((f.lines_per_form + 1) * f.spaces_across), ' ');
    render_label(f, a, 1, block.data());
    std::vector<std::string> lines;
    for (int r = 0; r < f.lines_per_form; ++r) {
      std::string line(block.data() + r * f.spaces_across, static_cast<size_t>(f.spaces_across));
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.label) << c.file;
  }
}

}  // namespace
