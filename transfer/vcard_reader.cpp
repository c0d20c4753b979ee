// Unfolding, property lines with their parameters, the encodings of 2.1
// (QUOTED-PRINTABLE, CHARSET) and the escapes of 3.0 and 4.0.
#include "transfer/vcard_reader.h"

#include <cstdio>

#include "transfer/charset.h"

const char* const k_vcard_column_name[k_vcard_columns] = {
    "Name Prefix", "Given Name", "Additional Name", "Family Name", "Name Suffix", "Full Name", "Organization",
    "Job Title",   "Street",     "City",            "Region",      "Postal Code", "Country",   "Phone",
    "Email",       "Note",       "List 1",          "List 2",      "List 3",      "List 4",
};

namespace {

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

// One physical line without its line end; false at the end of the file.
// More than the limit is passed over, with too_long set.
bool read_physical(VcardReader& r, std::string& out, bool& too_long) {
  out.clear();
  too_long = false;
  TransferInput& in = *r.input;
  int c = input_get(in);
  if (c < 0) return false;
  for (; c >= 0; c = input_get(in)) {
    if (c == '\n') break;
    if (c == '\r') {
      if (input_peek(in) == '\n') input_get(in);
      break;
    }
    if (out.size() <= k_max_vcard_line) out += static_cast<char>(c);
    else too_long = true;
  }
  ++r.line;
  return true;
}

bool next_physical(VcardReader& r, std::string& out, bool& too_long) {
  if (r.have_ahead) {
    r.have_ahead = false;
    out.swap(r.ahead);
    too_long = r.ahead_at_end;
    return true;
  }
  return read_physical(r, out, too_long);
}

struct Property {
  std::string name;  // upper case, without its group
  std::vector<std::string> types;  // lower case
  bool quoted_printable = false;
  bool base64 = false;
  std::string charset;  // lower case
  std::string value;
};

// Splits "group.NAME;PARAM=a,b;BARE:value" into its parts; false for a line
// without a colon (base64 lines of 2.1 that are not folded, stray text).
bool parse_property(const std::string& line, Property& p) {
  size_t colon = std::string::npos;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (!quoted && line[i] == ':') {
      colon = i;
      break;
    }
  }
  if (colon == std::string::npos) return false;
  const std::string head = line.substr(0, colon);
  p.value = line.substr(colon + 1);
  std::vector<std::string> parts;
  std::string part;
  quoted = false;
  for (char c : head) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (c == ';' && !quoted) {
      parts.push_back(part);
      part.clear();
      continue;
    }
    part += c;
  }
  parts.push_back(part);
  std::string name = upper_ascii(trim(parts[0]));
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(0, dot + 1);
  p.name = name;
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t eq = parts[i].find('=');
    const std::string key = upper_ascii(trim(parts[i].substr(0, eq)));
    const std::string val = eq == std::string::npos ? key : lower_ascii(trim(parts[i].substr(eq + 1)));
    if (eq == std::string::npos) {
      // 2.1 writes bare parameters: HOME, VOICE, QUOTED-PRINTABLE.
      if (key == "QUOTED-PRINTABLE") p.quoted_printable = true;
      else if (key == "BASE64" || key == "B") p.base64 = true;
      else p.types.push_back(lower_ascii(key));
      continue;
    }
    if (key == "ENCODING") {
      if (val == "quoted-printable") p.quoted_printable = true;
      if (val == "b" || val == "base64") p.base64 = true;
    } else if (key == "CHARSET") {
      p.charset = val;
    } else if (key == "TYPE") {
      size_t start = 0;
      for (size_t k = 0; k <= val.size(); ++k)
        if (k == val.size() || val[k] == ',') {
          p.types.push_back(trim(val.substr(start, k - start)));
          start = k + 1;
        }
    }
  }
  return true;
}

bool has_type(const Property& p, const char* type) {
  for (const std::string& t : p.types)
    if (t == type) return true;
  return false;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string decode_quoted_printable(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '=' && i + 2 < s.size() + 0 && hex_digit(s[i + 1]) >= 0 && hex_digit(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
      i += 2;
      continue;
    }
    out += s[i];
  }
  return out;
}

