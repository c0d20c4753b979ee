#include "print/label_stock.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/regular_file.h"
#include "print/xml_scan.h"

int LabelStock::labels_per_page() const {
  int n = 0;
  for (const StockGrid& g : grids) n += g.nx * g.ny;
  return n;
}

namespace {

constexpr const char* k_installed_catalogue = "/usr/share/libglabels-3.0/templates";
// No catalogue file is near this size; a bigger one is not read whole.
constexpr long k_max_file_bytes = 8L * 1024 * 1024;

bool read_whole_file(const std::string& path, std::string* text) {
  std::FILE* f = open_regular_file(path.c_str());
  if (!f) return false;
  text->clear();
  char chunk[65536];
  size_t got;
  bool ok = true;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (static_cast<long>(text->size() + got) > k_max_file_bytes) {
      ok = false;
      break;
    }
    text->append(chunk, got);
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!w.empty()) words.push_back(lower(w));
      w.clear();
    } else {
      w.push_back(c);
    }
  }
  if (!w.empty()) words.push_back(lower(w));
  return words;
}

std::string joined_words(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

bool length_attribute(const XmlElement& e, const char* key, double* points) {
  return e.has(key) && parse_stock_length(e.attribute(key), points);
}

bool positive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

bool parse_stock_length(const std::string& text, double* points) {
  const char* s = text.c_str();
  while (*s == ' ') ++s;
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  if (end == s || !std::isfinite(v)) return false;
  std::string unit(end);
  while (!unit.empty() && unit.back() == ' ') unit.pop_back();
  double scale;
  if (unit.empty() || unit == "pt") scale = 1;
  else if (unit == "in") scale = 72;
  else if (unit == "mm") scale = 72 / 25.4;
  else if (unit == "cm") scale = 72 / 2.54;
  else if (unit == "pc") scale = 12;
  else return false;
  // Hexadecimal, "inf" and the like are not lengths here.
  for (const char* p = s; p < end; ++p)
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-' || *p == '+' || *p == 'e' ||
          *p == 'E'))
      return false;
  *points = v * scale;
  return true;
}

std::string label_catalogue_dir() {
  const char* v = std::getenv("QNB_LABEL_CATALOGUE");
  return v && *v ? v : k_installed_catalogue;
}

std::vector<PaperSize> parse_paper_sizes(const std::string& text, std::string* why) {
  std::vector<PaperSize> papers;
  XmlScan scan;
  scan.text = &text;
  XmlElement e;
  while (next_element(scan, &e)) {
    if (e.closing || e.name != "Paper-size") continue;
    PaperSize p;
    p.id = e.attribute("id");
    if (!p.id.empty() && length_attribute(e, "width", &p.width) && length_attribute(e, "height", &p.height) &&
        positive(p.width) && positive(p.height))
      papers.push_back(p);
  }
  if (!scan.error.empty()) *why = scan.error;
  return papers;
}

std::vector<LabelStock> parse_stock_templates(const std::string& text, const std::vector<PaperSize>& papers,
                                              std::string* why) {
  std::vector<LabelStock> products;
  XmlScan scan;
  scan.text = &text;
  XmlElement e;
  // What the open Template has so far; a product is kept when its tag closes.
  bool in_template = false, in_shape = false, shape_seen = false, usable = false;
  LabelStock current;
  const auto finish = [&] {
    if (in_template && usable && (!current.equiv.empty() || (shape_seen && !current.grids.empty())))
      products.push_back(current);
    in_template = in_shape = false;
  };
  while (next_element(scan, &e)) {
    if (e.name == "Template") {
      if (e.closing || in_template) {
        finish();
        if (e.closing) continue;
      }
      current = LabelStock{};
      in_template = true;
      shape_seen = false;
      current.brand = e.attribute("brand");
      current.part = e.attribute("part");
      current.description = e.attribute("_description", e.attribute("description"));
      current.equiv = e.attribute("equiv");
      current.paper = e.attribute("size");
      usable = !current.brand.empty() && !current.part.empty();
      if (current.equiv.empty() && usable) {
        bool known = false;
        for (const PaperSize& p : papers)
          if (p.id == current.paper) {
            current.page_width = p.width;
            current.page_height = p.height;
            known = true;
          }
        if (!known) {
          // "Other" (and any size not listed) carries its own width and height.
          known = length_attribute(e, "width", &current.page_width) &&
                  length_attribute(e, "height", &current.page_height);
        }
        usable = known && positive(current.page_width) && positive(current.page_height);
      }
      if (e.self_closing) finish();
      continue;
    }
    if (!in_template) continue;
    if (e.name.rfind("Label-", 0) == 0) {
      if (e.closing) {
        in_shape = false;
        continue;
      }
      if (shape_seen) {  // a second shape on one sheet: not one label kind
        usable = false;
        continue;
      }
      shape_seen = true;
      in_shape = !e.self_closing;
      const std::string kind = e.name.substr(6);
      double radius = 0;
      if (kind == "rectangle" || kind == "ellipse") {
        current.shape = kind == "rectangle" ? StockShape::rectangle : StockShape::ellipse;
        usable = usable && length_attribute(e, "width", &current.width) &&
                 length_attribute(e, "height", &current.height);
        if (e.has("round") && !parse_stock_length(e.attribute("round"), &current.corner)) usable = false;
      } else if (kind == "round" || kind == "cd") {
        current.shape = kind == "round" ? StockShape::round : StockShape::cd;
        usable = usable && length_attribute(e, "radius", &radius);
        current.width = current.height = 2 * radius;
        // A CD label's own width and height, when given, are its outline.
        if (kind == "cd" && e.has("width") && e.has("height")) {
          usable = usable && length_attribute(e, "width", &current.width) &&
                   length_attribute(e, "height", &current.height);
        }
      } else {
        usable = false;
        continue;
      }
      usable = usable && positive(current.width) && positive(current.height);
      continue;
    }
    if (!in_shape || e.closing) continue;
    if (e.name == "Markup-margin") {
      double m = 0;
      if (length_attribute(e, "size", &m) && m >= 0) current.markup_margin = m;
      else usable = false;
    } else if (e.name == "Layout") {
      StockGrid g;
      const std::string& nx = e.attribute("nx");
      const std::string& ny = e.attribute("ny");
      g.nx = std::atoi(nx.c_str());
      g.ny = std::atoi(ny.c_str());
      if (g.nx < 1 || g.ny < 1 || g.nx > 1000 || g.ny > 1000) {
        usable = false;
        continue;
      }
      g.dx = g.dy = 0;
      if (!length_attribute(e, "x0", &g.x0) || !length_attribute(e, "y0", &g.y0)) usable = false;
      // One label across or down may leave its pitch out.
      if (e.has("dx") && !parse_stock_length(e.attribute("dx"), &g.dx)) usable = false;
      if (e.has("dy") && !parse_stock_length(e.attribute("dy"), &g.dy)) usable = false;
      if ((g.nx > 1 && !positive(g.dx)) || (g.ny > 1 && !positive(g.dy))) usable = false;
      current.grids.push_back(g);
    }
  }
  if (!scan.error.empty()) {
    *why = scan.error;
    in_template = false;  // a product cut by damage is not kept
  }
  return products;
}

