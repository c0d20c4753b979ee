#include "db/record_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/address_operations.h"
#include "db/database.h"
#include "tests/db/db_fixture.h"

namespace {

using Messages = std::vector<std::string>;

class RecordMemoryTest : public DbTest {
protected:
  AddressRecord stored(uint16_t n) {
    AddressRecord r;
    EXPECT_TRUE(read_address(r, n));
    return r;
  }

  // Address n as the file holds it, read past the memory.
  std::string file_address(uint16_t n) { return file_bytes("QN1").substr(64 + (n - 1) * 148u, 148); }

  static std::string bytes_of(const AddressRecord& r) {
    const AddressBlock b = encode_address_record(r);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
  }

  AddressForm form(int i) {
    // Few last names (long chains, probes over more than one group of
    // slots), fewer first names and zips: many duplicates.
    static const char* const lasts[] = {"SMITH", "Jones", "LEE", "Nguyen", "OBrien", "Kowalski", "Smith", "GARCIA"};
    static const char* const firsts[] = {"Ann", "ANN", "Bob", "Cy"};
    static const char* const streets[] = {"1 Elm", "2 Oak", "1 Ash"};
    AddressForm f = blank_form();
    put(f, 4, lasts[i * 7 % 8] + std::to_string(i % 5 == 0 ? 0 : i % 3));
    put(f, 2, firsts[i * 5 % 4]);
    put(f, 10, i % 4 == 0 ? "111111111" : "222222222");
    put(f, 5, streets[i % 3]);
    if (i % 6 == 0) put(f, 19, "A comment long enough");
    return f;
  }
};

// What an import through the memory leaves and answers is what it leaves
// and answers without it: addresses already there, batches and addresses
// stored one at a time (as after the review), duplicates kept and refused,
// a key that could not be written, and a batch that could not be written.
TEST_F(RecordMemoryTest, AnImportStoresAndAnswersAsWithout) {
  struct Outcome {
    std::string files[3];
    std::vector<int> answers;
    Messages messages;
    int asked = 0;
  };
  const auto run = [&](bool memory) {
    install(300);
    open_files();
    address_count = 0;
    reset_record_memory_state();
    EXPECT_TRUE(start_test_console());
    Outcome out;
    StoreRules plain{true, [](void*) { return false; }, nullptr, nullptr};
    for (int i = 0; i < 40; ++i) out.answers.push_back(static_cast<int>(store_new_address(form(i), nullptr, plain)));

    std::optional<RecordMemoryScope> scope;
    if (memory) scope.emplace();
    StoreBatch batch;
    StoreRules rules{true, [](void* c) { return ++*static_cast<int*>(c) % 3 == 0; }, &out.asked, &batch};
    for (int i = 40; i < 400; ++i) {
      uint16_t number = 0;
      const bool alone = i % 9 == 0;
      if (alone) {
        EXPECT_TRUE(flush_store_batch(batch));
      }
      // Room for the record and the control record, not the whole key.
      if (i == 200) dos_set_disk_room(148 + 64 + 10);
      StoreRules r = rules;
      r.batch = alone ? nullptr : &batch;
      out.answers.push_back(static_cast<int>(store_new_address(form(i), &number, r)));
      out.answers.push_back(number);
      dos_set_disk_room(-1);
    }
    // The last batch only partly written.
    dos_set_disk_room(148 * 3);
    out.answers.push_back(flush_store_batch(batch));
    dos_set_disk_room(-1);
    for (int i = 400; i < 420; ++i)
      out.answers.push_back(static_cast<int>(store_new_address(form(i), nullptr, rules)));
    out.answers.push_back(flush_store_batch(batch));
    scope.reset();
    out.files[0] = file_bytes("QN1");
    out.files[1] = file_bytes("QN2");
    out.files[2] = file_bytes("QN3");
    out.messages = messages_shown();
    return out;
  };
  const Outcome without = run(false);
  const Outcome with = run(true);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(with.files[f], without.files[f]) << "file " << f + 1;
  EXPECT_EQ(with.answers, without.answers);
  EXPECT_EQ(with.asked, without.asked);
  EXPECT_GT(with.asked, 20);
  EXPECT_EQ(with.messages, without.messages);
}

// A write that fails may leave part of its bytes: the memory forgets what
// it held, and the next read gives what the file holds. A write that
// succeeds is what the memory holds next.
TEST_F(RecordMemoryTest, AFailedWriteIsForgotten) {
  install(300);
  open_files();
  AddressRecord a = blank_address_record();
  std::memcpy(a.last_name.data(), "BEFORE", 6);
  a.next_same_name = 1;
  ASSERT_TRUE(write_address(a, 1));
  ASSERT_TRUE(write_address(a, 2));
  ASSERT_TRUE(write_address(a, 3));
  ASSERT_TRUE(write_lastname_key(200));
  control_record.next_address_number = 4;
  const RecordMemoryScope scope;
  stored(1);
  ChainEntry e;
  ASSERT_TRUE(remembered_chain_entry(3, e)) << "read with the first";
  ASSERT_TRUE(read_lastname_key(200));

  AddressRecord b = a;
  b.first_name.fill('F');
  b.zip.fill('9');
  b.next_same_name = 77;
  // Each write moves only some of its bytes.
  dos_set_disk_room(40);
  EXPECT_FALSE(write_address(b, 1));
  dos_set_disk_room(40);
  EXPECT_FALSE(write_addresses(encode_address_record(b).data(), 2, 1));
  dos_set_disk_room(3);
  EXPECT_FALSE(write_address_links(3, 7, 0x109));
  key_buffer.name.fill('K');
  dos_set_disk_room(10);
  EXPECT_FALSE(write_lastname_key(200));
  dos_set_disk_room(-1);
  ASSERT_NE(file_address(1), bytes_of(a)) << "the write moved some bytes";
  ASSERT_NE(file_address(2), bytes_of(a)) << "the write moved some bytes";
  ASSERT_NE(file_address(3), bytes_of(a)) << "the write moved some bytes";
  for (const uint16_t n : {uint16_t{1}, uint16_t{2}, uint16_t{3}}) {
    const std::string file = file_address(n);
    const ChainEntry held = chain_entry_of(decode_address_record(reinterpret_cast<const uint8_t*>(file.data())));
    if (remembered_chain_entry(n, e)) {
      EXPECT_EQ(e, held) << n;
    }
  }
  ASSERT_TRUE(read_lastname_key(200));
  const std::string keys = file_bytes("QN2");
  EXPECT_EQ(std::string(key_buffer.name.begin(), key_buffer.name.end()), keys.substr(199 * 22, 20));

  for (const bool single : {true, false}) {
    const uint16_t n = single ? 1 : 2;
    ASSERT_TRUE(single ? write_address(b, n) : write_addresses(encode_address_record(b).data(), n, 1));
    ASSERT_TRUE(remembered_chain_entry(n, e));
    EXPECT_EQ(e, chain_entry_of(b));
    ASSERT_TRUE(write_address_links(n, 7, 9));
    ASSERT_TRUE(remembered_chain_entry(n, e));
    EXPECT_EQ(e.next_same_name, 9);
  }
}

// Blocks are read a group at a time; a group the file does not hold whole
// falls back to the one block, with the same refusal as without memory.
TEST_F(RecordMemoryTest, AShortFileIsReadAsWithout) {
  for (const bool memory : {false, true}) {
    install(300);
    // A damaged key file that ends inside the second group of slots.
    write_file("QN2", file_bytes("QN2").substr(0, 200 * 22));
    open_files();
    ASSERT_TRUE(start_test_console());
    AddressRecord a = blank_address_record();
    std::memcpy(a.last_name.data(), "ONLY", 4);
    ASSERT_TRUE(write_address(a, 1));
    control_record.next_address_number = 5;  // given out, never written
    std::optional<RecordMemoryScope> scope;
    if (memory) scope.emplace();
    AddressRecord r;
    EXPECT_TRUE(read_address(r, 1)) << memory;
    EXPECT_EQ(bytes_of(r), bytes_of(a));
    EXPECT_FALSE(read_address(r, 3)) << memory;
    EXPECT_TRUE(read_lastname_key(150)) << memory;
    EXPECT_TRUE(read_lastname_key(200)) << memory;
    EXPECT_FALSE(read_lastname_key(201)) << memory;
    EXPECT_FALSE(read_lastname_key(301)) << memory;
    EXPECT_EQ(messages_shown(), (Messages{"Cannot read address #3", "Cannot read lastname key",
                                          "Cannot read lastname key"}))
        << memory;
  }
}

// Outside its scope, and for files other than those it was made for, the
// memory is off and holds nothing.
TEST_F(RecordMemoryTest, OffOutsideItsScopeAndForOtherFiles) {
  install(300);
  open_files();
  AddressRecord a = blank_address_record();
  ASSERT_TRUE(write_address(a, 1));
  control_record.next_address_number = 2;
  ChainEntry e;
  stored(1);
  EXPECT_FALSE(remembered_chain_entry(1, e));
  {
    const RecordMemoryScope outer;
    {
      const RecordMemoryScope inner;
      stored(1);
    }
    EXPECT_TRUE(record_memory_on()) << "the outer scope still holds it";
    EXPECT_TRUE(remembered_chain_entry(1, e));
    const DosHandle mine = address_handle;
    address_handle = dos_open("T:\\MAIL.QN1", DosMode::read_write);
    EXPECT_FALSE(record_memory_on());
    EXPECT_FALSE(remembered_chain_entry(1, e));
    dos_close(address_handle);
    address_handle = mine;
  }
  EXPECT_FALSE(record_memory_on());
  const RecordMemoryScope again;
  EXPECT_FALSE(remembered_chain_entry(1, e)) << "emptied when the scope ended";
}

}  // namespace
