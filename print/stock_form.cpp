#include "print/stock_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos_file.h"
#include "platform/regular_file.h"
#include "platform/replace_file.h"

namespace {

// A published geometry is given to a few hundredths of a millimetre.
constexpr double k_tolerance = 0.5;  // points

int clamp(long v, int lo, int hi) { return static_cast<int>(std::min<long>(std::max<long>(v, lo), hi)); }

// Whole columns or lines inside a length, with a little slack for lengths
// given in millimetres (2.625in is 26.25 columns, 25.4mm 6.000001 lines).
long whole(double points, double per) { return static_cast<long>(std::floor(points / per + 1e-6)); }
long nearest(double points, double per) { return std::lround(points / per); }

std::string number_text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

bool read_numbers(const std::string& text, double* out, int count) {
  const char* s = text.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    out[i] = std::strtod(s, &end);
    if (end == s || !std::isfinite(out[i])) return false;
    s = end;
  }
  while (*s == ' ') ++s;
  return *s == 0;
}

}  // namespace

bool stock_fits_a_form(const LabelStock& stock, std::string* message) {
  if (stock.shape != StockShape::rectangle) {
    *message = "The labels of " + stock.name() + " are not rectangular";
    return false;
  }
  if (stock.grids.size() != 1) {
    *message = "The labels of " + stock.name() + " are not in one grid";
    return false;
  }
  const StockGrid& g = stock.grids[0];
  const double right = g.x0 + (g.nx - 1) * g.dx + stock.width;
  const double bottom = g.y0 + (g.ny - 1) * g.dy + stock.height;
  if (g.x0 < -k_tolerance || g.y0 < -k_tolerance || right > stock.page_width + k_tolerance ||
      bottom > stock.page_height + k_tolerance) {
    *message = "The labels of " + stock.name() + " are larger than its page";
    return false;
  }
  if (g.nx > 9) {
    *message = stock.name() + " has more than 9 labels across";
    return false;
  }
  if (whole(stock.width, k_points_per_column) < 1 || whole(stock.height, k_points_per_line) < 1) {
    *message = "The labels of " + stock.name() + " are too small for a line of text";
    return false;
  }
  if (2 * stock.markup_margin >= std::min(stock.width, stock.height)) {
    *message = "The labels of " + stock.name() + " have no room inside their margin";
    return false;
  }
  return true;
}

void fill_address_layout(FormSpec& form, bool first_column_blank) {
  static const char* const name_line = "@T F M. L";
  static const char* const city_line = "@C, S ZZZZZZZZZ";
  // Which lines a short label keeps: the name, the first street line and
  // the city line matter most.
  std::vector<std::string> lines;
  const int h = form.lines_per_form;
  if (h >= 5) lines = {name_line, "@1", "@2", "@3", city_line};
  else if (h == 4) lines = {name_line, "@1", "@2", city_line};
  else if (h == 3) lines = {name_line, "@1", city_line};
  else if (h == 2) lines = {name_line, city_line};
  else lines = {name_line};
  const size_t w = static_cast<size_t>(form.spaces_across);
  const size_t lead = first_column_blank ? 1 : 0;
  for (size_t r = 0; r < lines.size(); ++r) {
    const std::string& text = lines[r];
    const size_t n = std::min(text.size(), w - lead);
    std::memcpy(form.layout.get() + r * w + lead, text.data(), n);
  }
}

bool form_from_stock(const LabelStock& stock, FormSpec* form, std::string* message) {
  if (!stock_fits_a_form(stock, message)) return false;
  const StockGrid& g = stock.grids[0];
  const std::string name = form->name;
  clear_form(*form);
  form->name = name;
  std::string description = stock.name();
  if (!stock.description.empty()) description += " " + stock.description;
  // The description is code page 437 text; the catalogue's is UTF-8, of
  // which only plain ASCII is taken.
  size_t d = 0;
  for (char c : description) {
    if (d >= static_cast<size_t>(k_description_width)) break;
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127) form->description[d++] = c;
  }
  const int width = clamp(whole(stock.width, k_points_per_column), 1, 78);
  const int height = clamp(whole(stock.height, k_points_per_line), 1, 99);
  const int between = g.nx > 1 ? clamp(nearest(g.dx, k_points_per_column) - width, 0, 9) : 0;
  const int lines_between = g.ny > 1 ? clamp(nearest(g.dy, k_points_per_line) - height, 0, 99) : 0;
  const int left = clamp(nearest(g.x0, k_points_per_column), 0, 99);
  const int top = clamp(nearest(g.y0, k_points_per_line), 0, 99);
  const int per_page = clamp(top + static_cast<long>(g.ny) * (height + lines_between), 0, 99);
  const int values[8] = {g.nx, between, width, lines_between, height, left, per_page, top};
  for (int i = 0; i < 8; ++i) write_size_number(*form, i, values[i]);
  form->lock = 0;
  if (form_row_buffer_size(*form) > k_max_row_buffer) {
    *message = "Form is too large";
    return false;
  }
  if (!allocate_layout(*form)) {
    *message = "Out of memory";
    return false;
  }
  // A label with room for it keeps its first column blank, as the bundled
  // sheets do: text right at a label's edge is where a printer drifts off it.
  fill_address_layout(*form, width > 20);
  return true;
}

