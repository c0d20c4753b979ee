// The 21 fields of an address: where each lies in the AddressForm and in the
// stored AddressRecord, and the letters and numbers that name it on the other
// screens (selection criteria, sort keys, form layouts, transfer layouts).
// Every reader of a field's place takes it from here.
#pragma once

#include <array>
#include <cstddef>

#include "shell/address_form.h"

struct AddressField {
  const char* name;
  int width;          // characters in the form
  int offset;         // in the AddressForm
  int record_offset;  // in the AddressRecord; -1 for a long field
  int long_field;     // index into AddressRecord::long_field; -1 for a short field
  // The one-character names of the field. 0: the field has none of that
  // kind (it is read as part of another field's code, or not at all). The
  // width is how many characters, from the field's start, the code reads:
  // Z reads Zip code and extension, P the three phone parts.
  char select_code;
  int select_width;
  char sort_code;
  int sort_width;
  char layout_code;
  int layout_width;
};

// The transfer field number of a field is its number here. Entry 0 is unused.
constexpr AddressField k_address_field[k_address_fields + 1] = {
    {"", 0, 0, -1, -1, 0, 0, 0, 0, 0, 0},
    {"Title", 10, 0, 0, -1, 'T', 10, 'T', 10, 'T', 10},
    {"First name", 15, 10, 10, -1, 'F', 15, 'F', 15, 'F', 15},
    {"Middle initial", 1, 25, 25, -1, 0, 0, 0, 0, 'M', 1},
    {"Last name", 20, 26, 26, -1, 'L', 20, 'L', 15, 'L', 20},
    {"Street line 1", 30, 46, 46, -1, '1', 20, '1', 15, '1', 30},
    {"Street line 2", 30, 76, -1, 0, '2', 20, '2', 15, '2', 30},
    {"Street line 3", 30, 106, -1, 1, '3', 20, '3', 15, '3', 30},
    {"City", 20, 136, 76, -1, 'C', 20, 'C', 15, 'C', 20},
    {"State", 2, 156, 96, -1, 'S', 2, 'S', 2, 'S', 2},
    {"Zip code", 5, 158, 98, -1, 'Z', 9, 'Z', 9, 'Z', 9},
    {"Zip extension", 4, 163, 103, -1, '9', 4, 0, 0, 0, 0},
    {"Phone area code", 3, 167, 107, -1, 'A', 3, 'A', 3, 'P', 10},
    {"Phone exchange", 3, 170, 110, -1, 0, 0, 0, 0, 0, 0},
    {"Phone number", 4, 173, 113, -1, 0, 0, 0, 0, 0, 0},
    {"List indicator 1", 1, 177, 117, -1, 'V', 1, 'V', 1, 'V', 1},
    {"List indicator 2", 1, 178, 118, -1, 'W', 1, 'W', 1, 'W', 1},
    {"List indicator 3", 1, 179, 119, -1, 'X', 1, 'X', 1, 'X', 1},
    {"List indicator 4", 1, 180, 120, -1, 'Y', 1, 'Y', 1, 'Y', 1},
    {"Comment line 1", 30, 181, -1, 2, '4', 20, '4', 15, '4', 30},
    {"Comment line 2", 30, 211, -1, 3, '5', 20, '5', 15, '5', 30},
    {"Comment line 3", 30, 241, -1, 4, '6', 20, '6', 15, '6', 30},
};

// Selection criteria and form layouts name the address number with it; it
// is no field of the form.
constexpr char k_address_number_code = '#';

// The field numbers of the long fields, in AddressRecord::long_field order.
constexpr std::array<int, 5> long_field_numbers() {
  std::array<int, 5> numbers{};
  for (int f = 1; f <= k_address_fields; ++f)
    if (k_address_field[f].long_field >= 0) numbers[static_cast<size_t>(k_address_field[f].long_field)] = f;
  return numbers;
}
constexpr std::array<int, 5> k_long_field_number = long_field_numbers();

// The field a code names (upper or lower case), or 0. '#' names no field.
int select_code_field(char code);
int sort_code_field(char code);
int layout_code_field(char code);

// Find searches the Zip code together with its extension.
int find_length(int field);
