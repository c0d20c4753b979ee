// libFuzzer target: vCard files over any bytes. Built and run by tools/fuzz.sh.
#include "tests/fuzz/row_import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_row_import(data, size, RowFormat::vcard);
  return 0;
}
