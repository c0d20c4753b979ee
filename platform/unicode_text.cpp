// Accent stripping and code page 437 letters through utf8proc.
#include "platform/unicode_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

#include "platform/cp437.h"

namespace {

// Letters with a stroke or of their own form, which Unicode does not
// decompose into a base letter and a mark.
char32_t undecomposed_base(char32_t u) {
  switch (u) {
    case 0x00D8: return U'O';  // Ø
    case 0x00F8: return U'o';
    case 0x0110: return U'D';  // Đ
    case 0x0111: return U'd';
    case 0x0126: return U'H';  // Ħ
    case 0x0127: return U'h';
    case 0x0131: return U'i';  // dotless i
    case 0x0141: return U'L';  // Ł
    case 0x0142: return U'l';
    case 0x0166: return U'T';  // Ŧ
    case 0x0167: return U't';
    default: return u;
  }
}

bool is_mark(char32_t u) {
  const utf8proc_category_t c = utf8proc_category(static_cast<utf8proc_int32_t>(u));
  return c == UTF8PROC_CATEGORY_MN || c == UTF8PROC_CATEGORY_MC || c == UTF8PROC_CATEGORY_ME;
}

// Runs utf8proc_map; false when the text is no valid UTF-8.
bool map_text(std::string_view text, utf8proc_option_t options, std::string& out) {
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                          static_cast<utf8proc_ssize_t>(text.size()), &mapped, options);
  if (n < 0) return false;
  out.assign(reinterpret_cast<const char*>(mapped), static_cast<size_t>(n));
  std::free(mapped);
  return true;
}

}  // namespace

char32_t base_letter(char32_t u) {
  if (u < 0x80) return u;
  if (u > 0x10FFFF) return u;
  if (is_mark(u)) return 0;
  utf8proc_int32_t parts[8];
  int boundclass = 0;
  const utf8proc_ssize_t n =
      utf8proc_decompose_char(static_cast<utf8proc_int32_t>(u), parts, 8,
                              static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK), &boundclass);
  // One letter left once the marks are gone; anything else keeps its form.
  if (n == 1) return undecomposed_base(static_cast<char32_t>(parts[0]));
  return undecomposed_base(u);
}

std::string strip_accents(std::string_view utf8) {
  std::string stripped;
  if (!map_text(utf8, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STRIPMARK), stripped))
    return std::string(utf8);
  std::string out;
  out.reserve(stripped.size());
  size_t i = 0;
  while (i < stripped.size()) {
    char32_t u = 0;
    if (!decode_utf8(stripped, &i, &u)) {
      out += stripped[i++];
      continue;
    }
    append_utf8(out, undecomposed_base(u));
  }
  return out;
}

uint8_t cp437_letter(char32_t u) {
  const int own = unicode_to_cp437(u);
  if (own >= 0) return static_cast<uint8_t>(own);
  const char32_t base = base_letter(u);
  if (base == 0) return 0;
  const int c = unicode_to_cp437(base);
  return c >= 0 ? static_cast<uint8_t>(c) : '?';
}

std::string utf8_to_cp437_letters(std::string_view utf8) {
  // Most text of an address book is ASCII, which is code page 437 as it is.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; }))
    return std::string(utf8);
  std::string composed;
  if (!map_text(utf8, UTF8PROC_COMPOSE, composed)) composed.assign(utf8);
  std::string out;
  out.reserve(composed.size());
  size_t i = 0;
  while (i < composed.size()) {
    char32_t u = 0;
    if (!decode_utf8(composed, &i, &u)) {
      out += '?';
      ++i;
      continue;
    }
    if (u == 0xFEFF) continue;  // a byte-order mark is no letter
    const uint8_t c = cp437_letter(u);
    if (c != 0) out += static_cast<char>(c);
  }
  return out;
}
