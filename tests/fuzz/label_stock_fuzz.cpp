// libFuzzer target: fuzzed text read as a label-stock templates file (with
// the two usual paper sizes), as a paper-sizes file and as a stock file
// beside a form; each product read is made into a form and a PDF page
// layout, as the Form Manager and the PDF output would.
// Built and run by tools/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "print/label_pdf.h"
#include "print/label_stock.h"
#include "print/stock_form.h"

namespace {

void use(const LabelStock& stock) {
  std::string message;
  FormSpec form;
  form_from_stock(stock, &form, &message);
  PdfPageLayout layout;
  // A sheet of millions of labels is not made into boxes here.
  if (stock.labels_per_page() <= 100000) pdf_layout_for_stock(stock, &layout, &message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<PaperSize> papers = {{"US-Letter", 612, 792}, {"A4", 595.2756, 841.8898}};
  std::string why;
  std::vector<LabelStock> products = parse_stock_templates(text, papers, &why);
  resolve_equivalents(products);
  for (const LabelStock& p : products) use(p);
  parse_paper_sizes(text, &why);
  LabelStock stock;
  if (decode_stock_file(text, &stock)) use(stock);
  return 0;
}
