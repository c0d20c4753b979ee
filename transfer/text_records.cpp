// Record writers and readers of the comma, merge and fixed families.
#include "transfer/text_records.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char k_quote = '"';
constexpr char k_cr = '\r';
constexpr char k_lf = '\n';

const char* field_text(const AddressForm& form, int field) { return form.data() + k_address_field[field].offset; }

// Bytes compare unsigned: a name ending in a code page 437 letter above 127
// (José) keeps its last letter.
int text_length(const char* text, int width) {
  int n = width;
  while (n > 0 && static_cast<uint8_t>(text[n - 1]) <= ' ') --n;
  return n;
}

void put_field(AddressForm& form, int field, std::string_view text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(k_address_field[field].width));
  std::memcpy(form.data() + k_address_field[field].offset, text.data(), n);
}

// One pass over a record of the comma or merge family. The record's text
// ends at a CR, or in the comma family at its terminator LF (a Linux line
// end); the fields after that are empty.
bool read_delimited(std::string_view record, const RecordLayout& layout, uint8_t delimiter, uint8_t terminator,
                    bool merge, AddressForm& form) {
  form = blank_form();
  const char term = static_cast<char>(terminator);
  const char delim = static_cast<char>(delimiter);
  size_t pos = 0;
  const size_t end = record.size();
  // The LF after the previous record's Ctrl-E.
  if (merge && end > 0 && record[0] == k_lf && term != k_lf) pos = 1;
  const auto ends_text = [&](char c) { return c == k_cr || (!merge && c == k_lf); };
  for (int i = 0; i < layout.count; ++i) {
    if (pos >= end) return false;  // an over-long line: the field runs on past the record
    if (ends_text(record[pos])) break;
    if (record[pos] == term) return false;
    size_t start = pos;
    bool quoted = record[pos] == k_quote;
    if (quoted) start = ++pos;
    while (pos < end) {
      const char c = record[pos];
      if (c == k_cr || c == term || (!merge && c == k_lf)) break;
      if (quoted ? c == k_quote : c == delim) break;
      ++pos;
    }
    if (pos >= end) return false;
    if (record[pos] == term && !ends_text(record[pos])) return false;
    put_field(form, layout.order[i], record.substr(start, pos - start));
    if (ends_text(record[pos])) break;
    if (pos < end && record[pos] == k_quote) ++pos;
    if (pos < end && record[pos] == delim) ++pos;
    if (pos < end && record[pos] == k_lf && term != k_lf) ++pos;
  }
  return true;
}

}  // namespace

void write_comma_record(const AddressForm& form, const RecordLayout& layout, uint8_t delimiter, std::string& out) {
  for (int i = 0; i < layout.count; ++i) {
    const int f = layout.order[i];
    const char* text = field_text(form, f);
    const int n = std::max(1, text_length(text, k_address_field[f].width));
    if (i > 0) out += static_cast<char>(delimiter);
    out += k_quote;
    out.append(text, static_cast<size_t>(n));
    out += k_quote;
  }
  out += k_cr;
  out += k_lf;
}

void write_merge_record(const AddressForm& form, const RecordLayout& layout, std::string& out) {
  for (int i = 0; i < layout.count; ++i) {
    const int f = layout.order[i];
    const char* text = field_text(form, f);
    out.append(text, static_cast<size_t>(text_length(text, k_address_field[f].width)));
    out += static_cast<char>(k_ctrl_r);
    out += k_lf;
  }
  out += static_cast<char>(k_ctrl_e);
  out += k_lf;
}

void write_fixed_record(const AddressForm& form, const RecordLayout& layout, std::string& out) {
  for (int i = 0; i < layout.count; ++i) {
    const int f = layout.order[i];
    const int size = layout.size[f];
    const int n = std::min(size, k_address_field[f].width);
    out.append(field_text(form, f), static_cast<size_t>(n));
    out.append(static_cast<size_t>(size - n), ' ');
  }
  out += k_cr;
  out += k_lf;
}

void write_record(TransferFamily family, const AddressForm& form, const RecordLayout& layout, uint8_t delimiter,
                  std::string& out) {
  switch (family) {
    case TransferFamily::fixed: write_fixed_record(form, layout, out); break;
    case TransferFamily::merge: write_merge_record(form, layout, out); break;
    default: write_comma_record(form, layout, delimiter, out); break;
  }
}

bool next_text_record(TransferInput& in, uint8_t terminator, uint64_t& terminators_left, std::string& record) {
  record.clear();
  if (terminators_left == 0) return false;
  if (input_take_through(in, terminator, k_max_record, record)) --terminators_left;
  for (char& c : record)
    if (c == '\0') c = ' ';
  // Empty only when the file ended early (it changed under us).
  return !record.empty();
}

bool read_comma_record(std::string_view record, const RecordLayout& layout, uint8_t delimiter, uint8_t terminator,
                       AddressForm& form) {
  return read_delimited(record, layout, delimiter, terminator, false, form);
}

bool read_merge_record(std::string_view record, const RecordLayout& layout, AddressForm& form) {
  return read_delimited(record, layout, k_ctrl_r, k_ctrl_e, true, form);
}

bool read_fixed_record(std::string_view record, const RecordLayout& layout, uint8_t terminator, AddressForm& form) {
  form = blank_form();
  size_t text = 0;
  while (text < record.size() && record[text] != k_cr && record[text] != k_lf &&
         record[text] != static_cast<char>(terminator))
    ++text;
  size_t pos = 0;
  for (int i = 0; i < layout.count; ++i) {
    const int f = layout.order[i];
    const size_t size = layout.size[f];
    const size_t n = std::min(size, static_cast<size_t>(k_address_field[f].width));
    if (pos < text) put_field(form, f, std::string_view(record).substr(pos, std::min(n, text - pos)));
    pos += size;
  }
  return true;
}
