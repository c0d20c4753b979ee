#include "print/label_pdf.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "print/stock_form.h"

namespace {

constexpr const char* k_font_family = "DejaVu Sans Mono";
constexpr double k_letter_width = 612, k_letter_height = 792;
// The text of a continuous form's page, when it has no page length: the
// eleven inches of fan-fold paper.
constexpr int k_continuous_lines = 66;
// Rounding in the PDF's numbers must not push a glyph over the margin.
constexpr double k_fit_slack = 0.998;
// cairo hands its output over a few bytes at a time (about 26 on average for
// labels); the sink gets it in pieces of this size instead.
constexpr size_t k_sink_buffer = 64 * 1024;

}  // namespace

struct LabelPdfState {
  PdfSink sink = nullptr;
  void* context = nullptr;
  bool sink_failed = false;
  std::vector<unsigned char> pending;  // output not yet given to the sink
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  cairo_font_face_t* face = nullptr;
  FcPattern* pattern = nullptr;
  PdfPageLayout layout;
  int width = 0, height = 0;  // W characters, H lines
  double size = 0, advance = 0, ascent = 0, line_pitch = 0;
  unsigned long glyph[256] = {};
  bool has_glyph[256] = {};
  size_t position = 0;  // the next label on the page
  long pending_skips = 0;  // positions left empty, used when a label follows
  long added = 0;
  std::vector<cairo_glyph_t> glyphs;

  ~LabelPdfState() {
    if (cr) cairo_destroy(cr);
    if (surface) {
      // An unfinished PDF goes nowhere: the sink is cut off first.
      sink = nullptr;
      cairo_surface_finish(surface);
      cairo_surface_destroy(surface);
    }
    if (face) cairo_font_face_destroy(face);
    if (pattern) FcPatternDestroy(pattern);
  }
};

namespace {

bool flush_pending(LabelPdfState* s) {
  if (!s->sink || s->sink_failed) return false;
  if (!s->pending.empty() && !s->sink(s->context, s->pending.data(), s->pending.size())) s->sink_failed = true;
  s->pending.clear();
  return !s->sink_failed;
}

cairo_status_t write_to_sink(void* closure, const unsigned char* data, unsigned int length) {
  auto* s = static_cast<LabelPdfState*>(closure);
  if (!s->sink || s->sink_failed) return CAIRO_STATUS_WRITE_ERROR;
  if (s->pending.size() + length > k_sink_buffer) {
    if (!flush_pending(s)) return CAIRO_STATUS_WRITE_ERROR;
    if (length >= k_sink_buffer) {
      if (!s->sink(s->context, data, length)) s->sink_failed = true;
      return s->sink_failed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
    }
  }
  s->pending.insert(s->pending.end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// fontconfig keeps objects that only FcFini frees; without it every run
// would end with memory that nothing points to (and the leak checker says so).
void release_font_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

// The font's pattern when fontconfig has the family itself, not a stand-in.
FcPattern* find_font() {
  static bool release_registered = false;
  if (!release_registered) {
    std::atexit(release_font_caches);
    release_registered = true;
  }
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(k_font_family));
  if (!want) return nullptr;
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, want, &result);
  FcPatternDestroy(want);
  if (!match) return nullptr;
  FcChar8* family = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch ||
      std::strcmp(reinterpret_cast<const char*>(family), k_font_family) != 0) {
    FcPatternDestroy(match);
    return nullptr;
  }
  return match;
}

// A page's glyphs go to cairo in one call: every call is recorded, measured
// and played back on its own, a sixth of the time of a run with a call for
// each label.
void draw_page_glyphs(LabelPdfState* s) {
  if (!s->glyphs.empty()) cairo_show_glyphs(s->cr, s->glyphs.data(), static_cast<int>(s->glyphs.size()));
  s->glyphs.clear();
}

}  // namespace

