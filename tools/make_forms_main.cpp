// Writes the bundled label forms into a directory: make_forms DIR.
// Each is for label stock sold today; docs/forms.md tells which.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "print/form_file.h"
#include "print/stock_form.h"

namespace {

struct Bundled {
  const char* name;
  const char* description;
  int across, between, width, lines_between, height, left_margin, lines_per_page, top_margin;
  std::vector<std::string> layout;
  LabelStock stock;  // the sheet the form is for; no brand for continuous stock
};

LabelStock sheet(const char* brand, const char* part, const char* description, const char* paper, double page_w,
                 double page_h, double w, double h, double corner, double margin, StockGrid grid) {
  LabelStock s;
  s.brand = brand;
  s.part = part;
  s.description = description;
  s.paper = paper;
  s.page_width = page_w;
  s.page_height = page_h;
  s.width = w;
  s.height = h;
  s.corner = corner;
  s.markup_margin = margin;
  s.grids = {grid};
  return s;
}

// Every line squeezes its fields ("@"); the street lines close up when
// blank; the zip code prints with its extension when it has one.
const std::vector<Bundled> k_forms = {
    {"PINFEED", "Pin-feed 1 across, 3 1/2 x 15/16 inch", 1, 0, 34, 1, 5, 1, 0, 0,
     {"@T F M. L", "@1", "@2", "@3", "@C, S ZZZZZZZZZ"},
     LabelStock{}},
    {"LETTER30", "Letter sheet, 30 labels 2 5/8 x 1 inch", 3, 0, 27, 0, 6, 2, 60, 0,
     {" @T F M. L", " @1", " @2", " @3", " @C, S ZZZZZZZZZ", ""},
     // The PDF output places them on the sheet exactly (points).
     sheet("Avery", "5160", "Address Labels", "US-Letter", 612, 792, 189, 72, 4.5, 4.5,
           {3, 10, 11.25, 36, 200.25, 72})},
    {"A4-14", "A4 sheet, 14 labels 99.1 x 38.1 mm", 2, 1, 39, 0, 9, 2, 63, 0,
     {"", " @T F M. L", " @1", " @2", " @3", " @C, S ZZZZZZZZZ", "", "", ""},
     sheet("Avery", "L7163", "Mailing labels", "A4", 595.2756, 841.8898, 280.9, 108, 5, 5, {2, 7, 9.5, 43, 292, 108})},
};

bool write_file(const std::string& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

bool write_form(const std::string& dir, const Bundled& b) {
  FormSpec f;
  clear_form(f);
  f.name = b.name;
  std::memcpy(f.description, b.description, std::strlen(b.description));
  const int values[8] = {b.across, b.between, b.width, b.lines_between, b.height, b.left_margin, b.lines_per_page,
                         b.top_margin};
  for (int i = 0; i < 8; ++i) write_size_number(f, i, values[i]);
  if (!allocate_layout(f)) return false;
  for (size_t r = 0; r < b.layout.size() && static_cast<int>(r) < f.lines_per_form; ++r)
    std::memcpy(f.layout.get() + r * static_cast<size_t>(f.spaces_across), b.layout[r].data(), b.layout[r].size());
  const std::string bytes = encode_form(f);
  const std::string path = dir + "/" + b.name + ".FRM";
  if (!write_file(path, bytes)) return false;
  return b.stock.brand.empty() || write_file(dir + "/" + b.name + ".STK", encode_stock_file(b.stock));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_forms DIRECTORY\n", stderr);
    return 2;
  }
  for (const Bundled& b : k_forms) {
    if (!write_form(argv[1], b)) {
      std::fprintf(stderr, "make_forms: cannot write %s/%s.FRM\n", argv[1], b.name);
      return 1;
    }
  }
  return 0;
}
