#include "db/address_codec.h"

#include <cstring>

#include "db/address_fields.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "shell/messages.h"
#include "platform/ascii.h"

namespace {

// Sound digit of each letter A-Z.
constexpr int k_letter_digit[26] = {0, 1, 2, 3, 0, 1, 2, 0, 0, 2, 2, 4, 5,
                                    5, 0, 1, 2, 6, 2, 3, 0, 1, 0, 2, 0, 2};

}  // namespace

void pack_address(const AddressForm& form) {
  AddressRecord& r = current_record;
  // Zip and extension, the phone parts and the list indicators lie side by
  // side in the form as in the record.
  for_each_short_field(r, [&form](int field, auto& text) {
    std::memcpy(text.data(), form.data() + k_address_field[field].offset, text.size());
  });
  std::memcpy(lastname_text.data(), r.last_name.data(), lastname_text.size());
  for (int i = 0; i < k_long_fields; ++i)
    std::memcpy(long_field_texts[i].data(), form.data() + k_address_field[k_long_field_number[i]].offset, k_long_field_size);
  r.sound_code = sound_code(lastname_text.data(), static_cast<int>(lastname_text.size()));
}

void unpack_short_fields(const AddressRecord& r, AddressForm& form) {
  form.fill(' ');
  for_each_short_field(r, [&form](int field, const auto& text) {
    std::memcpy(form.data() + k_address_field[field].offset, text.data(), text.size());
  });
}

void put_long_field(int i, const char* text, AddressForm& form) {
  if (text) std::memcpy(form.data() + k_address_field[k_long_field_number[i]].offset, text, k_long_field_size);
}

void unpack_address(AddressForm& form) {
  const AddressRecord& r = current_record;
  unpack_short_fields(r, form);
  for (int i = 0; i < k_long_fields; ++i)
    if (r.long_field[i] != 0 && read_long_field(r.long_field[i])) put_long_field(i, long_field_buffer.text.data(), form);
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

uint32_t store_long_field(const char* text, std::vector<LongFieldBlock>* pending) {
  bool blank = true;
  for (size_t i = 0; i < k_long_field_size; ++i) blank = blank && text[i] == ' ';
  if (blank) return 0;
  const uint32_t number = control_record.next_long_field;
  if (pending) {
    LongFieldBlock b;
    std::memcpy(b.data(), text, k_long_field_size);
    pending->push_back(b);
  } else {
    std::memcpy(long_field_buffer.text.data(), text, k_long_field_size);
    if (!write_long_field(number)) {
      report_disk_full();
      return 0;
    }
  }
  ++control_record.next_long_field;
  return number;
}

void store_long_fields(std::vector<LongFieldBlock>* pending) {
  for (int i = 0; i < k_long_fields; ++i)
    current_record.long_field[i] = store_long_field(long_field_texts[i].data(), pending);
}

int16_t sound_code(const char* text, int length) {
  int d[4] = {0, 0, 0, 0};
  int count = 0;
  int previous = -1;
  for (int i = 0; i < length && count < 4; ++i) {
    int v = static_cast<unsigned char>(ascii_upcase(text[i])) - 'A';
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
  d[0] = length > 0 ? static_cast<unsigned char>(ascii_upcase(text[0])) - 64 : -32;
  const int code = ((d[0] * 10 + d[1]) * 10 + d[2]) * 10 + d[3];
  return static_cast<int16_t>(static_cast<uint16_t>(code & 0xFFFF));
}
