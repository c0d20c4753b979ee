#include "db/duplicate_key.h"

#include <array>
#include <unordered_map>

#include "db/nicknames.h"
#include "db/postal_words.h"
#include "platform/cp437.h"
#include "platform/unicode_text.h"

namespace {

// What each code page 437 byte counts as in a comparison: letters and
// digits as upper-case ASCII (accents taken off), a separator as a blank,
// anything else as nothing.
struct FoldTable {
  std::array<char, 256> letter{};  // 0: nothing
  std::array<std::string_view, 256> text;
};

FoldTable make_fold_table() {
  FoldTable t;
  for (int c = 0; c < 256; ++c) {
    const auto i = static_cast<size_t>(c);
    char32_t u = c < 128 ? static_cast<char32_t>(c) : base_letter(cp437_to_unicode(static_cast<uint8_t>(c)));
    if (u >= U'a' && u <= U'z') u = u - U'a' + U'A';
    if ((u >= U'A' && u <= U'Z') || (u >= U'0' && u <= U'9')) {
      t.letter[i] = static_cast<char>(u);
    } else if (c == ' ' || c == ',' || c == '-' || c == '/' || c == ';' || c == ':' || c == '\t') {
      t.letter[i] = ' ';
    } else if (c == '#') {
      t.letter[i] = '#';
    }
  }
  return t;
}

const FoldTable& fold_table() {
  static const FoldTable table = [] {
    static FoldTable t = make_fold_table();
    for (size_t i = 0; i < 256; ++i)
      if (t.letter[i] != 0) t.text[i] = std::string_view(&t.letter[i], 1);
    // Letters Unicode writes as two.
    t.text[0xE1] = "SS";  // ß
    t.text[0x91] = "AE";  // æ
    t.text[0x92] = "AE";  // Æ
    return t;
  }();
  return table;
}

template <size_t N>
std::string_view trimmed(const std::array<char, N>& field) {
  size_t n = N;
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == 0)) --n;
  return std::string_view(field.data(), n);
}

const std::unordered_map<std::string_view, std::string_view>& street_words() {
  static const std::unordered_map<std::string_view, std::string_view> words = [] {
    std::unordered_map<std::string_view, std::string_view> m;
    // A word in two tables takes the first: units, then directionals.
    for (const PostalWord& w : unit_designator_words()) m.emplace(w.word, w.abbreviation);
    for (const PostalWord& w : directional_words()) m.emplace(w.word, w.abbreviation);
    for (const PostalWord& w : street_suffix_words()) m.emplace(w.word, w.abbreviation);
    return m;
  }();
  return words;
}

const std::unordered_map<std::string_view, std::string_view>& nicknames() {
  static const std::unordered_map<std::string_view, std::string_view> names = [] {
    std::unordered_map<std::string_view, std::string_view> m;
    for (const Nickname& n : nickname_table()) m.emplace(n.nickname, n.given);
    return m;
  }();
  return names;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string compare_words(std::string_view cp437) {
  const FoldTable& fold = fold_table();
  std::string out;
  out.reserve(cp437.size());
  bool gap = false;
  for (const char ch : cp437) {
    const std::string_view t = fold.text[static_cast<uint8_t>(ch)];
    if (t.empty()) continue;
    if (t == " ") {
      gap = true;
      continue;
    }
    // "#" stands alone: "#12" is "# 12".
    const bool hash = t == "#";
    if ((gap || hash || (!out.empty() && out.back() == '#')) && !out.empty()) out += ' ';
    gap = false;
    out += t;
  }
  return out;
}

std::string compare_name(std::string_view cp437) {
  std::string words = compare_words(cp437);
  std::string out;
  out.reserve(words.size());
  for (const char c : words)
    if (c != ' ' && c != '#') out += c;
  return out;
}

std::string given_name(const std::string& name) {
  const auto& table = nicknames();
  const auto it = table.find(name);
  return it == table.end() ? name : std::string(it->second);
}

std::string_view street_abbreviation(std::string_view word) {
  const auto& table = street_words();
  const auto it = table.find(word);
  return it == table.end() ? word : it->second;
}

void normalize_street(std::string_view cp437, std::string* house, std::string* street) {
  const std::string words = compare_words(cp437);
  house->clear();
  street->clear();
  size_t i = 0;
  bool first = true;
  while (i < words.size()) {
    size_t end = words.find(' ', i);
    if (end == std::string::npos) end = words.size();
    const std::string_view word(words.data() + i, end - i);
    i = end + 1;
    if (first && is_digit(word[0])) {
      *house = word;
    } else {
      if (!street->empty()) *street += ' ';
      *street += street_abbreviation(word);
    }
    first = false;
  }
}

DuplicateKey duplicate_key(uint16_t number, const AddressRecord& r) {
  DuplicateKey k;
  k.number = number;
  k.last = compare_name(trimmed(r.last_name));
  k.first = compare_name(trimmed(r.first_name));
  k.given = given_name(k.first);
  const std::string middle = compare_name(trimmed(r.middle_initial));
  k.middle = middle.empty() ? ' ' : middle[0];
  normalize_street(trimmed(r.street1), &k.house, &k.street);
  for (const char c : r.zip)
    if (is_digit(c) && k.zip5.size() < 5) k.zip5 += c;
  std::string phone;
  for (const char c : r.phone_area) if (is_digit(c)) phone += c;
  for (const char c : r.phone_exchange) if (is_digit(c)) phone += c;
  for (const char c : r.phone_number) if (is_digit(c)) phone += c;
  if (phone.size() >= 7) k.phone = phone;
  return k;
}

std::string household_key(const DuplicateKey& k) {
  if ((k.house.empty() && k.street.empty()) || k.zip5.empty()) return {};
  std::string key = k.house;
  key += '|';
  key += k.street;
  key += '|';
  key += k.zip5;
  return key;
}
