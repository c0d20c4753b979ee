// Code page 437 <-> Unicode.
#pragma once

#include <cstdint>
#include <string>

// NUL shows as a blank.
char32_t cp437_to_unicode(uint8_t c);
// The CP437 code of u, or -1 when code page 437 has no such character.
int unicode_to_cp437(char32_t u);
void append_utf8(std::string& out, char32_t u);
// An ASCII look-alike of c for a terminal that is not UTF-8.
char ascii_fallback(uint8_t c);
