// The form file: bytes laid out by hand against the codec, and damaged files.
#include "print/form_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/print/print_fixture.h"

namespace {

// A form file byte by byte: mark, lock, 40 description bytes, the 14
// size characters, layout.
std::string form_bytes(char lock, const std::string& description, const std::string& sizes, const std::string& layout) {
  std::string b;
  b += '\x14';
  b += lock;
  b += description + std::string(40 - description.size(), ' ');
  b += sizes;
  b += layout;
  return b;
}

FormRead decode(const std::string& bytes, FormSpec* f) {
  return decode_form(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), f);
}

TEST(FormFile, ReadsTheNumbersAsTypedAndWritesTheSameBytes) {
  // Across 3, between blank, width " 7", lines between "1 ", height "02",
  // margin "  ", page "-5" (a minus reads as 0), top "09".
  const std::string bytes = form_bytes('\x09', "Three across", "3  71 02  -509", "@F L.. " "\"x\"ZZZZ");
  FormSpec f;
  ASSERT_EQ(decode(bytes, &f), FormRead::ok);
  EXPECT_EQ(f.lock, 9);
  EXPECT_EQ(std::string(f.description, 12), "Three across");
  const int numbers[8] = {f.forms_across,   f.spaces_between, f.spaces_across, f.lines_between,
                          f.lines_per_form, f.left_margin,    f.lines_per_page, f.top_margin};
  const std::vector<int> expected = {3, 0, 7, 1, 2, 0, 0, 9};
  EXPECT_EQ(std::vector<int>(numbers, numbers + 8), expected);
  EXPECT_EQ(std::string(f.layout.get(), 14), "@F L.. \"x\"ZZZZ");
  EXPECT_EQ(encode_form(f), bytes);
}

TEST(FormFile, DescriptionEndsAtNulOrControls) {
  std::string desc = "Labels";
  desc += '\0';
  desc += "junk";
  std::string bytes = form_bytes(0, desc, "1 1 0101      ", "L");
  bytes[2 + 39] = '\x1a';
  FormSpec f;
  ASSERT_EQ(decode(bytes, &f), FormRead::ok);
  EXPECT_EQ(std::string(f.description, 40), "Labels" + std::string(34, ' '));
}

TEST(FormFile, DamagedFilesAreRefusedWithoutReadingPastThem) {
  const std::string good = form_bytes(0, "Ok", "2110010200    ", std::string(20, 'L'));
  std::string wrong_mark = good;
  wrong_mark[0] = 21;
  struct Case {
    const char* what;
    std::string bytes;
    FormRead expected;
  };
  const std::vector<Case> cases = {
      {"empty", "", FormRead::not_compatible},
      {"wrong mark", wrong_mark, FormRead::not_compatible},
      {"header cut short", good.substr(0, 50), FormRead::damaged},
      {"layout cut short", good.substr(0, good.size() - 1), FormRead::damaged},
      {"width 0", form_bytes(0, "x", "1 00  01      ", "L"), FormRead::damaged},
      {"height 0", form_bytes(0, "x", "1 01  00      ", "L"), FormRead::damaged},
      {"across 0", form_bytes(0, "x", "0 01  01      ", "L"), FormRead::damaged},
      {"digits that are not digits", form_bytes(0, "x", "1 AB  01      ", "L"), FormRead::damaged},
      {"width 79", form_bytes(0, "x", "1 79  01      ", std::string(79, 'L')), FormRead::damaged},
      {"too large for the row buffer", form_bytes(0, "x", "9978  40      ", std::string(40 * 78, ' ')),
       FormRead::damaged},
  };
  for (const Case& c : cases) {
    // An exact-size copy, so that a read past the end is caught by the sanitizers.
    std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.end());
    FormSpec f;
    EXPECT_EQ(decode_form(exact.data(), exact.size(), &f), c.expected) << c.what;
  }
  FormSpec f;
  EXPECT_EQ(decode(good, &f), FormRead::ok);
}

TEST(FormFile, RowBufferSizeIsComputedIn32Bits) {
  struct Case {
    int across, between, width, height;
    long size;
  };
  for (const Case& c : {Case{9, 9, 78, 20, 16821}, Case{9, 9, 78, 40, 32841}, Case{9, 9, 78, 99, 80100}}) {
    FormSpec f = make_form({}, c.width);
    f.forms_across = c.across;
    f.spaces_between = c.between;
    f.lines_per_form = c.height;
    EXPECT_EQ(form_row_buffer_size(f), c.size);
  }
}

TEST(FormFile, WrittenNumbersHaveTwoDigits) {
  FormSpec f = make_form({"L"}, 1);
  write_size_number(f, 3, 7);
  write_size_number(f, 5, 12);
  EXPECT_EQ(std::string(f.size_text + 4, 2), "07");
  EXPECT_EQ(std::string(f.size_text + 8, 2), "12");
  EXPECT_EQ(f.lines_between, 7);
  EXPECT_EQ(f.left_margin, 12);
}

}  // namespace
