#include "db/address_fields.h"
#include "platform/ascii.h"

namespace {

// The first field whose code of that kind is the given one: codes are
// compared without regard to case.
int field_with(char AddressField::*kind, char code) {
  code = ascii_upcase(code);
  if (code == 0) return 0;
  for (int f = 1; f <= k_address_fields; ++f)
    if (k_address_field[f].*kind == code) return f;
  return 0;
}

}  // namespace

int select_code_field(char code) { return field_with(&AddressField::select_code, code); }
int sort_code_field(char code) { return field_with(&AddressField::sort_code, code); }
int layout_code_field(char code) { return field_with(&AddressField::layout_code, code); }

int find_length(int field) {
  if (field < 1 || field > k_address_fields) return 0;
  return field == 10 ? k_address_field[10].width + k_address_field[11].width : k_address_field[field].width;
}
