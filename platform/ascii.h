// Upper-casing as the program has always done it: a to z only, so codes 128
// to 255 and every other byte stay as they are.
#pragma once

#include <string>

inline char ascii_upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

inline int ascii_upcase(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

inline std::string ascii_upcased(std::string s) {
  for (char& c : s) c = ascii_upcase(c);
  return s;
}
