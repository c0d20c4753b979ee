// Telling UTF-8 files from code page 437 ones, and the letters between them.
#include "transfer/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TextScan scan_of(const std::string& bytes, size_t split = std::string::npos) {
  TextScan s;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t first = std::min(split, bytes.size());
  scan_text(s, p, first, '\n');
  scan_text(s, p + first, bytes.size() - first, '\n');
  finish_scan(s);
  return s;
}

TEST(CharsetTest, WhichFilesReadAsUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;
  } const cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBFplain\n", true},
      {"valid sequences", "Jos\xC3\xA9 M\xC3\xBCller\n", true},
      {"code page 437 letters", "Jos\x82 M\x81ller\n", false},
      {"no byte above 127 either way", "plain\n", false},
      {"an overlong form", "\xC0\x80\n", false},
      {"a surrogate", "\xED\xA0\x80\n", false},
      {"a sequence cut off at the end", "abc\xC3", false},
      {"a sequence cut off by a line end", "\xE2\x82\n\xAC", false},
      {"four-byte sequences", "\xF0\x9F\x98\x80\n", true},
      {"past the last code point", "\xF4\x90\x80\x80\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reads_as_utf8(scan_of(c.bytes)), c.utf8) << c.what;
    EXPECT_EQ(reads_as_utf8(scan_of(c.bytes, 4)), c.utf8) << c.what << " (fed in two pieces)";
  }
  EXPECT_EQ(scan_of("a\nb\n\nc").terminators, 3u);
}

TEST(CharsetTest, Utf8AsCodePage437) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp437;
  } const cases[] = {
      {"letters code page 437 has", "\xC3\xA9\xC3\xBC\xC3\xB1\xC3\x89", "\x82\x81\xA4\x90"},
      {"letters it lacks lose the accent", "\xC5\x91\xC5\x90\xC5\xA1\xC4\x8D\xC8\x99", "oOscs"},
      {"other characters", "\xE2\x82\xAC\xE4\xB8\xAD\xC3\x97", "???"},
      {"bytes that are no UTF-8", "a\xFF" "b\x80", "a?b?"},
      {"a sequence cut short", "\xE2\x82" "a", "?a"},
      {"the byte-order mark is dropped", "\xEF\xBB\xBF" "abc", "abc"},
      {"controls and ASCII stay", "a,\"b\"\r\n\x1a", "a,\"b\"\r\n\x1a"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_to_cp437(c.utf8), c.cp437) << c.what;

  std::string carry;
  std::string out = utf8_to_cp437("Jos\xC3", &carry);
  out += utf8_to_cp437("\xA9!", &carry);
  EXPECT_EQ(out, "Jos\x82!");
  EXPECT_TRUE(carry.empty());
}

TEST(CharsetTest, CodePage437AsUtf8) {
  EXPECT_EQ(cp437_to_utf8("Jos\x82 \x81\xA4\r\n\x12\x05\x1a"), "Jos\xC3\xA9 \xC3\xBC\xC3\xB1\r\n\x12\x05\x1a");
  for (int b = 128; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(one)), one) << b;
  }
}

}  // namespace
