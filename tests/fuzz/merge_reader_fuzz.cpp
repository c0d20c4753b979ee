// libFuzzer target: the import reader of the merge family over any bytes.
// Built and run by tools/fuzz.sh.
#include "tests/fuzz/transfer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_import(data, size, TransferFamily::merge, 18, 5);
  return 0;
}
