// Shared by the import reader fuzz targets: the first two bytes choose the
// record layout, the rest is the file. Every address read must fit its form
// and every read must end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transfer/import_reader.h"

inline RecordLayout fuzz_layout(uint8_t a, uint8_t b) {
  RecordLayout l = default_layout();
  l.count = 1 + a % k_address_fields;
  for (int i = 0; i < k_address_fields; ++i) l.order[i] = static_cast<uint8_t>(1 + (i * 5 + a / 21) % k_address_fields);
  for (int f = 1; f <= k_address_fields; ++f) l.size[f] = static_cast<uint8_t>((b * f + f) % 100);
  for (int c = 0; c < k_max_columns; ++c) l.column_field[c] = static_cast<uint8_t>((a + b * c) % (k_address_fields + 1));
  return l;
}

inline void fuzz_import(const uint8_t* data, size_t size, TransferFamily family, uint8_t delimiter,
                        uint8_t terminator) {
  if (size < 2) return;
  const RecordLayout layout = fuzz_layout(data[0], data[1]);
  const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
  ImportReader r;
  start_import(r, family, delimiter, terminator, [file] { return input_from_bytes(file); });
  AddressForm form;
  size_t addresses = 0;
  for (;;) {
    form.fill('\x01');
    const ReadOutcome o = read_import_address(r, layout, form);
    if (o != ReadOutcome::address) break;
    // The form is blank-filled before each address: no byte keeps the fill.
    for (int i = 0; i < k_form_used; ++i)
      if (form[i] == '\x01' && file.find('\x01') == std::string_view::npos) std::abort();
    // Every address takes at least one byte of the file.
    if (++addresses > file.size() + 1) std::abort();
  }
}