bool pdf_layout_for_stock(const LabelStock& stock, PdfPageLayout* layout, std::string* message) {
  if (stock.shape != StockShape::rectangle) {
    *message = "The labels of " + stock.name() + " are not rectangular";
    return false;
  }
  PdfPageLayout l;
  l.page_width = stock.page_width;
  l.page_height = stock.page_height;
  l.inset = stock.markup_margin;
  for (const StockGrid& g : stock.grids)
    for (int y = 0; y < g.ny; ++y)
      for (int x = 0; x < g.nx; ++x) {
        const PdfLabelBox b{g.x0 + x * g.dx, g.y0 + y * g.dy, stock.width, stock.height};
        if (b.x < -0.5 || b.y < -0.5 || b.x + b.width > l.page_width + 0.5 || b.y + b.height > l.page_height + 0.5) {
          *message = "The labels of " + stock.name() + " are larger than its page";
          return false;
        }
        l.labels.push_back(b);
      }
  if (l.labels.empty() || 2 * l.inset >= std::min(stock.width, stock.height)) {
    *message = "The labels of " + stock.name() + " have no room inside their margin";
    return false;
  }
  *layout = l;
  return true;
}

PdfPageLayout pdf_layout_for_form(const FormSpec& form) {
  PdfPageLayout l;
  l.on_grid = true;
  l.page_width = k_letter_width;
  l.page_height = k_letter_height;
  const int w = form.spaces_across, h = form.lines_per_form;
  const int between = std::max(form.spaces_between, 0), lines_between = std::max(form.lines_between, 0);
  const int left = std::max(form.left_margin, 0), top = std::max(form.top_margin, 0);
  const int across = std::max(form.forms_across, 1);
  const int page_lines = form.lines_per_page > 0 ? form.lines_per_page : k_continuous_lines;
  // Rows as the text output pages them: a row is never moved to the next
  // page, and the page ends once the count reaches its length.
  int line = top;
  do {
    for (int c = 0; c < across; ++c)
      l.labels.push_back({(left + c * (w + between)) * k_points_per_column, line * k_points_per_line,
                          w * k_points_per_column, h * k_points_per_line});
    line += h + lines_between;
  } while (line < page_lines);
  // A form longer or wider than Letter gets a page that holds it.
  for (const PdfLabelBox& b : l.labels) {
    l.page_width = std::max(l.page_width, b.x + b.width);
    l.page_height = std::max(l.page_height, b.y + b.height);
  }
  return l;
}

LabelPdf::LabelPdf() = default;
LabelPdf::~LabelPdf() = default;

