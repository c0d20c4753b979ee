// libFuzzer target: a fuzzed form file read by the form reader and, when it
// is accepted, one row of labels rendered from it for a fuzzed address.
// Built and run by tools/fuzz.sh.
//
// Input: 300 bytes of an address (its 21 fields), two bytes of an address
// number, then the form file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "print/form_file.h"
#include "print/label_render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t k_prefix = k_form_size + 2;
  if (size < k_prefix) return 0;
  AddressForm address;
  std::memcpy(address.data(), data, k_form_size);
  const uint16_t number = static_cast<uint16_t>(data[k_form_size] | data[k_form_size + 1] << 8);
  // An exact copy, so that a read past the form's end is caught.
  std::vector<uint8_t> file(data + k_prefix, data + size);
  FormSpec form;
  if (decode_form(file.data(), file.size(), &form) != FormRead::ok) return 0;
  // The row buffer as the Print Manager makes it.
  std::vector<char> row(static_cast<size_t>(form_row_buffer_size(form)));
  LabelRun run;
  start_label_run(run, 1, static_cast<unsigned>(number % 4 + 1));
  run.print_record = address;
  render_label_row(form, run, row.data(), number == 0 ? 1 : number);
  return 0;
}