void resolve_equivalents(std::vector<LabelStock>& products) {
  std::map<std::pair<std::string, std::string>, size_t> by_name;
  for (size_t i = 0; i < products.size(); ++i)
    if (products[i].equiv.empty()) by_name.emplace(std::make_pair(lower(products[i].brand), lower(products[i].part)), i);
  std::vector<LabelStock> kept;
  kept.reserve(products.size());
  for (const LabelStock& p : products) {
    if (p.equiv.empty()) {
      kept.push_back(p);
      continue;
    }
    // Only a product with geometry of its own is followed, so chains and
    // loops cannot arise.
    const auto it = by_name.find({lower(p.brand), lower(p.equiv)});
    if (it == by_name.end()) continue;
    LabelStock resolved = products[it->second];
    resolved.brand = p.brand;
    resolved.part = p.part;
    if (!p.description.empty()) resolved.description = p.description;
    resolved.equiv = p.equiv;
    kept.push_back(resolved);
  }
  products.swap(kept);
}

StockCatalogue read_stock_catalogue(const std::string& dir) {
  StockCatalogue catalogue;
  std::string text;
  std::vector<PaperSize> papers;
  if (read_whole_file(dir + "/paper-sizes.xml", &text)) {
    std::string why;
    papers = parse_paper_sizes(text, &why);
    if (!why.empty()) catalogue.problems.push_back("paper-sizes.xml: " + why);
  } else {
    catalogue.problems.push_back("paper-sizes.xml: cannot be read");
  }
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      const std::string suffix = "-templates.xml";
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::vector<LabelStock> all;
  for (const std::string& name : names) {
    if (!read_whole_file(dir + "/" + name, &text)) {
      catalogue.problems.push_back(name + ": cannot be read");
      continue;
    }
    std::string why;
    std::vector<LabelStock> some = parse_stock_templates(text, papers, &why);
    if (!why.empty()) catalogue.problems.push_back(name + ": " + why);
    all.insert(all.end(), some.begin(), some.end());
  }
  resolve_equivalents(all);
  catalogue.products = std::move(all);
  catalogue.found = !papers.empty() && !names.empty();
  return catalogue;
}

namespace {
std::unique_ptr<StockCatalogue> loaded_catalogue;
}

const StockCatalogue& label_catalogue() {
  if (!loaded_catalogue) loaded_catalogue = std::make_unique<StockCatalogue>(read_stock_catalogue(label_catalogue_dir()));
  return *loaded_catalogue;
}

void reset_label_catalogue() { loaded_catalogue.reset(); }

std::vector<const LabelStock*> search_label_stock(const StockCatalogue& catalogue, const std::string& words,
                                                  size_t limit) {
  const std::vector<std::string> wanted = words_of(words);
  std::vector<const LabelStock*> exact, other;
  if (wanted.empty()) return exact;
  const std::string joined = joined_words(wanted);
  for (const LabelStock& p : catalogue.products) {
    const std::string brand = lower(p.brand), part = lower(p.part);
    const std::string haystack = brand + " " + part + " " + lower(p.description);
    bool all = true;
    for (const std::string& w : wanted)
      if (haystack.find(w) == std::string::npos) all = false;
    if (!all) continue;
    const bool named = joined == part || joined == brand + " " + part;
    (named ? exact : other).push_back(&p);
  }
  exact.insert(exact.end(), other.begin(), other.end());
  if (exact.size() > limit) exact.resize(limit);
  return exact;
}

const LabelStock* lookup_label_stock(const StockCatalogue& catalogue, const std::string& name,
                                     std::vector<const LabelStock*>* matches) {
  const std::string joined = joined_words(words_of(name));
  std::vector<const LabelStock*> found;
  for (const LabelStock& p : catalogue.products) {
    const std::string part = lower(p.part);
    if (!joined.empty() && (joined == part || joined == lower(p.brand) + " " + part)) found.push_back(&p);
  }
  if (found.size() == 1) {
    if (matches) matches->clear();
    return found[0];
  }
  if (matches) *matches = found.empty() ? search_label_stock(catalogue, name) : found;
  return nullptr;
}
