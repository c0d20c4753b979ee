#include "db/address_codec.h"

#include <cstring>

#include "db/db_state.h"
#include "db/record_io.h"
#include "shell/messages.h"

namespace {

template <size_t N>
void from_form(const AddressForm& form, int field, std::array<char, N>& target) {
  std::memcpy(target.data(), form.data() + k_address_field[field].offset, N);
}

template <size_t N>
void to_form(const std::array<char, N>& source, AddressForm& form, int field) {
  std::memcpy(form.data() + k_address_field[field].offset, source.data(), N);
}

char upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Sound digit of each letter A-Z.
constexpr int k_letter_digit[26] = {0, 1, 2, 3, 0, 1, 2, 0, 0, 2, 2, 4, 5,
                                    5, 0, 1, 2, 6, 2, 3, 0, 1, 0, 2, 0, 2};

}  // namespace

void pack_address(const AddressForm& form) {
  AddressRecord& r = current_record;
  from_form(form, 1, r.title);
  from_form(form, 2, r.first_name);
  from_form(form, 3, r.middle_initial);
  from_form(form, 4, r.last_name);
  from_form(form, 5, r.street1);
  from_form(form, 8, r.city);
  from_form(form, 9, r.state);
  // Zip and extension, the phone parts and the list indicators lie side by
  // side in the form as in the record.
  from_form(form, 10, r.zip);
  from_form(form, 11, r.zip_ext);
  from_form(form, 12, r.phone_area);
  from_form(form, 13, r.phone_exchange);
  from_form(form, 14, r.phone_number);
  from_form(form, 15, r.list_indicators);
  from_form(form, 4, lastname_text);
  for (int i = 0; i < k_long_fields; ++i) from_form(form, k_long_field_number[i], long_field_texts[i]);
  r.sound_code = sound_code(lastname_text.data(), 20);
}

void unpack_address(AddressForm& form) {
  const AddressRecord& r = current_record;
  form.fill(' ');
  to_form(r.title, form, 1);
  to_form(r.first_name, form, 2);
  to_form(r.middle_initial, form, 3);
  to_form(r.last_name, form, 4);
  to_form(r.street1, form, 5);
  to_form(r.city, form, 8);
  to_form(r.state, form, 9);
  to_form(r.zip, form, 10);
  to_form(r.zip_ext, form, 11);
  to_form(r.phone_area, form, 12);
  to_form(r.phone_exchange, form, 13);
  to_form(r.phone_number, form, 14);
  to_form(r.list_indicators, form, 15);
  for (int i = 0; i < k_long_fields; ++i) {
    if (r.long_field[i] != 0 && read_long_field(r.long_field[i])) {
      to_form(long_field_buffer.text, form, k_long_field_number[i]);
    }
  }
}

void fetch_address(uint16_t n, AddressForm& form) {
  if (n == 0) {
    form.fill(' ');
    return;
  }
  read_address(current_record, n);
  if (current_record.status == k_status_deleted) {
    form.fill(' ');
  } else {
    unpack_address(form);
  }
}

uint32_t store_long_field(const char* text) {
  bool blank = true;
  for (size_t i = 0; i < k_long_field_size; ++i) blank = blank && text[i] == ' ';
  if (blank) return 0;
  std::memcpy(long_field_buffer.text.data(), text, k_long_field_size);
  const uint32_t number = control_record.next_long_field;
  if (!write_long_field(number)) {
    report_disk_full();
    return 0;
  }
  ++control_record.next_long_field;
  return number;
}

void store_long_fields() {
  for (int i = 0; i < k_long_fields; ++i) current_record.long_field[i] = store_long_field(long_field_texts[i].data());
}

int16_t sound_code(const char* text, int length) {
  int d[4] = {0, 0, 0, 0};
  int count = 0;
  int previous = -1;
  for (int i = 0; i < length && count < 4; ++i) {
    int v = static_cast<unsigned char>(upcase(text[i])) - 'A';
    if (v < 0 || v > 25) v = 0;  // every non-letter counts as an A
    if (v == previous) continue;
    // A zero digit is written but does not advance, so the next consonant
    // overwrites it.
    d[count] = k_letter_digit[v];
    previous = v;
    if (d[count] != 0) ++count;
  }
  // The first letter's place in the alphabet replaces its digit; a name that
  // starts with a vowel thereby loses its first consonant.
  d[0] = length > 0 ? static_cast<unsigned char>(upcase(text[0])) - 64 : -32;
  const int code = ((d[0] * 10 + d[1]) * 10 + d[2]) * 10 + d[3];
  return static_cast<int16_t>(static_cast<uint16_t>(code & 0xFFFF));
}