bool LabelPdf::begin(const FormSpec& form, const PdfPageLayout& layout, PdfSink sink, void* context,
                     std::string* message) {
  state_.reset();
  if (layout.labels.empty() || form.spaces_across < 1 || form.lines_per_form < 1) {
    *message = "The form has no labels to print";
    return false;
  }
  auto s = std::make_unique<LabelPdfState>();
  s->layout = layout;
  s->width = form.spaces_across;
  s->height = form.lines_per_form;
  s->pattern = find_font();
  if (!s->pattern) {
    *message = std::string("The font ") + k_font_family + " is not installed";
    return false;
  }
  s->face = cairo_ft_font_face_create_for_pattern(s->pattern);
  s->surface = cairo_pdf_surface_create_for_stream(write_to_sink, s.get(), layout.page_width, layout.page_height);
  s->cr = cairo_create(s->surface);
  if (cairo_status(s->cr) != CAIRO_STATUS_SUCCESS || cairo_font_face_status(s->face) != CAIRO_STATUS_SUCCESS) {
    *message = "Cannot make a PDF";
    s->sink = nullptr;
    return false;
  }
  cairo_pdf_surface_set_metadata(s->surface, CAIRO_PDF_METADATA_CREATOR, "Quenby Plus");
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(s->cr, options);
  cairo_font_options_destroy(options);
  cairo_set_font_face(s->cr, s->face);
  cairo_set_font_size(s->cr, 1);
  cairo_font_extents_t fe;
  cairo_font_extents(s->cr, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(s->cr, "M", &te);
  const double advance1 = te.x_advance, height1 = fe.ascent + fe.descent;
  if (!(advance1 > 0) || !(height1 > 0)) {
    *message = std::string("The font ") + k_font_family + " cannot be used";
    s->sink = nullptr;
    return false;
  }
  // Every label of a stock has the size of the first.
  const PdfLabelBox& box = layout.labels[0];
  double cell_w, cell_h;
  if (layout.on_grid) {
    cell_w = k_points_per_column;
    cell_h = k_points_per_line;
  } else {
    cell_w = (box.width - 2 * layout.inset) / s->width;
    cell_h = (box.height - 2 * layout.inset) / s->height;
  }
  s->size = std::min(cell_w / advance1, cell_h / height1) * k_fit_slack;
  if (!(s->size >= k_min_pdf_font_size)) {
    *message = "The form's lines do not fit its label stock";
    s->sink = nullptr;
    return false;
  }
  cairo_set_font_size(s->cr, s->size);
  s->ascent = fe.ascent * s->size;
  s->advance = layout.on_grid ? k_points_per_column : advance1 * s->size;
  s->line_pitch = layout.on_grid ? k_points_per_line : height1 * s->size;
  cairo_set_source_rgb(s->cr, 0, 0, 0);
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(s->cr);
  for (int c = 1; c < 256; ++c) {
    const char32_t u = cp437_to_unicode(static_cast<uint8_t>(c));
    if (u == U' ' || u == 0) continue;
    std::string text;
    append_utf8(text, u);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, text.data(), static_cast<int>(text.size()), &glyphs, &count,
                                         nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        count == 1) {
      s->glyph[c] = glyphs[0].index;
      s->has_glyph[c] = true;
    }
    cairo_glyph_free(glyphs);
  }
  s->glyphs.reserve(layout.labels.size() * static_cast<size_t>(s->width) * static_cast<size_t>(s->height));
  s->pending.reserve(k_sink_buffer);
  s->sink = sink;
  s->context = context;
  state_ = std::move(s);
  return true;
}

// Empty positions at the end of a run must not start a page of their own,
// so they are taken only when a label comes after them.
bool LabelPdf::skip_label() {
  LabelPdfState* s = state_.get();
  if (!s || s->sink_failed) return false;
  ++s->pending_skips;
  return true;
}

bool LabelPdf::add_label(const char* block) {
  LabelPdfState* s = state_.get();
  if (!s || s->sink_failed) return false;
  for (;;) {
    if (s->position == s->layout.labels.size()) {
      draw_page_glyphs(s);
      cairo_show_page(s->cr);
      s->position = 0;
    }
    if (s->pending_skips == 0) break;
    --s->pending_skips;
    ++s->position;
  }
  const PdfLabelBox& box = s->layout.labels[s->position++];
  const double left = box.x + s->layout.inset, top = box.y + s->layout.inset + s->ascent;
  for (int r = 0; r < s->height; ++r) {
    const auto* line = reinterpret_cast<const uint8_t*>(block + static_cast<size_t>(r) * static_cast<size_t>(s->width));
    const double y = top + r * s->line_pitch;
    for (int c = 0; c < s->width; ++c)
      if (s->has_glyph[line[c]]) s->glyphs.push_back({s->glyph[line[c]], left + c * s->advance, y});
  }
  ++s->added;
  return cairo_status(s->cr) == CAIRO_STATUS_SUCCESS && !s->sink_failed;
}

bool LabelPdf::finish(std::string* message) {
  LabelPdfState* s = state_.get();
  if (!s) {
    *message = "Cannot make a PDF";
    return false;
  }
  draw_page_glyphs(s);
  cairo_show_page(s->cr);
  cairo_destroy(s->cr);
  s->cr = nullptr;
  cairo_surface_finish(s->surface);
  const bool ok = cairo_surface_status(s->surface) == CAIRO_STATUS_SUCCESS && flush_pending(s);
  cairo_surface_destroy(s->surface);
  s->surface = nullptr;
  if (!ok) *message = "The PDF could not be written";
  return ok;
}

double LabelPdf::font_size() const { return state_ ? state_->size : 0; }
long LabelPdf::labels_added() const { return state_ ? state_->added : 0; }
