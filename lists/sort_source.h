// The addresses a sort takes its keys from: read from the open database
// through the address cursor (a block at a time while the list names them
// in increasing order, as an automatic list does), and only the fields the
// keys need. Nothing is reported: what cannot be read gives spaces.
#pragma once

#include <cstdint>

#include "db/address_scan.h"
#include "lists/sort.h"
#include "shell/address_form.h"

class SortSource {
 public:
  // Takes the read buffer; false when it cannot be had.
  [[nodiscard]] bool begin(const SortKeys keys);
  // The key fields of address n into form (the rest stays as it is); a
  // deleted address, 0, or a number the database has not given out, as
  // spaces.
  void fetch(uint16_t n, AddressForm& form);

 private:
  void blank_fields(AddressForm& form) const;

  AddressScan scan_;
  int fields_[k_sort_keys] = {};
  int field_count_ = 0;
};
