// Column names to address fields, and a row of values to an address.
#include "transfer/column_map.h"

#include <algorithm>
#include <cstring>

#include "db/address_fields.h"
#include "platform/unicode_text.h"

namespace {

constexpr int k_street_first = 5, k_street_last = 7;
constexpr int k_comment_first = 19, k_comment_last = 21;
constexpr int k_zip = 10, k_zip_extension = 11;
constexpr int k_first_name = 2, k_middle_initial = 3, k_last_name = 4;
constexpr int k_area = 12, k_exchange = 13, k_number = 14;

const char* const k_field_name[k_address_fields + 1] = {
    "",          "Title",  "First Name", "Middle Initial", "Last Name", "Street 1",  "Street 2", "Street 3",
    "City",      "State",  "Zip",        "Zip Extension",  "Area Code", "Exchange", "Number",   "List 1",
    "List 2",    "List 3", "List 4",     "Comment 1",      "Comment 2", "Comment 3"};

struct NameTarget {
  const char* name;  // lower case letters and digits only
  int target;
};

// In order of preference: of two columns naming one target, the one whose
// name comes first here gets it.
constexpr NameTarget k_names[] = {
    {"title", 1}, {"nameprefix", 1}, {"prefix", 1}, {"salutation", 1},
    {"firstname", 2}, {"givenname", 2}, {"first", 2}, {"forename", 2},
    {"middleinitial", 3}, {"middlename", 3}, {"additionalname", 3}, {"middle", 3},
    {"lastname", 4}, {"familyname", 4}, {"surname", 4}, {"last", 4},
    {"street1", 5}, {"street", 5}, {"address1street", 5}, {"homestreet", 5}, {"homeaddress", 5},
    {"streetaddress", 5}, {"addressline1", 5}, {"address", 5}, {"address1", 5},
    {"street2", 6}, {"homestreet2", 6}, {"homeaddress2", 6}, {"addressline2", 6}, {"address2", 6},
    {"street3", 7}, {"homestreet3", 7}, {"homeaddress3", 7}, {"addressline3", 7}, {"address3", 7},
    {"city", 8}, {"address1city", 8}, {"homecity", 8}, {"town", 8}, {"locality", 8},
    {"state", 9}, {"stateregion", 9}, {"region", 9}, {"address1region", 9}, {"homestate", 9},
    {"stateprovince", 9}, {"province", 9},
    {"zip", 10}, {"zipcode", 10}, {"postalcode", 10}, {"postalcodezip", 10}, {"zippostalcode", 10},
    {"postcode", 10}, {"address1postalcode", 10}, {"homepostalcode", 10}, {"homezipcode", 10}, {"homezip", 10},
    {"zipextension", 11}, {"zip4", 11}, {"plus4", 11},
    {"areacode", 12}, {"exchange", 13}, {"number", 14},
    {"list1", 15}, {"list2", 16}, {"list3", 17}, {"list4", 18},
    {"comment1", 19}, {"notes", 19}, {"note", 19}, {"comments", 19}, {"comment", 19},
    {"comment2", 20}, {"comment3", 21},
    {"phone", 22}, {"homephone", 22}, {"phonehome", 22}, {"phone1value", 22}, {"telephone", 22},
    {"phonenumber", 22}, {"tel", 22}, {"primaryphone", 22}, {"mobilephone", 22}, {"mobile", 22},
    {"mobilenumber", 22}, {"cellphone", 22}, {"workphone", 22}, {"businessphone", 22},
    {"name", 23}, {"fullname", 23}, {"displayname", 23},
};
constexpr int k_name_count = static_cast<int>(sizeof k_names / sizeof k_names[0]);

std::string name_key(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') key += static_cast<char>(c + 32);
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
  }
  return key;
}

// The rank of a name in the table, or -1.
int name_rank(std::string_view name) {
  const std::string key = name_key(name);
  for (int i = 0; i < k_name_count; ++i)
    if (key == k_names[i].name) return i;
  return -1;
}

char* field_at(AddressForm& form, int field) { return form.data() + k_address_field[field].offset; }

