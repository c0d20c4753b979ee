// The record bytes of the comma, merge and fixed families, both ways.
#include "transfer/text_records.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/transfer/transfer_fixture.h"

namespace {

struct WriteCase {
  const char* what;
  AddressForm form;
  RecordLayout layout;
  TransferFamily family;
  std::string bytes;
};

TEST(TransferWriteTest, RecordBytes) {
  const std::string blank21 = [] {
    std::string s;
    for (int i = 0; i < 21; ++i) s += i ? ",\" \"" : "\" \"";
    return s + "\r\n";
  }();
  const WriteCase cases[] = {
      {"an empty field is a quote, a space and a quote", blank_form(), default_layout(), TransferFamily::comma,
       blank21},
      {"order 2, 1, 3 at last name, city, title", form_with({{1, "Dr"}, {4, "Smith"}, {8, "New York"}}),
       layout_of({8, 4, 1}), TransferFamily::comma, "\"New York\",\"Smith\",\"Dr\"\r\n"},
      {"quotes and commas go out as they are", form_with({{4, "O\"Brien"}, {8, "Paris, TX"}}), layout_of({4, 8}),
       TransferFamily::comma, "\"O\"Brien\",\"Paris, TX\"\r\n"},
      {"leading blanks stay, a letter above 127 ends the text",
       form_with({{1, "  Dr"}, {2, "Jos\x82"}, {4, "M\xA4"}}), layout_of({1, 2, 4}), TransferFamily::comma,
       "\"  Dr\",\"Jos\x82\",\"M\xA4\"\r\n"},
      {"control bytes at the end are cut like blanks", form_with({{4, "ab\x01"}}), layout_of({4}),
       TransferFamily::comma, "\"ab\"\r\n"},
      {"a full field keeps all its characters", form_with({{5, std::string(30, 'x')}}), layout_of({5}),
       TransferFamily::comma, "\"" + std::string(30, 'x') + "\"\r\n"},
      {"merge: Ctrl-R LF after each field, Ctrl-E LF after the record",
       form_with({{2, "John"}, {4, "Jos\x82"}}), layout_of({2, 3, 4}), TransferFamily::merge,
       "John\x12\n\x12\nJos\x82\x12\n\x05\n"},
      {"fixed: cut to the size, padded past the width, size 0 left out",
       form_with({{4, "Smithson"}, {8, "Rome"}, {9, "NY"}, {1, "Dr"}}), layout_of({4, 8, 1, 9}, {5, 25, 0, 2}),
       TransferFamily::fixed, "Smith" + std::string("Rome") + std::string(21, ' ') + "NY\r\n"},
  };
  for (const WriteCase& c : cases) {
    std::string out;
    write_record(c.family, c.form, c.layout, ',', out);
    EXPECT_EQ(out, c.bytes) << c.what;
  }
}

TEST(TransferWriteTest, FixedRecordLengths) {
  std::string out;
  write_fixed_record(form_with({{21, "end"}}), default_layout(), out);
  EXPECT_EQ(out.size(), 271u + 2);
  EXPECT_EQ(out.substr(241, 3), "end");

  RecordLayout quenby = layout_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  out.clear();
  write_fixed_record(form_with({{18, "Y"}}), quenby, out);
  EXPECT_EQ(out.size(), 181u + 2);
  EXPECT_EQ(out[180], 'Y');
}

struct ReadCase {
  const char* what;
  std::string record;
  RecordLayout layout;
  bool ok;
  std::map<int, std::string> fields;  // every other field blank
};

void expect_fields(const AddressForm& form, const ReadCase& c) {
  for (int f = 1; f <= k_address_fields; ++f) {
    const auto it = c.fields.find(f);
    EXPECT_EQ(field_of(form, f), it == c.fields.end() ? "" : it->second) << c.what << ", field " << f;
  }
}

TEST(TransferReadTest, CommaRecords) {
  const std::string long_line(k_max_record, 'x');
  const ReadCase cases[] = {
      {"three quoted fields", "\"a\",\"b\",\"c\"\r\n", layout_of({1, 2, 4}), true, {{1, "a"}, {2, "b"}, {4, "c"}}},
      {"five in the order: the last two empty", "\"a\",\"b\",\"c\"\r\n", layout_of({1, 2, 4, 8, 9}), true,
       {{1, "a"}, {2, "b"}, {4, "c"}}},
      {"Linux line end after an unquoted field", "a,b,c\n", layout_of({1, 2, 4}), true,
       {{1, "a"}, {2, "b"}, {4, "c"}}},
      {"Linux line end, more fields in the order", "a,b\n", layout_of({1, 2, 4}), true, {{1, "a"}, {2, "b"}}},
      {"a quoted field running to the line end", "\"abc\n", layout_of({4, 8}), true, {{4, "abc"}}},
      {"a blank CR LF line is an empty address", "\r\n", layout_of({1, 2}), true, {}},
      {"commas inside quotes belong to the text", "\"Paris, TX\",x\r\n", layout_of({8, 9}), true,
       {{8, "Paris, TX"}, {9, "x"}}},
      {"cut to the width; leading blanks kept", "\"  Dr. Professor\",\"NYC\"\r\n", layout_of({1, 9}), true,
       {{1, "  Dr. Prof"}, {9, "NY"}}},
      {"extra fields are ignored", "a,b,c,d\r\n", layout_of({1, 2}), true, {{1, "a"}, {2, "b"}}},
      {"a quote inside ends the quoted text", "\"O\"Brien\",\"x\"\r\n", layout_of({4, 8}), true,
       {{4, "O"}, {8, "Brien\""}}},
      {"bytes above 127 are text", "\"Jos\x82\",M\xA4\r\n", layout_of({2, 4}), true, {{2, "Jos\x82"}, {4, "M\xA4"}}},
      {"a field running past an over-long record", long_line, layout_of({4}), false, {}},
      {"no terminator at all", "a,b", layout_of({1, 2}), false, {{1, "a"}}},
  };
  for (const ReadCase& c : cases) {
    AddressForm form = form_with({{3, "Z"}});  // left over from an earlier record
    EXPECT_EQ(read_comma_record(c.record, c.layout, ',', '\n', form), c.ok) << c.what;
    if (c.ok) expect_fields(form, c);
  }
}

TEST(TransferReadTest, MergeRecords) {
  const ReadCase cases[] = {
      {"fields end in Ctrl-R LF", "John\x12\nSmith\x12\n\x05", layout_of({2, 4}), true,
       {{2, "John"}, {4, "Smith"}}},
      {"the LF after the last Ctrl-E is skipped", "\nMary\x12\nJones\x12\n\x05", layout_of({2, 4}), true,
       {{2, "Mary"}, {4, "Jones"}}},
      {"an empty field", "\x12\nSmith\x12\n\x05", layout_of({2, 4}), true, {{4, "Smith"}}},
      {"a quote still quotes the field", "\"a\x12" "b\"\x12\n\x05", layout_of({8}), true, {{8, "a\x12" "b"}}},
      {"a field that begins at the Ctrl-E", "John\x12\n\x05", layout_of({2, 4}), false, {}},
      {"a field that runs to the Ctrl-E", "John\x05", layout_of({2}), false, {}},
  };
  for (const ReadCase& c : cases) {
    AddressForm form;
    EXPECT_EQ(read_merge_record(c.record, c.layout, form), c.ok) << c.what;
    if (c.ok) expect_fields(form, c);
  }
}

TEST(TransferReadTest, FixedRecords) {
  const ReadCase cases[] = {
      {"side by side", "Smith     NY\r\n", layout_of({4, 9}, {10, 2}), true, {{4, "Smith"}, {9, "NY"}}},
      {"beyond the text is blank", "Smith\r\nxxxxxxxx", layout_of({4, 9}, {10, 2}), true, {{4, "Smith"}}},
      {"a size above the width skips the rest", std::string(20, 'a') + "bbbbbNY\n", layout_of({4, 9}, {25, 2}),
       true, {{4, std::string(20, 'a')}, {9, "NY"}}},
      {"a size below the width", "Smithson\n", layout_of({4, 8}, {5, 3}), true, {{4, "Smith"}, {8, "son"}}},
      {"size 0 takes nothing", "NY\n", layout_of({4, 9}, {0, 2}), true, {{9, "NY"}}},
  };
  for (const ReadCase& c : cases) {
    AddressForm form;
    EXPECT_EQ(read_fixed_record(c.record, c.layout, '\n', form), c.ok) << c.what;
    expect_fields(form, c);
  }
}

TEST(TransferReadTest, SplittingIntoRecords) {
  using V = std::vector<std::string>;
  const std::string x1500(1500, 'x');
  struct Case {
    const char* what;
    std::string file;
    uint8_t terminator;
    V records;
  } const cases[] = {
      {"the Ctrl-Z after the last line is no record", "a\r\nb\r\n\x1a", '\n', V{"a\r\n", "b\r\n"}},
      {"bytes after the last terminator are ignored", "a\nb", '\n', V{"a\n"}},
      {"an empty file", "", '\n', V{}},
      {"no terminator at all", x1500, '\n', V{}},
      {"a long line goes on in the next record", x1500 + "\n",
       '\n', V{std::string(1000, 'x'), std::string(500, 'x') + "\n"}},
      {"NUL reads as a space", std::string("a\0b\n", 4), '\n', V{"a b\n"}},
      {"merge records end at Ctrl-E", "a\x12\n\x05\nb\x12\n\x05\n\x1a", 5, V{"a\x12\n\x05", "\nb\x12\n\x05"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_records(c.file, c.terminator), c.records) << c.what;
}

TEST(TransferReadTest, WrittenRecordsReadBack) {
  const AddressForm form = form_with({{1, "Mr"}, {2, "Jos\x82"}, {4, "Smith"}, {8, "Paris, TX"}, {21, "last"}});
  for (TransferFamily family : {TransferFamily::comma, TransferFamily::merge, TransferFamily::fixed}) {
    std::string file;
    write_record(family, form, default_layout(), ',', file);
    write_record(family, form, default_layout(), ',', file);
    file += '\x1a';
    const uint8_t terminator = family == TransferFamily::merge ? k_ctrl_e : '\n';
    const std::vector<std::string> records = split_records(file, terminator);
    ASSERT_EQ(records.size(), 2u);
    for (const std::string& r : records) {
      AddressForm back;
      const bool ok = family == TransferFamily::merge   ? read_merge_record(r, default_layout(), back)
                      : family == TransferFamily::fixed ? read_fixed_record(r, default_layout(), '\n', back)
                                                        : read_comma_record(r, default_layout(), ',', '\n', back);
      ASSERT_TRUE(ok);
      EXPECT_EQ(back, form);
    }
  }
}

}  // namespace
