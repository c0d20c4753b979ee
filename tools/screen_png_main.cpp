// Draws a terminal screen captured as text with its colours (tmux
// capture-pane -p -e) into a PNG picture, one monospaced cell a character,
// for the pictures of the documents.
//
//   screen_png CAPTURE.txt PICTURE.png [COLUMNS ROWS]
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
  double r, g, b;
};

// The 16 colours as a VGA text screen shows them.
constexpr uint32_t k_palette[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
                                    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

Rgb rgb(uint32_t v) { return {(v >> 16 & 0xFF) / 255.0, (v >> 8 & 0xFF) / 255.0, (v & 0xFF) / 255.0}; }

// An xterm colour number: the 16, the 6 x 6 x 6 cube, the grey ramp.
Rgb indexed(int n) {
  if (n < 16) return rgb(k_palette[n < 0 ? 0 : n]);
  if (n < 232) {
    const int c = n - 16;
    const auto level = [](int x) { return x == 0 ? 0.0 : (55 + 40 * x) / 255.0; };
    return {level(c / 36), level(c / 6 % 6), level(c % 6)};
  }
  const double g = (8 + 10 * (n - 232)) / 255.0;
  return {g, g, g};
}

struct Pen {
  Rgb fg = indexed(7);
  Rgb bg = indexed(0);
  bool bold = false;
  bool reverse = false;
};

struct Cell {
  std::string text = " ";
  Pen pen;
};

// The program takes the terminal's default colours for black on black.
void apply_sgr(const std::vector<int>& p, Pen& pen) {
  if (p.empty()) {
    pen = Pen{};
    return;
  }
  for (size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0) {
      pen = Pen{};
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 22) {
      pen.bold = false;
    } else if (v == 7) {
      pen.reverse = true;
    } else if (v == 27) {
      pen.reverse = false;
    } else if (v >= 30 && v <= 37) {
      pen.fg = indexed(v - 30);
    } else if (v >= 90 && v <= 97) {
      pen.fg = indexed(v - 90 + 8);
    } else if (v == 39) {
      pen.fg = indexed(0);
    } else if (v >= 40 && v <= 47) {
      pen.bg = indexed(v - 40);
    } else if (v >= 100 && v <= 107) {
      pen.bg = indexed(v - 100 + 8);
    } else if (v == 49) {
      pen.bg = indexed(0);
    } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = indexed(p[i + 2]);
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      (v == 38 ? pen.fg : pen.bg) = Rgb{p[i + 2] / 255.0, p[i + 3] / 255.0, p[i + 4] / 255.0};
      i += 4;
    }
  }
}

// The capture as rows of cells; colours carry on from line to line, as
// tmux writes them only where they change.
std::vector<std::vector<Cell>> parse_capture(const std::string& text, int cols, int rows) {
  std::vector<std::vector<Cell>> screen(static_cast<size_t>(rows), std::vector<Cell>(static_cast<size_t>(cols)));
  Pen pen;
  int row = 0;
  int col = 0;
  for (size_t i = 0; i < text.size() && row < rows;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      // The rest of the row keeps the colour the line ended in.
      for (int k = col; k < cols; ++k) screen[row][k].pen = pen;
      ++row;
      col = 0;
      ++i;
      continue;
    }
    if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') {
        std::vector<int> params;
        std::stringstream list(text.substr(i + 2, end - i - 2));
        std::string part;
        while (std::getline(list, part, ';')) params.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
        apply_sgr(params, pen);
      }
      i = end + 1;
      continue;
    }
    size_t length = 1;
    if (c >= 0xF0) {
      length = 4;
    } else if (c >= 0xE0) {
      length = 3;
    } else if (c >= 0xC0) {
      length = 2;
    }
    if (col < cols) screen[row][col] = Cell{text.substr(i, length), pen};
    ++col;
    i += length;
  }
  return screen;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: screen_png CAPTURE.txt PICTURE.png [COLUMNS ROWS]\n");
    return 2;
  }
  const int cols = argc == 5 ? std::atoi(argv[3]) : 80;
  const int rows = argc == 5 ? std::atoi(argv[4]) : 25;
  if (cols < 1 || rows < 1 || cols > 400 || rows > 200) {
    std::fprintf(stderr, "screen_png: a screen of 1-400 columns and 1-200 rows\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "screen_png: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<std::vector<Cell>> screen = parse_capture(text.str(), cols, rows);

  constexpr double k_font_size = 16;
  constexpr int k_cell_width = 10;
  constexpr int k_cell_height = 20;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cols * k_cell_width, rows * k_cell_height);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, k_font_size);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  // Line and block characters are drawn a little larger than a letter, so
  // that they meet their neighbours' across the cell's edge.
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = screen[r][c];
      Rgb fg = cell.pen.fg;
      Rgb bg = cell.pen.bg;
      if (cell.pen.reverse) std::swap(fg, bg);
      const double x = c * k_cell_width;
      const double y = r * k_cell_height;
      cairo_set_source_rgb(cr, bg.r, bg.g, bg.b);
      cairo_rectangle(cr, x, y, k_cell_width, k_cell_height);
      cairo_fill(cr);
      if (cell.text == " ") continue;
      const bool drawing = static_cast<unsigned char>(cell.text[0]) == 0xE2 && cell.text.size() == 3 &&
                           (static_cast<unsigned char>(cell.text[1]) == 0x94 ||
                            static_cast<unsigned char>(cell.text[1]) == 0x95 ||
                            static_cast<unsigned char>(cell.text[1]) == 0x96);
      cairo_save(cr);
      cairo_rectangle(cr, x, y, k_cell_width, k_cell_height);
      cairo_clip(cr);
      cairo_set_source_rgb(cr, fg.r, fg.g, fg.b);
      if (drawing) {
        cairo_text_extents_t ext;
        cairo_text_extents(cr, cell.text.c_str(), &ext);
        cairo_translate(cr, x, y);
        cairo_scale(cr, k_cell_width / ext.x_advance, k_cell_height / (font.ascent + font.descent));
        cairo_move_to(cr, 0, font.ascent);
      } else {
        cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                               cell.pen.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_move_to(cr, x, y + (k_cell_height - (font.ascent + font.descent)) / 2 + font.ascent);
      }
      cairo_show_text(cr, cell.text.c_str());
      cairo_restore(cr);
    }
  }
  cairo_destroy(cr);
  const cairo_status_t written = cairo_surface_write_to_png(surface, argv[2]);
  cairo_surface_destroy(surface);
  // The font caches go too, so that the leak checker of the sanitizer build
  // sees a program that gives back what it took.
  cairo_debug_reset_static_data();
  FcFini();
  if (written != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "screen_png: cannot write %s: %s\n", argv[2], cairo_status_to_string(written));
    return 1;
  }
  return 0;
}
