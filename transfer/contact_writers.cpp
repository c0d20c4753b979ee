// The comma-separated and vCard writers.
#include "transfer/contact_writers.h"

#include <cstdio>

#include "db/address_fields.h"
#include "transfer/charset.h"
#include "transfer/column_map.h"
#include "transfer/csv_reader.h"
#include "transfer/vcard_reader.h"

namespace {

// A field's text in UTF-8, blanks at its end taken off.
std::string field_utf8(const AddressForm& form, int field) {
  const char* p = form.data() + k_address_field[field].offset;
  int n = k_address_field[field].width;
  while (n > 0 && static_cast<uint8_t>(p[n - 1]) <= ' ') --n;
  return cp437_to_utf8(std::string_view(p, static_cast<size_t>(n)));
}

// Lines of a group (street, comments) joined with line breaks; empty lines
// at the end left out, those between kept so that each line comes back to
// its place.
std::string joined_lines(const AddressForm& form, int first, int last) {
  std::string out;
  int end = last;
  while (end >= first && field_utf8(form, end).empty()) --end;
  for (int f = first; f <= end; ++f) {
    if (f > first) out += '\n';
    out += field_utf8(form, f);
  }
  return out;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

// A content line folded after 75 bytes, never inside a UTF-8 sequence.
void put_line(std::string& out, const std::string& line) {
  size_t used = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const bool continuation = (static_cast<uint8_t>(line[i]) & 0xC0) == 0x80;
    if (used >= 75 && !continuation) {
      out += "\r\n ";
      used = 1;
    }
    out += line[i];
    ++used;
  }
  out += "\r\n";
}

}  // namespace

void write_csv_header(const RecordLayout& layout, std::string& out) {
  for (int i = 0; i < layout.count; ++i) {
    if (i > 0) out += ',';
    append_csv_field(out, csv_field_name(layout.order[i]));
  }
  out += "\r\n";
}

void write_csv_record(const AddressForm& form, const RecordLayout& layout, std::string& out) {
  for (int i = 0; i < layout.count; ++i) {
    if (i > 0) out += ',';
    append_csv_field(out, field_utf8(form, layout.order[i]));
  }
  out += "\r\n";
}

std::string vcard_uid(const std::string& database, uint16_t number) {
  // Two FNV-1a hashes of the name and number, shaped as a version 5 UUID.
  const std::string key = database + '\0' + std::to_string(number);
  uint64_t h[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
  for (uint64_t& v : h)
    for (char c : key) v = (v ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
  h[0] = (h[0] & ~0xF000ull) | 0x5000ull;
  h[1] = (h[1] & ~(0xC000ull << 48)) | (0x8000ull << 48);
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(h[0] >> 32),
                static_cast<unsigned>(h[0] >> 16 & 0xFFFF), static_cast<unsigned>(h[0] & 0xFFFF),
                static_cast<unsigned>(h[1] >> 48), static_cast<unsigned long long>(h[1] & 0xFFFFFFFFFFFFull));
  return std::string("urn:uuid:") + text;
}

void write_vcard(const AddressForm& form, const std::string& uid, std::string& out) {
  const std::string title = field_utf8(form, 1), first = field_utf8(form, 2), middle = field_utf8(form, 3),
                    last = field_utf8(form, 4);
  put_line(out, "BEGIN:VCARD");
  put_line(out, "VERSION:4.0");
  put_line(out, "UID:" + uid);
  std::string full;
  for (const std::string* part : {&title, &first, &middle, &last}) {
    if (part->empty()) continue;
    if (!full.empty()) full += ' ';
    full += *part;
  }
  put_line(out, "FN:" + escaped(full));
  put_line(out, "N:" + escaped(last) + ";" + escaped(first) + ";" + escaped(middle) + ";" + escaped(title) + ";");
  const std::string street = joined_lines(form, 5, 7), city = field_utf8(form, 8), state = field_utf8(form, 9);
  std::string zip = field_utf8(form, 10);
  const std::string extension = field_utf8(form, 11);
  if (!extension.empty()) zip += "-" + extension;
  if (!street.empty() || !city.empty() || !state.empty() || !zip.empty())
    put_line(out, "ADR;TYPE=home:;;" + escaped(street) + ";" + escaped(city) + ";" + escaped(state) + ";" +
                      escaped(zip) + ";");
  const std::string area = field_utf8(form, 12), exchange = field_utf8(form, 13), number = field_utf8(form, 14);
  if (!area.empty() || !exchange.empty() || !number.empty())
    put_line(out, "TEL;TYPE=home:" + escaped(area + "-" + exchange + "-" + number));
  const std::string note = joined_lines(form, 19, 21);
  if (!note.empty()) put_line(out, "NOTE:" + escaped(note));
  std::string lists;
  for (int f = 15; f <= 18; ++f) {
    const std::string l = field_utf8(form, f);
    lists += l.empty() ? " " : l;
  }
  while (!lists.empty() && lists.back() == ' ') lists.pop_back();
  if (!lists.empty()) put_line(out, std::string(k_vcard_lists_property) + ":" + escaped(lists));
  put_line(out, "END:VCARD");
}
