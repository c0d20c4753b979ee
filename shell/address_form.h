// The 21 fields of an address as it is edited, shown, printed, selected,
// sorted and transferred: blank-padded fixed-width text in one 300-byte buffer.
#pragma once

#include <array>

constexpr int k_form_size = 300;
constexpr int k_form_used = 271;
constexpr int k_address_fields = 21;

using AddressForm = std::array<char, k_form_size>;

// Where each field lies in the form, and what else names it:
// db/address_fields.h.

inline AddressForm blank_form() {
  AddressForm f;
  f.fill(' ');
  return f;
}
