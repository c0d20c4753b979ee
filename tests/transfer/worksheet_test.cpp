// Lotus 1-2-3 worksheets read from bytes laid out record by record.
#include "transfer/worksheet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/transfer/transfer_fixture.h"

namespace {

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

std::string record(unsigned type, const std::string& body) { return le16(type) + le16(static_cast<unsigned>(body.size())) + body; }

std::string label(unsigned col, unsigned row, const std::string& text, char prefix = '\'') {
  return record(15, std::string(1, '\xFF') + le16(col) + le16(row) + prefix + text + std::string(1, '\0'));
}

std::string integer(unsigned col, unsigned row, unsigned v) {
  return record(13, std::string(1, '\xFF') + le16(col) + le16(row) + le16(v));
}

const std::string k_bof = record(0, "\x06\x04");
const std::string k_eof = record(1, "");

// The addresses of a worksheet: each as "first|last|city".
std::vector<std::string> addresses(const std::string& file, const RecordLayout& layout) {
  TransferInput in = input_from_bytes(file);
  WorksheetReader r;
  r.input = &in;
  start_worksheet(r);
  std::vector<std::string> out;
  AddressForm form;
  while (read_worksheet_address(r, layout, form))
    out.push_back(field_of(form, 2) + "|" + field_of(form, 4) + "|" + field_of(form, 8));
  return out;
}

RecordLayout columns(std::initializer_list<std::pair<char, int>> map) {
  RecordLayout l;
  for (auto [col, field] : map) l.column_field[static_cast<size_t>(col - 'A')] = static_cast<uint8_t>(field);
  l.count = static_cast<int>(map.size());
  return l;
}

TEST(WorksheetTest, LabelRunsAsAddresses) {
  using V = std::vector<std::string>;
  const RecordLayout ab = columns({{'A', 2}, {'B', 4}});
  const std::string rows = k_bof + label(0, 0, "John") + label(1, 0, "Smith") + integer(2, 0, 42) +
                           label(0, 1, "Mary") + label(1, 1, "Jones") + k_eof;
  const std::string full = k_bof + label(0, 0, "John") + label(1, 0, "Smith") + k_eof;
  struct Case {
    const char* what;
    std::string file;
    RecordLayout layout;
    V addresses;
  } const cases[] = {
      {"columns A and B as first and last name; the number is ignored", rows, ab, V{"John|Smith|", "Mary|Jones|"}},
      {"a column mapped to the city", rows, columns({{'B', 8}}), V{"||Smith", "||Jones"}},
      {"unmapped columns still make an address per row", rows, columns({{'Z', 8}}), V{"||", "||"}},
      {"labels cut to the field's width", k_bof + label(0, 3, std::string(40, 'n')) + k_eof, ab,
       V{std::string(15, 'n') + "||"}},
      {"columns past Z are ignored", k_bof + label(0, 0, "A") + label(26, 0, "AA") + label(300, 0, "KO") + k_eof, ab,
       V{"A||"}},
      {"a label without its NUL ends with its record",
       k_bof + record(15, std::string(1, '\0') + le16(1) + le16(0) + "'Doe") + k_eof, ab, V{"|Doe|"}},
      {"a record too short to be a cell is passed over", k_bof + record(15, "\0\0") + label(0, 0, "Al") + k_eof, ab,
       V{"Al||"}},
      {"a body over 1,000 bytes is passed over",
       k_bof + record(15, std::string(1, '\0') + le16(0) + le16(0) + "'" + std::string(1001, 'x')) +
           label(1, 0, "Doe") + k_eof,
       ab, V{"|Doe|"}},
      {"records after the end record are read", full + label(0, 9, "Late"), ab, V{"John|Smith|", "Late||"}},
      {"a record cut off by the file's end", full + label(0, 9, "Late").substr(0, 8), ab, V{"John|Smith|"}},
      {"a length past the file's end", full + le16(15) + le16(900) + "\0\0\0\0\0'x", ab, V{"John|Smith|"}},
      {"a header cut off", full + "\x0F", ab, V{"John|Smith|"}},
      {"an empty file", "", ab, V{}},
      {"no labels at all", k_bof + integer(0, 0, 1) + k_eof, ab, V{}},
  };
  for (const Case& c : cases) EXPECT_EQ(addresses(c.file, c.layout), c.addresses) << c.what;
}

TEST(WorksheetTest, Utf8Labels) {
  const std::string utf8 = k_bof + label(0, 0, "Jos\xC3\xA9") + label(1, 0, "Szab\xC5\x91") + k_eof;
  const std::string cp437 = k_bof + label(0, 0, "Jos\x82") + k_eof;
  TransferInput a = input_from_bytes(utf8);
  TransferInput b = input_from_bytes(cp437);
  EXPECT_TRUE(worksheet_labels_utf8(a));
  EXPECT_FALSE(worksheet_labels_utf8(b));

  TransferInput in = input_from_bytes(utf8);
  WorksheetReader r;
  r.input = &in;
  r.utf8 = true;
  start_worksheet(r);
  AddressForm form;
  ASSERT_TRUE(read_worksheet_address(r, columns({{'A', 2}, {'B', 4}}), form));
  EXPECT_EQ(field_of(form, 2), "Jos\x82");
  EXPECT_EQ(field_of(form, 4), "Szabo");
}

}  // namespace

namespace {

// Written by another program (tests/transfer/fixtures/make_wk1.js).
TEST(WorksheetTest, FileFromAnotherProgram) {
  std::FILE* f = std::fopen(QNB_TEST_DATA "/transfer/fixtures/people.wk1", "rb");
  ASSERT_NE(f, nullptr);
  std::string bytes;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);

  RecordLayout layout = columns({{'A', 1}, {'B', 2}, {'C', 4}, {'D', 8}, {'E', 9}, {'F', 10}, {'G', 19}, {'H', 20}});
  TransferInput in = input_from_bytes(bytes);
  WorksheetReader r;
  r.input = &in;
  start_worksheet(r);
  std::vector<std::string> got;
  AddressForm form;
  while (read_worksheet_address(r, layout, form)) {
    std::string line;
    for (int field : {1, 2, 4, 8, 9, 10, 19, 20}) line += field_of(form, field) + "|";
    got.push_back(line);
  }
  const std::vector<std::string> want = {
      "Title|First|Last|City|St|Zip|Count|Score|",
      "Mr|John|Smith|Boston|MA|02134|||",  // the number cells are not imported
      "Ms|Mary|O'Neil|New York|NY|10001|||",
      "Dr|Jose|Garcia|San Antonio|TX|78201|||",
      "|Ann|Lee||CA||||",
  };
  EXPECT_EQ(got, want);
}

}  // namespace