std::string encode_stock_file(const LabelStock& s) {
  static const char* const shapes[] = {"rectangle", "round", "ellipse", "cd"};
  std::string out;
  out += "stock=" + s.name() + "\n";
  out += "brand=" + s.brand + "\n";
  out += "part=" + s.part + "\n";
  out += "description=" + s.description + "\n";
  out += "paper=" + s.paper + " " + number_text(s.page_width) + " " + number_text(s.page_height) + "\n";
  out += std::string("shape=") + shapes[static_cast<int>(s.shape)] + "\n";
  out += "label=" + number_text(s.width) + " " + number_text(s.height) + " " + number_text(s.corner) + "\n";
  out += "margin=" + number_text(s.markup_margin) + "\n";
  for (const StockGrid& g : s.grids)
    out += "grid=" + std::to_string(g.nx) + " " + std::to_string(g.ny) + " " + number_text(g.x0) + " " +
           number_text(g.y0) + " " + number_text(g.dx) + " " + number_text(g.dy) + "\n";
  return out;
}

bool decode_stock_file(const std::string& text, LabelStock* stock) {
  LabelStock s;
  bool have_paper = false, have_label = false, have_shape = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '#') continue;
    if (eq == std::string::npos) return false;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    double n[6];
    if (key == "brand") {
      s.brand = value;
    } else if (key == "part") {
      s.part = value;
    } else if (key == "description") {
      s.description = value;
    } else if (key == "paper") {
      const size_t sp = value.find(' ');
      if (sp == std::string::npos || !read_numbers(value.substr(sp), n, 2)) return false;
      s.paper = value.substr(0, sp);
      s.page_width = n[0];
      s.page_height = n[1];
      have_paper = true;
    } else if (key == "shape") {
      static const char* const shapes[] = {"rectangle", "round", "ellipse", "cd"};
      have_shape = false;
      for (int i = 0; i < 4; ++i)
        if (value == shapes[i]) {
          s.shape = static_cast<StockShape>(i);
          have_shape = true;
        }
      if (!have_shape) return false;
    } else if (key == "label") {
      if (!read_numbers(value, n, 3)) return false;
      s.width = n[0];
      s.height = n[1];
      s.corner = n[2];
      have_label = true;
    } else if (key == "margin") {
      if (!read_numbers(value, n, 1)) return false;
      s.markup_margin = n[0];
    } else if (key == "grid") {
      if (!read_numbers(value, n, 6) || n[0] < 1 || n[1] < 1 || n[0] > 1000 || n[1] > 1000 ||
          n[0] != std::floor(n[0]) || n[1] != std::floor(n[1]))
        return false;
      s.grids.push_back({static_cast<int>(n[0]), static_cast<int>(n[1]), n[2], n[3], n[4], n[5]});
    }
    // Other keys (the "stock" line) are for people reading the file.
  }
  const bool sane = s.page_width > 0 && s.page_height > 0 && s.width > 0 && s.height > 0 && s.markup_margin >= 0 &&
                    s.page_width < 100000 && s.page_height < 100000;
  if (!have_paper || !have_label || !have_shape || s.grids.empty() || s.brand.empty() || s.part.empty() || !sane)
    return false;
  *stock = s;
  return true;
}

std::string stock_file_path(const std::string& form_path) {
  const size_t slash = form_path.find_last_of("/\\:");
  const size_t dot = form_path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return form_path.substr(0, dot) + ".STK";
  return form_path + ".STK";
}

bool load_form_stock(const std::string& form_path, LabelStock* stock, bool* damaged, bool host_path) {
  *damaged = false;
  const std::string path = stock_file_path(form_path);
  // A stock file is a few hundred bytes; one far larger is not one.
  std::string text(16384, '\0');
  long got = -1;
  if (host_path) {
    std::FILE* f = open_regular_file(path.c_str());
    if (!f) return false;
    got = static_cast<long>(std::fread(text.data(), 1, text.size(), f));
    if (std::ferror(f)) got = -1;
    std::fclose(f);
  } else {
    const DosHandle h = dos_open(path, DosMode::read);
    if (h == k_no_handle) return false;
    got = dos_read(h, text.data(), text.size());
    dos_close(h);
  }
  if (got < 0 || static_cast<size_t>(got) >= text.size()) {
    *damaged = true;
    return false;
  }
  text.resize(static_cast<size_t>(got));
  if (!decode_stock_file(text, stock)) {
    *damaged = true;
    return false;
  }
  return true;
}

void remove_form_stock(const std::string& form_path) {
  const std::string path = stock_file_path(form_path);
  if (dos_file_exists(path)) dos_delete(path);
}

bool save_form_stock(const std::string& form_path, const LabelStock& stock) {
  const std::string text = encode_stock_file(stock);
  ReplaceFile file;
  return file.begin(stock_file_path(form_path)) && file.write(text.data(), text.size()) && file.commit();
}

bool write_stock_form(const LabelStock& stock, const std::string& dos_form_path, std::string* message) {
  FormSpec form;
  const size_t slash = dos_form_path.find_last_of("\\/:");
  form.name = dos_form_path.substr(slash == std::string::npos ? 0 : slash + 1);
  form.name = form.name.substr(0, form.name.find('.'));
  if (!form_from_stock(stock, &form, message)) return false;
  const std::string bytes = encode_form(form);
  ReplaceFile file;
  if (!file.begin(dos_form_path)) {
    *message = "Invalid form name";
    return false;
  }
  if (!file.write(bytes.data(), bytes.size()) || !file.commit() || !save_form_stock(dos_form_path, stock)) {
    *message = "Disk is full";
    return false;
  }
  return true;
}