// The value's bytes as UTF-8: as its CHARSET says, else UTF-8 when it is
// valid, else Windows-1252 (what phones of the 2.1 era mostly meant).
std::string value_text(const Property& p) {
  std::string bytes = p.quoted_printable ? decode_quoted_printable(p.value) : p.value;
  const bool says_utf8 = p.charset.empty() || p.charset == "utf-8" || p.charset == "utf8";
  if (says_utf8 && is_valid_utf8(bytes)) return bytes;
  return windows1252_to_utf8(bytes);
}

// Escapes of 3.0 and 4.0 (\n \, \; \\), and line breaks as one LF.
std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      if (n == 'n' || n == 'N') out += '\n';
      else if (n == ',' || n == ';' || n == '\\' || n == ':') out += n;
      else {
        out += '\\';
        out += n;
      }
      continue;
    }
    if (c == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      continue;
    }
    out += c;
  }
  return out;
}

// The components of a structured value (N, ADR, ORG), split at the
// semicolons that are not escaped, each unescaped.
std::vector<std::string> components(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] == '\\') {
      ++i;
      continue;
    }
    if (i == s.size() || s[i] == ';') {
      out.push_back(unescape(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  return out;
}

std::string component(const std::vector<std::string>& c, size_t i) { return i < c.size() ? c[i] : std::string(); }

bool used_property(const std::string& name) {
  static const char* const k_used[] = {"BEGIN", "END", "N", "FN", "ORG", "TITLE", "ADR", "TEL", "EMAIL", "NOTE",
                                       k_vcard_lists_property};
  for (const char* u : k_used)
    if (name == u) return true;
  return false;
}

std::string line_message(uint64_t line, const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "Line %llu: %s", static_cast<unsigned long long>(line), what);
  return text;
}

// What a card has gathered so far.
struct Card {
  bool has_n = false, has_fn = false, has_adr = false, home_adr = false, has_tel = false, tel_rank_set = false;
  int tel_rank = 0;
  std::vector<std::string> values = std::vector<std::string>(k_vcard_columns);
};

void take_address(Card& card, const Property& p) {
  const bool home = has_type(p, "home");
  if (card.has_adr && (card.home_adr || !home)) return;
  card.has_adr = true;
  card.home_adr = home;
  const std::vector<std::string> c = components(value_text(p));
  std::string street = component(c, 2);
  for (size_t i : {size_t{1}, size_t{0}}) {  // the extended address, then the post office box
    const std::string extra = component(c, i);
    if (extra.empty()) continue;
    if (!street.empty()) street += '\n';
    street += extra;
  }
  card.values[vc_street] = street;
  card.values[vc_city] = component(c, 3);
  card.values[vc_region] = component(c, 4);
  card.values[vc_postal_code] = component(c, 5);
  card.values[vc_country] = component(c, 6);
}

// The home number, else the first that is not a fax, else the first.
void take_phone(Card& card, const Property& p) {
  const bool fax = has_type(p, "fax");
  const int rank = fax ? 0 : has_type(p, "home") ? 2 : 1;
  if (card.has_tel && rank <= card.tel_rank) return;
  card.has_tel = true;
  card.tel_rank = rank;
  std::string number = unescape(value_text(p));
  if (number.size() >= 4 && lower_ascii(number.substr(0, 4)) == "tel:") number.erase(0, 4);
  card.values[vc_phone] = trim(number);
}

void take_property(Card& card, const Property& p) {
  if (p.base64) return;
  const std::string& n = p.name;
  if (n == "N" && !card.has_n) {
    card.has_n = true;
    const std::vector<std::string> c = components(value_text(p));
    card.values[vc_family] = component(c, 0);
    card.values[vc_given] = component(c, 1);
    card.values[vc_additional] = component(c, 2);
    card.values[vc_prefix] = component(c, 3);
    card.values[vc_suffix] = component(c, 4);
  } else if (n == "FN" && !card.has_fn) {
    card.has_fn = true;
    card.values[vc_full_name] = unescape(value_text(p));
  } else if (n == "ORG" && card.values[vc_organization].empty()) {
    std::string org;
    for (const std::string& part : components(value_text(p))) {
      if (part.empty()) continue;
      if (!org.empty()) org += ", ";
      org += part;
    }
    card.values[vc_organization] = org;
  } else if (n == "TITLE" && card.values[vc_job_title].empty()) {
    card.values[vc_job_title] = unescape(value_text(p));
  } else if (n == "ADR") {
    take_address(card, p);
  } else if (n == "TEL") {
    take_phone(card, p);
  } else if (n == "EMAIL" && card.values[vc_email].empty()) {
    card.values[vc_email] = trim(unescape(value_text(p)));
  } else if (n == "NOTE" && card.values[vc_note].empty()) {
    card.values[vc_note] = unescape(value_text(p));
  } else if (n == k_vcard_lists_property) {
    // One character each, a blank for none.
    const std::string v = unescape(value_text(p));
    size_t at = 0;
    for (int i = 0; i < 4 && at < v.size(); ++i) {
      size_t end = at + 1;
      while (end < v.size() && (static_cast<uint8_t>(v[end]) & 0xC0) == 0x80) ++end;
      card.values[vc_list1 + i] = v[at] == ' ' ? std::string() : v.substr(at, end - at);
      at = end;
    }
  }
}

}  // namespace

