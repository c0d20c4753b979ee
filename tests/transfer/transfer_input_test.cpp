#include "transfer/transfer_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A read that fails after the first bytes is told apart from the file's end,
// so an import does not take it for a complete file.
TEST(TransferInput, AReadErrorIsNoEndOfFile) {
  for (const bool fails : {false, true}) {
    TransferInput in;
    int calls = 0;
    in.read_raw = [&calls, fails](uint8_t* out, size_t n) -> long {
      if (calls++ > 0) return fails ? -1 : 0;
      const std::string first = "abc";
      std::memcpy(out, first.data(), std::min(n, first.size()));
      return static_cast<long>(first.size());
    };
    uint8_t got[8] = {};
    EXPECT_EQ(input_take(in, got, sizeof got), 3u) << fails;
    EXPECT_EQ(input_get(in), -1) << fails;
    EXPECT_EQ(in.read_failed, fails);
  }
}

}  // namespace
