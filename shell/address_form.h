// The 21 fields of an address as it is edited, shown, printed, selected,
// sorted and transferred: blank-padded fixed-width text in one 300-byte buffer.
#pragma once

#include <array>

constexpr int k_form_size = 300;
constexpr int k_form_used = 271;
constexpr int k_address_fields = 21;

using AddressForm = std::array<char, k_form_size>;

struct AddressFieldInfo {
  int width;
  int offset;  // in the form
};

// Field numbers 1-21; entry 0 is unused.
constexpr AddressFieldInfo k_address_field[k_address_fields + 1] = {
    {0, 0},
    {10, 0},    // 1 Title
    {15, 10},   // 2 First name
    {1, 25},    // 3 Middle initial
    {20, 26},   // 4 Last name
    {30, 46},   // 5 Street line 1
    {30, 76},   // 6 Street line 2
    {30, 106},  // 7 Street line 3
    {20, 136},  // 8 City
    {2, 156},   // 9 State
    {5, 158},   // 10 Zip code
    {4, 163},   // 11 Zip extension
    {3, 167},   // 12 Phone area code
    {3, 170},   // 13 Phone exchange
    {4, 173},   // 14 Phone number
    {1, 177},   // 15-18 List indicators
    {1, 178},
    {1, 179},
    {1, 180},
    {30, 181},  // 19-21 Comment lines
    {30, 211},
    {30, 241},
};

inline AddressForm blank_form() {
  AddressForm f;
  f.fill(' ');
  return f;
}
