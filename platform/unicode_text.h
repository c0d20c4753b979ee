// Letters of any alphabet brought down to what our fields hold: the same
// letter without its accent, through the Unicode tables of utf8proc. Import
// uses it for code page 437 text, and comparisons of names use it to treat
// "Müller" and "Muller" alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The letter of u without its accents and other marks (U+0151 ő -> o,
// U+1E9E -> itself when it has no simpler form). A mark on its own gives 0.
char32_t base_letter(char32_t u);

// UTF-8 text with the marks taken off its letters ("Müller" -> "Muller");
// the rest stays as it is, composed. Bytes that are no UTF-8 stay too.
std::string strip_accents(std::string_view utf8);

// The code page 437 byte of u: its own, else that of its base letter, else
// '?'. Marks give 0 (nothing to write).
uint8_t cp437_letter(char32_t u);

// UTF-8 text as code page 437, composed first so that a letter followed by
// a combining accent finds its precomposed form (e + U+0301 -> é). A byte
// that is no UTF-8 gives '?'.
std::string utf8_to_cp437_letters(std::string_view utf8);
