// Databases, lists and forms for the printing tests, written byte by byte
// from the file layouts, and the label text a printed form must give.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct TestAddress {
  std::string first, last, street, city, state, zip, zip_ext;
  bool deleted = false;
};

namespace print_files {

inline std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }

inline std::string padded(const std::string& text, size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

}  // namespace print_files

// The three files of database name in dir, with the addresses as numbers
// 1, 2, ... (no long fields, no last-name keys).
inline void write_address_database(const std::filesystem::path& dir, const std::string& name,
                                   const std::vector<TestAddress>& addresses, unsigned slots = 100) {
  using namespace print_files;
  std::string control(64, '\0');
  control.replace(0, 2, le16(slots));  // max_addresses
  control.replace(2, 2, le16(slots));  // key_table_size
  control[10] = 1;                     // next_long_field
  control.replace(14, 2, le16(static_cast<unsigned>(addresses.size() + 1)));  // next_address_number
  control[19] = 20;
  std::string file = control;
  for (const TestAddress& a : addresses) {
    std::string r(148, '\0');
    r.replace(0, 10, std::string(10, ' '));
    r.replace(10, 15, padded(a.first, 15));
    r.replace(25, 1, " ");
    r.replace(26, 20, padded(a.last, 20));
    r.replace(46, 30, padded(a.street, 30));
    r.replace(76, 20, padded(a.city, 20));
    r.replace(96, 2, padded(a.state, 2));
    r.replace(98, 5, padded(a.zip, 5));
    r.replace(103, 4, padded(a.zip_ext, 4));
    r.replace(107, 10, std::string(10, ' '));  // phone
    r.replace(117, 4, std::string(4, ' '));    // list indicators
    r[123] = a.deleted ? 2 : 0;                // status
    file += r;
  }
  std::ofstream(dir / (name + ".QN1"), std::ios::binary) << file;
  std::string keys;
  for (unsigned i = 0; i < slots; ++i) keys += std::string(1, '\0') + std::string(19, ' ') + le16(0);
  std::ofstream(dir / (name + ".QN2"), std::ios::binary) << keys;
  std::ofstream(dir / (name + ".QN3"), std::ios::binary) << std::string(30, ' ');
}

// A manual list of the database with these entries (0 = a removed entry);
// sort_codes are the four sort key codes ("Z   ": sorted by zip code).
inline void write_list_file(const std::filesystem::path& dir, const std::string& name, const std::string& database,
                            const std::vector<unsigned>& entries, const std::string& sort_codes = "    ") {
  using namespace print_files;
  std::string header(24, '\0');
  header[0] = static_cast<char>(255);  // manual
  header.replace(1, database.size(), database);
  header.replace(14, 4, padded(sort_codes, 4));
  header.replace(18, 4, sort_codes == "    " ? "    " : "AAAA");
  header[22] = 20;
  header[23] = 0x5A;  // reserved
  std::string file = header + std::string(240, ' ') + le16(static_cast<unsigned>(entries.size()));
  for (unsigned e : entries) file += le16(e);
  std::ofstream(dir / (name + ".LST"), std::ios::binary) << file;
}

struct TestForm {
  int across = 1, between = 0, width = 10, lines_between = 0, left_margin = 0, lines_per_page = 0, top_margin = 0;
  std::vector<std::string> layout;  // one row per label line, padded to width
  std::string description = "Test labels";
  int lock = 0;
};

// "NN" with a leading zero, as the program writes a value.
inline std::string two_digits(int v) { return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

inline std::string form_file_bytes(const TestForm& f) {
  using namespace print_files;
  std::string b;
  b += static_cast<char>(20);
  b += static_cast<char>(f.lock);
  b += padded(f.description, 40);
  b += static_cast<char>('0' + f.across);
  b += static_cast<char>('0' + f.between);
  b += two_digits(f.width) + two_digits(f.lines_between) + two_digits(static_cast<int>(f.layout.size())) +
       two_digits(f.left_margin) + two_digits(f.lines_per_page) + two_digits(f.top_margin);
  for (const std::string& row : f.layout) b += padded(row, static_cast<size_t>(f.width));
  return b;
}

inline void write_form_file(const std::filesystem::path& dir, const std::string& name, const TestForm& f) {
  std::ofstream(dir / (name + ".FRM"), std::ios::binary) << form_file_bytes(f);
}

// Printed text of labels: rows of label positions, each position the lines
// of one label (empty: a blank label), joined as a row of the form is.
struct ExpectedPrint {
  const TestForm& form;
  std::string text;
  explicit ExpectedPrint(const TestForm& f) : form(f) {}

  void row(const std::vector<std::vector<std::string>>& labels) {
    using namespace print_files;
    const size_t height = form.layout.size();
    for (size_t r = 0; r < height; ++r) {
      std::string line;
      for (int c = 0; c < form.across; ++c) {
        if (c > 0) line += std::string(static_cast<size_t>(form.between), ' ');
        const std::vector<std::string> none;
        const std::vector<std::string>& label = static_cast<size_t>(c) < labels.size() ? labels[c] : none;
        line += padded(r < label.size() ? label[r] : "", static_cast<size_t>(form.width));
      }
      text += std::string(static_cast<size_t>(form.left_margin), ' ') + line + "\r\n";
    }
    for (int i = 0; i < form.lines_between; ++i) text += "\r\n";
  }
  void empty_lines(int n) {
    for (int i = 0; i < n; ++i) text += "\r\n";
  }
  void form_feed() { text += "\f"; }
};
