// The picture of a label sheet in docs/printing.md, in two steps that
// tools/make-label-picture runs around pdftoppm:
//   label_sheet pdf "Avery 5160" OUT.pdf      a sheet of sample addresses,
//                                            drawn as the PDF output does
//   label_sheet outline "Avery 5160" PAGE.png OUT.png
//                                            the rendered page with every
//                                            label's outline (solid) and its
//                                            markup margin (dashed) over it
// The stock comes from the installed catalogue.
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/address_fields.h"
#include "print/label_pdf.h"
#include "print/label_render.h"
#include "print/label_stock.h"
#include "print/stock_form.h"

namespace {

bool file_sink(void* context, const unsigned char* bytes, size_t count) {
  return std::fwrite(bytes, 1, count, static_cast<std::FILE*>(context)) == count;
}

AddressForm sample(int n) {
  static const char* const first[] = {"Jos\x82", "Ann", "Fran\x87oise", "Bj\x94rn", "Mar\xA1" "a", "Li"};
  static const char* const last[] = {"M\x81ller", "Lee", "Garc\xA1" "a", "Str\x94m", "Okonkwo", "Nakamura"};
  static const char* const street[] = {"Hauptstra\xE1" "e 12", "1400 Elm Street", "7 rue de la Paix",
                                       "Storgatan 3", "22 Harbour Road", "3-1 Kanda"};
  static const char* const city[] = {"Troy", "Portland", "Boston", "Madison", "Austin", "Salem"};
  AddressForm a = blank_form();
  const auto put = [&](int field, const std::string& text) {
    const AddressField& f = k_address_field[field];
    std::memcpy(&a[static_cast<size_t>(f.offset)], text.data(), std::min(text.size(), static_cast<size_t>(f.width)));
  };
  put(2, first[n % 6]);
  put(4, last[(n / 6 + n) % 6]);
  put(5, street[(n + 2) % 6]);
  if (n % 4 == 1) put(6, "Suite " + std::to_string(100 + n));
  put(8, city[(n + 3) % 6]);
  put(9, "NY");
  put(10, std::to_string(10001 + 37 * n));
  if (n % 3 == 0) put(11, "4321");
  return a;
}

const LabelStock* find_stock(const StockCatalogue& catalogue, const char* name) {
  std::vector<const LabelStock*> matches;
  const LabelStock* s = lookup_label_stock(catalogue, name, &matches);
  if (!s) std::fprintf(stderr, "label_sheet: no single label stock %s in %s\n", name, label_catalogue_dir().c_str());
  return s;
}

int make_pdf(const LabelStock& stock, const char* out_path) {
  FormSpec form;
  std::string message;
  PdfPageLayout layout;
  if (!form_from_stock(stock, &form, &message) || !pdf_layout_for_stock(stock, &layout, &message)) {
    std::fprintf(stderr, "label_sheet: %s\n", message.c_str());
    return 1;
  }
  std::FILE* out = std::fopen(out_path, "wb");
  if (!out) {
    std::fprintf(stderr, "label_sheet: cannot write %s\n", out_path);
    return 1;
  }
  LabelPdf pdf;
  bool ok = pdf.begin(form, layout, file_sink, out, &message);
  std::vector<char> block(static_cast<size_t>((form.lines_per_form + 1) * form.spaces_across));
  for (size_t n = 0; ok && n < layout.labels.size(); ++n) {
    std::fill(block.begin(), block.end(), ' ');
    render_label(form, sample(static_cast<int>(n)), static_cast<uint16_t>(n + 1), block.data());
    ok = pdf.add_label(block.data());
  }
  ok = pdf.finish(&message) && ok;
  ok = std::fclose(out) == 0 && ok;
  if (!ok) std::fprintf(stderr, "label_sheet: %s\n", message.c_str());
  return ok ? 0 : 1;
}

int draw_outlines(const LabelStock& stock, const char* in_png, const char* out_png) {
  PdfPageLayout layout;
  std::string message;
  if (!pdf_layout_for_stock(stock, &layout, &message)) {
    std::fprintf(stderr, "label_sheet: %s\n", message.c_str());
    return 1;
  }
  cairo_surface_t* page = cairo_image_surface_create_from_png(in_png);
  if (cairo_surface_status(page) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "label_sheet: cannot read %s\n", in_png);
    cairo_surface_destroy(page);
    return 1;
  }
  cairo_t* cr = cairo_create(page);
  const double scale = cairo_image_surface_get_width(page) / layout.page_width;
  cairo_scale(cr, scale, scale);
  cairo_set_line_width(cr, 0.75);
  for (const PdfLabelBox& b : layout.labels) {
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.9);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_rectangle(cr, b.x, b.y, b.width, b.height);
    cairo_stroke(cr);
    const double dash[] = {2, 2};
    cairo_set_source_rgb(cr, 0.9, 0.2, 0.2);
    cairo_set_dash(cr, dash, 2, 0);
    cairo_rectangle(cr, b.x + layout.inset, b.y + layout.inset, b.width - 2 * layout.inset,
                    b.height - 2 * layout.inset);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(page, out_png) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(page);
  if (!ok) std::fprintf(stderr, "label_sheet: cannot write %s\n", out_png);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool pdf = argc == 4 && std::strcmp(argv[1], "pdf") == 0;
  const bool outline = argc == 5 && std::strcmp(argv[1], "outline") == 0;
  if (!pdf && !outline) {
    std::fputs("usage: label_sheet pdf STOCK OUT.pdf | label_sheet outline STOCK PAGE.png OUT.png\n", stderr);
    return 2;
  }
  const StockCatalogue catalogue = read_stock_catalogue(label_catalogue_dir());
  const LabelStock* stock = find_stock(catalogue, argv[2]);
  if (!stock) return 1;
  return pdf ? make_pdf(*stock, argv[3]) : draw_outlines(*stock, argv[3], argv[4]);
}
