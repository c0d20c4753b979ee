// The abbreviations of United States Postal Service Publication 28, Postal
// Addressing Standards: street suffixes (Appendix C1), directionals
// (section 233) and secondary unit designators (Appendix C2).
#pragma once
#include <span>
#include <string_view>

struct PostalWord {
  std::string_view word;          // as it may be written, upper case
  std::string_view abbreviation;  // the standard abbreviation
};

std::span<const PostalWord> street_suffix_words();
std::span<const PostalWord> directional_words();
std::span<const PostalWord> unit_designator_words();
