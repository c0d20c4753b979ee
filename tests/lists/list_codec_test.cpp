// The list file's records against byte fixtures laid out by hand.
#include "lists/list_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/lists/list_bytes.h"

namespace {

template <size_t N>
std::array<uint8_t, N> block_of(const std::string& s) {
  std::array<uint8_t, N> b{};
  std::memcpy(b.data(), s.data(), N);
  return b;
}

template <size_t N>
std::string text_of(const std::array<uint8_t, N>& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), N);
}

TEST(ListCodecTest, HeaderFieldsAndReservedByteSurviveARoundTrip) {
  const std::string bytes = list_bytes::header(1, "MAIL", 0x01020304, "ZL  ", "AD  ", 20, 0x5A);
  ASSERT_EQ(bytes.size(), 24u);
  const ListHeader h = decode_list_header(block_of<24>(bytes));
  EXPECT_EQ(h.kind, 1);
  EXPECT_EQ(list_owner(h), "MAIL");
  EXPECT_EQ(h.change_stamp, 0x01020304u);
  EXPECT_EQ(std::string(h.sort_codes.data(), 4), "ZL  ");
  EXPECT_EQ(std::string(h.sort_directions.data(), 4), "AD  ");
  EXPECT_EQ(h.mark, 20);
  EXPECT_EQ(text_of(encode_list_header(h)), bytes);
}

TEST(ListCodecTest, NewHeaderIsLaidOutAsOldFilesHaveIt) {
  EXPECT_EQ(text_of(encode_list_header(new_list_header(ListKind::manual, "CUSTOMER", 7))),
            list_bytes::header(255, "CUSTOMER", 7));
  // An owner that fills all nine bytes has no NUL and names no database.
  ListHeader h = decode_list_header(block_of<24>(list_bytes::header(0, "ABCDEFGH", 0)));
  h.owner[8] = 'I';
  EXPECT_EQ(list_owner(h), "ABCDEFGHI");
}

TEST(ListCodecTest, CriterionRecordKeepsEveryByte) {
  const std::string bytes = list_bytes::criterion('Z', 5, "12345*", '&', 0x5A);
  const SelectionCriterion c = decode_criterion(block_of<24>(bytes));
  EXPECT_EQ(c.field_code, 'Z');
  EXPECT_EQ(c.condition, 5);
  EXPECT_EQ(std::string(c.value.data(), 20), "12345*" + std::string(14, ' '));
  EXPECT_EQ(c.continuation, '&');
  EXPECT_EQ(text_of(encode_criterion(c)), bytes);
  EXPECT_EQ(text_of(encode_criterion(blank_criterion())), std::string(24, ' '));
}

TEST(ListCodecTest, ShortEntryBlocksReadAsHoles) {
  // Entries 1, 2 and 513, then one odd byte: a half entry is no entry.
  const std::string bytes = list_bytes::le16(1) + list_bytes::le16(2) + list_bytes::le16(513) + "\x07";
  struct Case {
    size_t length;
    std::vector<uint16_t> expected_first4;
  };
  for (const Case& c : {Case{0, {0, 0, 0, 0}}, Case{1, {0, 0, 0, 0}}, Case{3, {1, 0, 0, 0}},
                        Case{7, {1, 2, 513, 0}}}) {
    EntryBlock entries;
    entries.fill(0xFFFF);
    decode_entry_block(reinterpret_cast<const uint8_t*>(bytes.data()), c.length, entries);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(entries[i], c.expected_first4[i]) << "length " << c.length << " entry " << i;
    EXPECT_EQ(entries[255], 0) << "length " << c.length;
  }
}

TEST(ListCodecTest, EntryBlockEncodesLittleEndian) {
  EntryBlock entries{};
  entries[0] = 0x0102;
  entries[255] = 65000;
  uint8_t bytes[512];
  encode_entry_block(entries, bytes);
  EXPECT_EQ(bytes[0], 0x02);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(bytes[510], 65000 & 0xFF);
  EXPECT_EQ(bytes[511], 65000 >> 8);
  EXPECT_EQ(block_offset(1), 778u);
  EXPECT_EQ(criterion_offset(10), 240u);
}

}  // namespace
