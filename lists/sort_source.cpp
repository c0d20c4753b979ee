#include "lists/sort_source.h"

#include <cstring>

#include "db/address_fields.h"

bool SortSource::begin(const SortKeys keys) {
  field_count_ = sort_keys_in_force(keys);
  bool long_fields = false;
  for (int i = 0; i < field_count_; ++i) {
    fields_[i] = sort_key_field(keys[i].code);
    long_fields = long_fields || k_address_field[fields_[i]].long_field >= 0;
  }
  return scan_.begin(long_fields);
}

void SortSource::blank_fields(AddressForm& form) const {
  for (int i = 0; i < field_count_; ++i) {
    const AddressField& f = k_address_field[fields_[i]];
    std::memset(form.data() + f.offset, ' ', static_cast<size_t>(f.sort_width));
  }
}

void SortSource::fetch(uint16_t n, AddressForm& form) {
  // A number past the file's end gives spaces without a word: the sort
  // reports nothing of what it reads.
  if (n == 0 || n >= scan_.end() || !scan_.at(n) || scan_.deleted()) {
    blank_fields(form);
    return;
  }
  // The Zip code's nine characters include its extension, which lies after
  // it in the record as in the form.
  for (int i = 0; i < field_count_; ++i) {
    const AddressField& f = k_address_field[fields_[i]];
    std::memcpy(form.data() + f.offset, scan_.field(fields_[i]), static_cast<size_t>(f.sort_width));
  }
}