bool field_blank(const AddressForm& form, int field) {
  const char* p = form.data() + k_address_field[field].offset;
  for (int i = 0; i < k_address_field[field].width; ++i)
    if (p[i] != ' ') return false;
  return true;
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Puts text into an empty field; false when something of it is lost.
bool put(AddressForm& form, int field, std::string_view text) {
  if (text.empty()) return true;
  if (!field_blank(form, field)) return false;
  const size_t width = static_cast<size_t>(k_address_field[field].width);
  std::memcpy(field_at(form, field), text.data(), std::min(width, text.size()));
  return text.size() <= width;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  while (lines.size() > 1 && trim_right(lines.back()).empty()) lines.pop_back();
  return lines;
}

// A street or the comments: the lines go to the first empty line of the
// group at or after the target, and on from there.
bool put_lines(AddressForm& form, int target, int last, std::string_view text) {
  int start = target;
  while (start <= last && !field_blank(form, start)) ++start;
  bool whole = true;
  const std::vector<std::string_view> lines = split_lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = trim_right(lines[i]);
    if (line.empty()) continue;
    const int field = start + static_cast<int>(i);
    if (field > last) {
      whole = false;
      continue;
    }
    whole = put(form, field, line) && whole;
  }
  return whole;
}

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 12345-6789, 12345 6789 and 123456789 fill zip and extension; so does any
// value with one hyphen and at most 5 and 4 characters around it, which is
// how export writes a zip with its extension.
bool put_zip(AddressForm& form, std::string_view text) {
  std::string_view zip = text, extension;
  const size_t hyphen = text.find('-');
  if (hyphen != std::string::npos && text.find('-', hyphen + 1) == std::string::npos && hyphen <= 5 &&
      text.size() - hyphen - 1 <= 4) {
    zip = text.substr(0, hyphen);
    extension = text.substr(hyphen + 1);
  } else if (text.size() == 10 && text[5] == ' ' && all_digits(text.substr(0, 5)) && all_digits(text.substr(6))) {
    zip = text.substr(0, 5);
    extension = text.substr(6);
  } else if (text.size() == 9 && all_digits(text)) {
    zip = text.substr(0, 5);
    extension = text.substr(5);
  }
  const bool a = put(form, k_zip, zip);
  const bool b = put(form, k_zip_extension, extension);
  return a && b;
}

// A US number: 555-123-4567 as its three parts (as export writes them, each
// kept as it is), else its digits, without a leading 1, as 3-3-4 or 3-4.
bool put_phone(AddressForm& form, std::string_view value) {
  std::string_view text = value;
  bool whole = true;
  const size_t more = text.find(" ::: ");  // several numbers in one column
  if (more != std::string::npos) {
    text = text.substr(0, more);
    whole = false;
  }
  if (!field_blank(form, k_area) || !field_blank(form, k_exchange) || !field_blank(form, k_number)) return false;
  const size_t h1 = text.find('-');
  const size_t h2 = h1 == std::string::npos ? h1 : text.find('-', h1 + 1);
  if (h2 != std::string::npos && text.find('-', h2 + 1) == std::string::npos && h1 <= 3 && h2 - h1 - 1 <= 3 &&
      text.size() - h2 - 1 <= 4 && text.find_first_of(" ()+.") == std::string::npos) {
    put(form, k_area, text.substr(0, h1));
    put(form, k_exchange, text.substr(h1 + 1, h2 - h1 - 1));
    put(form, k_number, text.substr(h2 + 1));
    return whole;
  }
  std::string digits;
  bool other = false;  // letters, an extension: more than a number
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
    else if (!std::strchr(" ()-+./", c)) other = true;
  }
  if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
  if (digits.size() == 7) {
    put(form, k_exchange, digits.substr(0, 3));
    put(form, k_number, digits.substr(3));
    return whole && !other;
  }
  if (digits.size() != 10) whole = false;
  digits.resize(std::min<size_t>(digits.size(), 10));
  put(form, k_area, digits.substr(0, std::min<size_t>(3, digits.size())));
  if (digits.size() > 3) put(form, k_exchange, digits.substr(3, std::min<size_t>(3, digits.size() - 3)));
  if (digits.size() > 6) put(form, k_number, digits.substr(6));
  return whole && !other;
}

