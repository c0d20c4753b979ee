// Accents taken off letters, and code page 437 letters of any alphabet.
#include "platform/unicode_text.h"

#include <gtest/gtest.h>

namespace {

TEST(UnicodeTextTest, StripAccents) {
  struct Case {
    std::string in, out;
  } const cases[] = {
      {"M\xC3\xBCller", "Muller"},
      {"Fran\xC3\xA7oise Dvo\xC5\x99\xC3\xA1k", "Francoise Dvorak"},
      {"Jose\xCC\x81", "Jose"},             // a combining accent
      {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "Lodz"},  // a stroke Unicode does not decompose
      {"\xC3\x98stergaard", "Ostergaard"},
      {"Stra\xC3\x9F" "e", "Stra\xC3\x9F" "e"},  // a letter of its own stays
      {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
      {"plain", "plain"},
      {"bad \xFF byte", "bad \xFF byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(strip_accents(c.in), c.out) << c.in;
}

TEST(UnicodeTextTest, CodePage437Letters) {
  struct Case {
    std::string utf8, cp437;
  } const cases[] = {
      {"Jos\xC3\xA9 M\xC3\xBCller", "Jos\x82 M\x81ller"},  // letters the code page has
      {"Jose\xCC\x81", "Jos\x82"},                         // composed first
      {"\xC5\x91\xC5\xA1\xC4\x8D\xC8\x99\xE1\xBA\xBF", "oscse"},  // the base letter
      {"\xC5\x81\xC3\x98", "LO"},
      {"\xE2\x82\xAC\xE4\xB8\xAD", "??"},
      {"\xEF\xBB\xBF" "a\xFF", "a?"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_to_cp437_letters(c.utf8), c.cp437) << c.utf8;
  EXPECT_EQ(base_letter(U'\u0301'), 0u);
  EXPECT_EQ(cp437_letter(U'\u0301'), 0);
}

}  // namespace