void start_vcard(VcardReader& r, TransferInput& in) {
  r.input = &in;
  r.line = 1;
  r.card_line = 0;
  r.error.clear();
  r.have_ahead = false;
  if (input_peek(in) == 0xEF) {
    const TransferInput saved = in;
    input_get(in);
    if (input_get(in) != 0xBB || input_get(in) != 0xBF) in = saved;
  }
}

VcardStatus next_vcard(VcardReader& r, std::vector<std::string>& values) {
  Card card;
  int depth = 0;
  std::string line, next;
  for (;;) {
    bool too_long = false;
    const uint64_t start_line = r.line - (r.have_ahead ? 1 : 0);
    if (!next_physical(r, line, too_long)) {
      if (depth == 0) return VcardStatus::end;
      break;  // a card the file ends in is taken as it stands
    }
    // Folded lines go on after a blank or a tab; a QUOTED-PRINTABLE value
    // goes on after a line that ends in "=".
    for (;;) {
      bool next_long = false;
      if (!read_physical(r, next, next_long)) break;
      const bool folded = !next.empty() && (next[0] == ' ' || next[0] == '\t');
      const bool soft = !line.empty() && line.back() == '=' &&
                        upper_ascii(line.substr(0, line.find(':'))).find("QUOTED-PRINTABLE") != std::string::npos;
      if (!folded && !soft) {
        r.ahead.swap(next);
        r.ahead_at_end = next_long;
        r.have_ahead = true;
        break;
      }
      if (soft) line.pop_back();
      if (line.size() + next.size() > k_max_vcard_line) too_long = true;
      else line.append(next, folded ? 1 : 0, std::string::npos);
      too_long = too_long || next_long;
    }
    Property p;
    if (!parse_property(line, p)) continue;
    if (too_long) {
      if (!used_property(p.name)) continue;  // a photo or a key: nothing of ours
      r.error = line_message(start_line, "a line longer than 1,000,000 bytes");
      return VcardStatus::error;
    }
    const std::string value = upper_ascii(trim(p.value));
    if (p.name == "BEGIN" && value == "VCARD") {
      if (depth++ == 0) r.card_line = start_line;
      continue;
    }
    if (depth == 0) continue;
    if (p.name == "END" && value == "VCARD") {
      if (--depth == 0) break;
      continue;
    }
    if (depth == 1) take_property(card, p);
  }
  if (card.has_n) card.values[vc_full_name].clear();
  values = std::move(card.values);
  return VcardStatus::card;
}
