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
// One UTF-8 character of text at *i, which then moves past it; false (and
// *i unchanged) for a malformed, overlong or surrogate sequence.
bool decode_utf8(const std::string& text, size_t* i, char32_t* out);
// UTF-8 text (a command-line word) in code page 437, as typing it would give:
// characters the code page lacks are dropped, bytes that are not UTF-8 kept.
std::string utf8_to_cp437(const std::string& text);
