// The label-stock catalogue: the geometry of the label sheets and rolls
// people buy, read at run time from the XML files that the glabels-data
// package installs (one file per brand family, paper sizes in
// paper-sizes.xml). Lengths are kept in points (1/72 inch).
//
// Used by the Form Manager's "from label stock", by the PDF output, and by
// the command line:
//   qnb stock WORDS          -> search_label_stock(label_catalogue(), WORDS)
//   qnb form --stock=PART    -> lookup_label_stock(...), then write_stock_form()
//                               (print/stock_form.h)
//   qnb print --device=pdf   -> load_form_for_pdf(), print_labels_to_pdf_file()
//                               (print/pdf_job.h)
#pragma once

#include <string>
#include <vector>

enum class StockShape { rectangle, round, ellipse, cd };

// One grid of labels on the sheet: nx across, ny down, the first label's
// top left corner at (x0, y0) and the pitch dx, dy.
struct StockGrid {
  int nx = 0, ny = 0;
  double x0 = 0, y0 = 0, dx = 0, dy = 0;
};

struct LabelStock {
  std::string brand;        // "Avery"
  std::string part;         // "5160"
  std::string description;  // "Address Labels"
  std::string paper;        // "US-Letter", "A4", or "Other" with its own size
  double page_width = 0, page_height = 0;
  StockShape shape = StockShape::rectangle;
  double width = 0, height = 0;  // a round or CD label: its diameter both ways
  double corner = 0;             // corner radius of a rectangle
  double markup_margin = 0;      // the printable inset inside each label
  std::vector<StockGrid> grids;  // most sheets have one
  std::string equiv;             // the part whose geometry this one shares (resolved on reading)

  // "Avery 5160"
  std::string name() const { return brand + " " + part; }
  int labels_per_page() const;
};

struct StockCatalogue {
  std::vector<LabelStock> products;  // in the order of the files, then of the file
  // One line per file that could not be read or that holds damage (the rest
  // of that file is skipped; what came before the damage is kept).
  std::vector<std::string> problems;
  bool found = false;  // the directory held a paper-sizes file and at least one template file
};

// Where the catalogue lives: QNB_LABEL_CATALOGUE when set (tests), else
// glabels-data's installed directory.
std::string label_catalogue_dir();

// Reads every "*-templates.xml" of dir with its paper-sizes.xml.
StockCatalogue read_stock_catalogue(const std::string& dir);

// A paper size id and its width and height in points.
struct PaperSize {
  std::string id;
  double width = 0, height = 0;
};
// Parsers over one file's text, for tests and the reader above. On damage
// they keep what was read before it and set *why.
std::vector<PaperSize> parse_paper_sizes(const std::string& text, std::string* why);
std::vector<LabelStock> parse_stock_templates(const std::string& text, const std::vector<PaperSize>& papers,
                                              std::string* why);
// Gives every "equiv" product the geometry of the part it names (same
// brand); a product whose part is not found is dropped.
void resolve_equivalents(std::vector<LabelStock>& products);

// A length as the catalogue writes it ("2.625in", "99.1mm", "1.5cm",
// "12pt", or a bare number in points) in points; false when it is not one.
bool parse_stock_length(const std::string& text, double* points);

// The catalogue of label_catalogue_dir(), read on first use and kept for the
// run; reset_label_catalogue() forgets it.
const StockCatalogue& label_catalogue();
void reset_label_catalogue();

// Products matching every word of words (case ignored) in their brand, part
// or description; those whose part (or brand and part) equals the words come
// first. At most limit results.
std::vector<const LabelStock*> search_label_stock(const StockCatalogue& catalogue, const std::string& words,
                                                  size_t limit = 500);

// The one product a name names: "Avery 5160" (brand and part) or a part alone
// ("5160", "L7163") when only one brand has it. Otherwise nullptr, and
// *matches holds the candidates (several brands with that part, or the
// search results when nothing is named exactly).
const LabelStock* lookup_label_stock(const StockCatalogue& catalogue, const std::string& name,
                                     std::vector<const LabelStock*>* matches);
