// libFuzzer target: the terminal key decoder over any bytes a terminal (or
// a paste) could send, with a few terminfo sequences taken from the input.
// Every call must consume input or end it, and give a key code in range.
// Built and run by tools/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  // First byte: how many of the following bytes make terminfo sequences.
  size_t at = 0;
  if (size > 0) {
    const size_t learned = data[0] % 16;
    at = 1;
    for (size_t i = 0; i < learned && at + 1 < size; ++i) {
      const size_t length = 1 + data[at] % 6;
      if (at + 1 + length > size) break;
      KeySequence seq;
      seq.bytes = "\x1B" + std::string(reinterpret_cast<const char*>(data + at + 1), length);
      seq.code = -static_cast<int>(data[at] % 140) - 1;
      decoder.terminfo_keys.push_back(seq);
      at += 1 + length;
    }
  }
  size_t pos = at;
  KeyByteSource in([&](int) { return pos < size ? static_cast<int>(data[pos++]) : -1; });
  // Each key takes at least one byte, so this many calls end the input.
  for (size_t calls = 0; calls <= size + 1; ++calls) {
    if (pos >= size && !in.has_put_back()) return 0;
    const KeyCode k = decode_key(decoder, in);
    if (k < -255 || k > 255) std::abort();
  }
  std::abort();  // the decoder stopped consuming its input
}
