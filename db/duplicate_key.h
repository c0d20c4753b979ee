// The comparison key of an address, used only to tell whether two addresses
// name the same person or the same door: names upper-cased without accents
// or punctuation, nicknames brought to their given name, street line 1 with
// the postal abbreviations, zip code on its five digits. Nothing stored
// changes; the key lives only while addresses are compared.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "db/records.h"

struct DuplicateKey {
  uint16_t number = 0;
  std::string last;        // letters and digits only, blanks dropped
  std::string first;       // the same, as typed
  std::string given;       // first, or the given name its nickname stands for
  char middle = ' ';       // a letter or a blank
  std::string house;       // the house number, exact ("12", "12A"); empty when none
  std::string street;      // the rest of street line 1, abbreviated, one blank between words
  std::string zip5;        // the zip code's digits, at most five
  std::string phone;       // the phone's digits when there are at least seven
};

// Code page 437 text as the words a comparison sees: upper case, accents
// taken off (ß as SS, æ as AE), letters and digits only; a blank, comma,
// hyphen or slash separates words, other marks are dropped; "#" stands as a
// word of its own. Words are joined by one blank.
std::string compare_words(std::string_view cp437);

// A name for comparing: compare_words without the blanks ("Mc Donald" and
// "McDonald", "O'Brien" and "OBrien" compare equal).
std::string compare_name(std::string_view cp437);

// The given name a nickname stands for ("BOB" -> "ROBERT"); name itself when
// it is no nickname of the table. name is a compare_name.
std::string given_name(const std::string& name);

// Street line 1 split into its house number (the first word when it starts
// with a digit, kept exact) and the rest, with the street-suffix,
// directional and unit abbreviations ("Street" -> ST, "North" -> N,
// "Apartment" and "#" -> APT).
void normalize_street(std::string_view cp437, std::string* house, std::string* street);

// The one abbreviation a word of a street line is written as, or the word.
std::string_view street_abbreviation(std::string_view word);

DuplicateKey duplicate_key(uint16_t number, const AddressRecord& r);

// The door an address goes to: house number, street and zip code; empty when
// street line 1 or the zip code is blank (no door is known).
std::string household_key(const DuplicateKey& k);
