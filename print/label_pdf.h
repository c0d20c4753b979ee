// Labels drawn into a PDF at a label stock's exact geometry, with cairo and
// DejaVu Sans Mono (found through fontconfig). Each label's lines (the
// rendered block of a form: lines_per_form lines of spaces_across code page
// 437 characters) are set inside the label's rectangle less its markup
// margin, in the largest font size at which the form's width and lines fit
// there; the text is Unicode, so a PDF reader finds "José Müller".
//
// A form made without a stock is laid out on the character grid of the text
// output instead: 10 characters and 6 lines an inch from the page's top left
// corner, the form's left and top margins, labels across and rows down as
// the printer would get them, on US Letter.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "print/form_file.h"
#include "print/label_stock.h"

// Where the labels of one page lie, in points from the top left corner.
struct PdfLabelBox {
  double x = 0, y = 0, width = 0, height = 0;
};

struct PdfPageLayout {
  double page_width = 0, page_height = 0;
  std::vector<PdfLabelBox> labels;  // in printing order: across, then down
  double inset = 0;                 // the markup margin, kept blank
  bool on_grid = false;             // characters at 7.2 x 12 points, not fitted
};

// The layout for a stock; false with a message for stock that cannot take
// address lines (round, larger than its page).
bool pdf_layout_for_stock(const LabelStock& stock, PdfPageLayout* layout, std::string* message);
// The character-grid layout of a form without a stock.
PdfPageLayout pdf_layout_for_form(const FormSpec& form);

// Receives the PDF's bytes in order, gathered into pieces of about 64 KB
// (the last when the PDF is finished); false stops the PDF.
using PdfSink = bool (*)(void* context, const unsigned char* bytes, size_t count);

struct LabelPdfState;

class LabelPdf {
 public:
  LabelPdf();
  ~LabelPdf();
  LabelPdf(const LabelPdf&) = delete;
  LabelPdf& operator=(const LabelPdf&) = delete;

  // Starts a PDF of labels of the form's size (W x H characters) on the
  // layout. False with a message when the font is missing or the form's lines
  // cannot fit the labels at a readable size: no PDF is begun.
  bool begin(const FormSpec& form, const PdfPageLayout& layout, PdfSink sink, void* context, std::string* message);
  // The next label position gets this block (H lines of W characters); a
  // page is finished when its labels are used. False once output has failed.
  bool add_label(const char* block);
  // Leaves a position empty (a label that was used up before).
  bool skip_label();
  // Finishes the last page and the file. False when any output failed.
  bool finish(std::string* message);

  // The font size chosen and the labels placed so far, for tests.
  double font_size() const;
  long labels_added() const;

 private:
  std::unique_ptr<LabelPdfState> state_;
};

// The smallest font size the labels are printed in; a form whose lines fit
// only smaller is refused ("The form's lines do not fit its label stock").
constexpr double k_min_pdf_font_size = 4.0;
