#include "db/record_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/db/db_fixture.h"

namespace {

using Messages = std::vector<std::string>;

class RecordIoTest : public DbTest {};

AddressRecord named(const char* last) {
  AddressRecord r = blank_address_record();
  std::memcpy(r.last_name.data(), last, std::strlen(last));
  r.status = k_status_new;
  r.key_slot = 0;
  r.next_same_name = 0;
  r.long_field = {};
  return r;
}

std::string bytes_of(const AddressRecord& r) {
  const AddressBlock b = encode_address_record(r);
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

TEST_F(RecordIoTest, AddressPositionsNeed32Bits) {
  install(10);
  open_files();
  ASSERT_TRUE(write_address(named("LAST"), 65000));
  ASSERT_TRUE(write_address(named("FIRST"), 1));
  const std::string file = file_bytes("QN1");
  ASSERT_EQ(file.size(), 64u + 65000u * 148u);
  EXPECT_EQ(file.substr(9619916, 148), bytes_of(named("LAST")));
  EXPECT_EQ(file.substr(64, 148), bytes_of(named("FIRST")));
  AddressRecord back;
  ASSERT_TRUE(read_address(back, 65000));
  EXPECT_EQ(bytes_of(back), bytes_of(named("LAST")));
  EXPECT_TRUE(messages_shown().empty());
}

TEST_F(RecordIoTest, ControlRecordKeepsReservedBytes) {
  std::string b = new_control_bytes(100);
  for (int i : {6, 7, 8, 9, 16, 17, 18, 20, 21, 22, 23, 24, 29, 40, 63}) b[i] = static_cast<char>(0xC0 + i);
  write_file("QN1", b);
  write_file("QN2", std::string(22 * 100, ' '));
  write_file("QN3", std::string(30, ' '));
  open_files();
  ++control_record.change_counter;
  ASSERT_TRUE(write_control_record());
  b.replace(25, 4, le32(1));
  EXPECT_EQ(file_bytes("QN1"), b);
}

TEST_F(RecordIoTest, ShortAndDamagedFilesGiveMessagesAndBlanks) {
  install(10);
  // Two addresses, a key file of 5 slots for a table of 10, one long field.
  std::string qn1 = new_control_bytes(10);
  qn1.replace(14, 2, le16(3));
  write_file("QN1", qn1 + bytes_of(named("ONE")) + bytes_of(named("TWO")));
  std::string keys;
  for (int i = 0; i < 5; ++i) keys += empty_slot_bytes();
  write_file("QN2", keys);
  open_files();

  AddressRecord r = named("STALE");
  EXPECT_FALSE(read_address(r, 5));
  EXPECT_EQ(bytes_of(r), std::string(148, ' '));
  EXPECT_FALSE(read_address(r, 0));

  std::vector<uint8_t> run(3 * 148, 'x');
  EXPECT_FALSE(read_addresses(run.data(), 2, 3));
  EXPECT_EQ(std::string(run.begin(), run.end()), std::string(3 * 148, ' '));

  key_buffer.name[0] = 'Q';
  EXPECT_FALSE(read_lastname_key(8));  // past the end of the short key file
  EXPECT_EQ(std::string(key_buffer.name.data(), 20), std::string(20, ' '));
  EXPECT_EQ(key_buffer.head, 0x2020);
  EXPECT_TRUE(read_lastname_key(5));

  // Long fields past the file, or numbers no record can have: no message.
  EXPECT_FALSE(read_long_field(2));
  EXPECT_FALSE(read_long_field(0));
  EXPECT_FALSE(read_long_field(0xFFFFFFFFu));
  EXPECT_TRUE(read_long_field(1));

  EXPECT_EQ(messages_shown(), (Messages{"Cannot read address #5", "Cannot read address #0", "Cannot read address #2",
                                        "Cannot read lastname key"}));
}

TEST_F(RecordIoTest, ControlRecordShorterThan64Bytes) {
  install(10);
  write_file("QN1", new_control_bytes(500).substr(0, 40));
  open_files();
  EXPECT_EQ(control_record.max_addresses, 500);  // what was read stays
  EXPECT_EQ(messages_shown(), Messages{"Cannot read control record"});
}

TEST_F(RecordIoTest, KeySlotsOutsideTheTableAreNeitherReadNorWritten) {
  install(10);
  // Bytes past the table that a stray slot number would otherwise reach.
  write_file("QN2", file_bytes("QN2") + "GHOST" + std::string(15, ' ') + le16(1));
  open_files();
  EXPECT_FALSE(read_lastname_key(11));
  EXPECT_EQ(key_buffer.name[0], ' ');
  key_buffer = empty_lastname_key();
  EXPECT_FALSE(write_lastname_key(12));
  EXPECT_FALSE(write_lastname_key(0));
  EXPECT_EQ(file_bytes("QN2").size(), 22u * 11u);
  EXPECT_EQ(messages_shown(), Messages{"Cannot read lastname key"});
}

TEST_F(RecordIoTest, GenericRecordsAndFileExists) {
  install(10);
  const DosHandle h = dos_create("T:\\list.lst");
  ASSERT_NE(h, k_no_handle);
  EXPECT_TRUE(write_records(h, "ABCDEFG", 3, 1, 7));
  char back[15] = {};
  EXPECT_TRUE(read_records(h, back, 3, 1, 7));
  EXPECT_STREQ(back, "ABCDEFG");
  EXPECT_FALSE(read_records(h, back, 4, 1, 7));
  EXPECT_FALSE(read_records(h, back, 0, 1, 7));
  EXPECT_FALSE(read_records(h, back, 3, 2, 7));  // record 3 only
  dos_close(h);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "LIST.LST"), 21u);

  std::filesystem::create_directory(dir_ / "SUB.QN1");
  EXPECT_TRUE(file_exists("T:\\MAIL.QN1"));
  EXPECT_TRUE(file_exists("t:/mail.qn1"));
  EXPECT_FALSE(file_exists("T:\\NONE.QN1"));
  EXPECT_FALSE(file_exists("T:\\SUB.QN1"));
  EXPECT_TRUE(messages_shown().empty());
}

}  // namespace
