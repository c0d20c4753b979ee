#include "db/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/db/db_fixture.h"

namespace {

template <size_t N>
std::string bytes_of(const std::array<uint8_t, N>& a) {
  return std::string(reinterpret_cast<const char*>(a.data()), N);
}

template <size_t N>
std::array<uint8_t, N> block_of(const std::string& s) {
  std::array<uint8_t, N> a{};
  EXPECT_EQ(s.size(), N);
  std::memcpy(a.data(), s.data(), N);
  return a;
}

template <size_t N>
std::string text(const std::array<char, N>& a) {
  return std::string(a.data(), N);
}

TEST(ControlRecordTest, FieldsAtTheirOffsetsAndReservedBytesKept) {
  // Reserved bytes hold a pattern of their own offsets.
  std::string b(64, '\0');
  for (int i = 0; i < 64; ++i) b[i] = static_cast<char>(0x80 + i);
  b.replace(0, 2, le16(65000));
  b.replace(2, 2, le16(1000));
  b.replace(4, 2, le16(321));
  b.replace(10, 4, le32(0x01020304));
  b.replace(14, 2, le16(4567));
  b[19] = 20;
  b.replace(25, 4, le32(0xA1B2C3D4));

  const ControlRecord r = decode_control_record(block_of<64>(b));
  EXPECT_EQ(r.max_addresses, 65000);
  EXPECT_EQ(r.key_table_size, 1000);
  EXPECT_EQ(r.unique_lastnames, 321);
  EXPECT_EQ(r.next_long_field, 0x01020304u);
  EXPECT_EQ(r.next_address_number, 4567);
  EXPECT_EQ(r.format_mark, 20);
  EXPECT_EQ(r.change_counter, 0xA1B2C3D4u);
  EXPECT_EQ(bytes_of(encode_control_record(r)), b);

  // A changed count reaches only its own bytes.
  ControlRecord changed = r;
  ++changed.change_counter;
  std::string expected = b;
  expected.replace(25, 4, le32(0xA1B2C3D5));
  EXPECT_EQ(bytes_of(encode_control_record(changed)), expected);
}

TEST(ControlRecordTest, NewDatabase) {
  EXPECT_EQ(bytes_of(encode_control_record(new_control_record(65000))), new_control_bytes(65000));
  EXPECT_EQ(bytes_of(encode_control_record(new_control_record(10))), new_control_bytes(10));
}

TEST(AddressRecordTest, Layout) {
  // Each text field filled with its own letter, numbers at their offsets.
  std::string b;
  const struct {
    char c;
    int width;
  } fields[] = {{'T', 10}, {'F', 15}, {'M', 1}, {'L', 20}, {'S', 30}, {'C', 20}, {'A', 2},
                {'Z', 5},  {'X', 4},  {'P', 3}, {'E', 3},  {'N', 4},  {'I', 4}};
  for (const auto& f : fields) b += std::string(f.width, f.c);
  ASSERT_EQ(b.size(), 121u);
  b += le16(static_cast<uint16_t>(-32000));
  b += '\x02';
  b += le16(513);
  b += le16(65000);
  for (uint32_t i = 0; i < 5; ++i) b += le32(0x10000000 + i);
  ASSERT_EQ(b.size(), 148u);

  const AddressRecord r = decode_address_record(reinterpret_cast<const uint8_t*>(b.data()));
  EXPECT_EQ(text(r.title), std::string(10, 'T'));
  EXPECT_EQ(text(r.first_name), std::string(15, 'F'));
  EXPECT_EQ(text(r.middle_initial), "M");
  EXPECT_EQ(text(r.last_name), std::string(20, 'L'));
  EXPECT_EQ(text(r.street1), std::string(30, 'S'));
  EXPECT_EQ(text(r.city), std::string(20, 'C'));
  EXPECT_EQ(text(r.state), "AA");
  EXPECT_EQ(text(r.zip), "ZZZZZ");
  EXPECT_EQ(text(r.zip_ext), "XXXX");
  EXPECT_EQ(text(r.phone_area), "PPP");
  EXPECT_EQ(text(r.phone_exchange), "EEE");
  EXPECT_EQ(text(r.phone_number), "NNNN");
  EXPECT_EQ(text(r.list_indicators), "IIII");
  EXPECT_EQ(r.sound_code, -32000);
  EXPECT_EQ(r.status, k_status_deleted);
  EXPECT_EQ(r.key_slot, 513);
  EXPECT_EQ(r.next_same_name, 65000);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(r.long_field[i], 0x10000000 + i);
  EXPECT_EQ(bytes_of(encode_address_record(r)), b);
}

TEST(AddressRecordTest, BlankRecordIsBlankBytes) {
  EXPECT_EQ(bytes_of(encode_address_record(blank_address_record())), std::string(148, ' '));
}

TEST(LastnameKeyTest, Layout) {
  const std::string b = "SMITH" + std::string(15, ' ') + le16(0x0102);
  const LastnameKey k = decode_lastname_key(block_of<22>(b));
  EXPECT_EQ(text(k.name), "SMITH" + std::string(15, ' '));
  EXPECT_EQ(k.head, 0x0102);
  EXPECT_TRUE(key_in_use(k));
  EXPECT_EQ(bytes_of(encode_lastname_key(k)), b);
  EXPECT_EQ(bytes_of(encode_lastname_key(empty_lastname_key())), empty_slot_bytes());

  // A freed slot keeps its old name bytes behind the marker.
  const LastnameKey freed = decode_lastname_key(block_of<22>("\x02MITH" + std::string(15, ' ') + le16(7)));
  EXPECT_FALSE(key_in_use(freed));
  EXPECT_FALSE(key_in_use(empty_lastname_key()));
}

}  // namespace
