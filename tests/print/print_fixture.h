// Small forms and addresses for the printing tests.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "db/address_fields.h"
#include "print/form_file.h"
#include "shell/address_form.h"

// A form of the given layout rows (each padded to w), one across unless told.
inline FormSpec make_form(const std::vector<std::string>& rows, int w, int across = 1, int between = 0) {
  FormSpec f;
  clear_form(f);
  f.forms_across = across;
  f.spaces_between = between;
  f.spaces_across = w;
  f.lines_per_form = static_cast<int>(rows.size());
  allocate_layout(f);
  for (size_t r = 0; r < rows.size(); ++r)
    std::memcpy(f.layout.get() + r * static_cast<size_t>(w), rows[r].data(), std::min(rows[r].size(), size_t(w)));
  return f;
}

// An address with the given fields (number 1-21, text) set, the rest blank.
inline AddressForm address_with(std::initializer_list<std::pair<int, std::string>> fields) {
  AddressForm a = blank_form();
  for (const auto& [n, text] : fields) {
    const AddressField& f = k_address_field[n];
    std::memcpy(&a[static_cast<size_t>(f.offset)], text.data(), std::min<size_t>(text.size(), size_t(f.width)));
  }
  return a;
}

// Field numbers.
namespace fld {
constexpr int title = 1, first = 2, middle = 3, last = 4, street1 = 5, street2 = 6, street3 = 7, city = 8, state = 9,
              zip = 10, zip_ext = 11, area = 12, exchange = 13, number = 14, list1 = 15, comment1 = 19;
}
