// libFuzzer target: QNB.SET as read at start-up. A file that decodes must
// encode again to bytes that decode to the same record. Built and run by
// tools/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Settings s = default_settings();
  if (!decode_settings(bytes, &s)) return 0;
  const std::string once = encode_settings(s);
  Settings again = default_settings();
  if (!decode_settings(once, &again) || encode_settings(again) != once) std::abort();
  return 0;
}
