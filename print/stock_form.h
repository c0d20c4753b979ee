// Forms made for a label stock of the catalogue, and the small file beside
// a form that says which stock it was made for.
//
// The form itself stays a DOS form byte for byte; the stock's geometry goes
// into NAME.STK next to NAME.FRM, text lines of key=value (lengths in
// points), so that the PDF output places the labels exactly even where the
// catalogue is not installed:
//   stock=Avery 5160
//   description=Address Labels
//   paper=US-Letter 612 792
//   shape=rectangle
//   label=189 72 4.5          width, height, corner radius
//   margin=4.5
//   grid=3 10 11.25 36 200.25 72   nx ny x0 y0 dx dy (one line per grid)
#pragma once

#include <string>

#include "print/form_file.h"
#include "print/label_stock.h"

// Characters and lines an inch of the text output the numbers are made for.
constexpr double k_points_per_column = 7.2;
constexpr double k_points_per_line = 12;

// Whether a form can be made for the stock; false with the message to show
// ("... labels are round", larger than the page, too many across, too large).
bool stock_fits_a_form(const LabelStock& stock, std::string* message);

// Fills form (name left alone) for the stock: description "Brand Part
// Description" cut to 40, the numbers from its geometry at 10 characters and
// 6 lines an inch, lock 0, and a new layout with the address lines of the
// bundled forms cut to the label. False with a message when the stock does not fit a form
// or memory runs out.
bool form_from_stock(const LabelStock& stock, FormSpec* form, std::string* message);

// The bundled forms' address lines (squeezed name, street lines that close
// up, city, state and zip with its extension), cut to W and H, into a
// layout of H x W that is already allocated and blank. first_column blank
// when the label is wide enough to spare it.
void fill_address_layout(FormSpec& form, bool first_column_blank);

// Without a screen (the command line's `qnb form --stock=PART DB NAME`): the
// form for the stock written as dos_form_path ("DIR\NAME.FRM"; its base
// name is the form's name) and its stock file beside it, each written whole.
// An existing form of that name is replaced. False with the message to give.
bool write_stock_form(const LabelStock& stock, const std::string& dos_form_path, std::string* message);

// The stock file's text, and reading it back. False for text that is not
// a whole stock file (a missing key, a bad number, a shape without grids).
std::string encode_stock_file(const LabelStock& stock);
bool decode_stock_file(const std::string& text, LabelStock* stock);

// "DIR/NAME.FRM" -> "DIR/NAME.STK".
std::string stock_file_path(const std::string& form_path);

// The stock of the form at form_path (a DOS path, or a host path with
// host_path: a bundled form). false when the form has no stock file;
// *damaged is set when it has one that cannot be read.
bool load_form_stock(const std::string& form_path, LabelStock* stock, bool* damaged, bool host_path = false);
// Writes the stock file beside form_path whole (a new file renamed over the
// old one); false when it cannot be written.
bool save_form_stock(const std::string& form_path, const LabelStock& stock);
// Removes the stock file beside form_path, if there is one.
void remove_form_stock(const std::string& form_path);