// "John Q. Public": the first word, the initial of a middle one, the last.
bool put_full_name(AddressForm& form, std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : std::string(text) + " ") {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (words.empty()) return true;
  bool whole = put(form, k_last_name, words.back());
  if (words.size() >= 2) whole = put(form, k_first_name, words.front()) && whole;
  if (words.size() >= 3) {
    const std::string& middle = words[1];
    put(form, k_middle_initial, middle.substr(0, 1));
    if (words.size() > 3 || !(middle.size() == 1 || (middle.size() == 2 && middle[1] == '.'))) whole = false;
  }
  return whole;
}

// Line breaks in a value for a one-line field read as blanks.
std::string one_line(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
  }
  return out;
}

}  // namespace

const char* target_name(int target) {
  if (target == k_target_phone) return "Phone (split)";
  if (target == k_target_full_name) return "Full Name (split)";
  if (target >= 1 && target <= k_address_fields) return k_field_name[target];
  return "(skip)";
}

const char* csv_field_name(int field) { return field >= 1 && field <= k_address_fields ? k_field_name[field] : ""; }

int target_for_name(std::string_view name) {
  const int rank = name_rank(name);
  return rank < 0 ? k_target_skip : k_names[rank].target;
}

std::vector<int> default_column_map(const std::vector<std::string>& names) {
  std::vector<int> map(names.size(), k_target_skip);
  std::vector<int> best(k_import_targets, -1);  // the column of each target
  std::vector<int> best_rank(k_import_targets, k_name_count);
  for (size_t c = 0; c < names.size(); ++c) {
    const int rank = name_rank(names[c]);
    if (rank < 0) continue;
    const int t = k_names[rank].target;
    if (rank < best_rank[t]) {
      best_rank[t] = rank;
      best[t] = static_cast<int>(c);
    }
  }
  for (int t = 1; t < k_import_targets; ++t)
    if (best[t] >= 0) map[static_cast<size_t>(best[t])] = t;
  return map;
}

void map_row(const std::vector<std::string>& values, const std::vector<int>& map, AddressForm& form,
             std::vector<CutValue>& cuts) {
  form = blank_form();
  std::vector<size_t> full_names;
  std::string converted, flat;
  for (size_t c = 0; c < values.size() && c < map.size(); ++c) {
    const int t = map[c];
    if (t == k_target_skip || values[c].empty()) continue;
    if (t == k_target_full_name) {
      full_names.push_back(c);
      continue;
    }
    // ASCII, as most text is, needs no copy.
    std::string_view text = values[c];
    if (!std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<uint8_t>(ch) < 0x80; })) {
      converted = utf8_to_cp437_letters(text);
      text = converted;
    }
    text = trim_right(text);
    if (text.empty()) continue;
    bool whole;
    if (t >= k_street_first && t <= k_street_last) whole = put_lines(form, t, k_street_last, text);
    else if (t >= k_comment_first && t <= k_comment_last) whole = put_lines(form, t, k_comment_last, text);
    else if (t == k_zip) whole = put_zip(form, text);
    else if (t == k_target_phone) whole = put_phone(form, text);
    else if (text.find_first_of("\r\n") == std::string_view::npos) whole = put(form, t, text);
    else {
      flat = one_line(text);
      whole = put(form, t, trim_right(flat));
    }
    if (!whole) cuts.push_back({c, values[c]});
  }
  // A full name is what a row without a first and a last name has instead.
  for (size_t c : full_names) {
    if (!field_blank(form, k_first_name) || !field_blank(form, k_last_name)) break;
    flat = one_line(utf8_to_cp437_letters(values[c]));
    if (!put_full_name(form, trim_right(flat))) cuts.push_back({c, values[c]});
  }
}

bool form_is_blank(const AddressForm& form) {
  for (int i = 0; i < k_form_used; ++i)
    if (form[static_cast<size_t>(i)] != ' ') return false;
  return true;
}
