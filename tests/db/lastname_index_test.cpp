#include "db/lastname_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/db/db_fixture.h"

namespace {

using Messages = std::vector<std::string>;

std::string name20(const std::string& s) { return s + std::string(20 - s.size(), ' '); }

std::string slot_bytes(const std::string& name, unsigned head) { return name20(name) + le16(head); }

class LastnameIndexTest : public DbTest {
protected:
  // The bytes of key slot s as the file holds them.
  std::string slot(unsigned s) { return file_bytes("QN2").substr((s - 1) * 22, 22); }

  AddressRecord stored(uint16_t n) {
    AddressRecord r;
    EXPECT_TRUE(read_address(r, n));
    return r;
  }

  uint16_t head_of(const std::string& name) {
    std::string n = name20(name);
    return lastname_chain_head(n.data());
  }
};

TEST_F(LastnameIndexTest, HashAndFirstProbedSlot) {
  install(1000);
  open_files();
  const struct {
    const char* name;
    int32_t hash;
    uint16_t slot;
  } cases[] = {
      {"SMITH", 24192, 193}, {"Smith", 24192, 193}, {"JONES", 23117, 118}, {"LEE", 10005, 6},
      {"X", 0, 1},            // one letter
      {"B\xC8\x90", 0, 1},    // nothing above 32 after the first (as signed bytes)
      {"B\xC8Q", -8232, 65},  // but a high code inside the name counts, negative
  };
  for (const auto& c : cases) {
    std::string name = name20(c.name);
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    EXPECT_EQ(lastname_hash(upper.data()), c.hash) << c.name;
    bool found = true;
    EXPECT_EQ(find_lastname_key(name.data(), found), c.slot) << c.name;
    EXPECT_FALSE(found);
    EXPECT_EQ(name, upper) << "upper-cased in place";
  }
  EXPECT_TRUE(messages_shown().empty());
}

TEST_F(LastnameIndexTest, FullTableOfTenSlots) {
  install(10);
  open_files();
  const char* names[] = {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS", "FORD", "GREEN", "HALL", "IRWIN", "JONES"};
  for (const char* n : names) EXPECT_NE(add_address(n, "Ann", "123456789"), 0);
  EXPECT_EQ(control_record.unique_lastnames, 10);
  EXPECT_TRUE(messages_shown().empty());

  // The eleventh name is stored without a key and Find cannot reach it.
  const uint16_t king = add_address("KING", "Ann", "123456789");
  EXPECT_EQ(stored(king).key_slot, 0);
  EXPECT_EQ(stored(king).next_same_name, 0);
  EXPECT_EQ(head_of("KING"), 0);  // the lookup probes the whole table again
  EXPECT_EQ(control_record.unique_lastnames, 10);
  const std::string full = "Database has reached the maximum number of last names";
  EXPECT_EQ(messages_shown(), (Messages{full, full}));

  // Names already keyed still link.
  const uint16_t jones = add_address("Jones", "Bob", "123456789");
  EXPECT_NE(stored(jones).key_slot, 0);
  EXPECT_EQ(stored(jones).next_same_name, 10);
  EXPECT_EQ(head_of("JONES"), jones);
}

TEST_F(LastnameIndexTest, BlankNamesGetNoKey) {
  install(10);
  open_files();
  const std::string keys_before = file_bytes("QN2");
  const uint16_t a = add_address("", "John", "123456789");
  const uint16_t b = add_address("", "John", "123456789");
  EXPECT_EQ(stored(a).key_slot, 0);
  EXPECT_EQ(stored(b).next_same_name, 0);
  EXPECT_TRUE(duplicate_check(false));
  EXPECT_EQ(file_bytes("QN2"), keys_before);
  EXPECT_EQ(control_record.unique_lastnames, 0);
}

TEST_F(LastnameIndexTest, ChainsUnlinkAndFreedSlots) {
  install(10);
  open_files();
  const uint16_t a = add_address("SMITH", "A", "111111111");
  const uint16_t b = add_address("smith", "B", "222222222");
  const uint16_t c = add_address("Smith", "C", "333333333");
  const uint16_t s = stored(a).key_slot;
  ASSERT_NE(s, 0);
  EXPECT_EQ(slot(s), slot_bytes("SMITH", c));  // newest first: c -> b -> a
  EXPECT_EQ(stored(c).next_same_name, b);
  EXPECT_EQ(control_record.unique_lastnames, 1);

  unlink_lastname(b, true);  // middle
  EXPECT_EQ(stored(c).next_same_name, a);
  EXPECT_EQ(slot(s), slot_bytes("SMITH", c));
  unlink_lastname(c, true);  // head
  EXPECT_EQ(slot(s), slot_bytes("SMITH", a));
  unlink_lastname(7, true);  // never in the chain: nothing changes
  EXPECT_EQ(slot(s), slot_bytes("SMITH", a));
  unlink_lastname(a, true);  // the last one frees the slot, keeping the old bytes
  EXPECT_EQ(slot(s), slot_bytes("\x02MITH", a));
  EXPECT_EQ(control_record.unique_lastnames, 0);
  EXPECT_EQ(head_of("SMITH"), 0);

  const uint16_t d = add_address("SMITH", "D", "444444444");
  EXPECT_EQ(stored(d).key_slot, s);
  EXPECT_EQ(slot(s), slot_bytes("SMITH", d));
  EXPECT_EQ(control_record.unique_lastnames, 1);
  EXPECT_TRUE(messages_shown().empty());
}

TEST_F(LastnameIndexTest, ProbeReusesTheLastFreedSlotOnItsPath) {
  install(10);
  // One-letter names probe from slot 1: freed, in use, freed, empty ...
  std::string keys = slot_bytes("\x02OLD", 4) + slot_bytes("OTHER", 1) + slot_bytes("\x02GONE", 5);
  for (int i = 3; i < 10; ++i) keys += empty_slot_bytes();
  write_file("QN2", keys);
  std::string qn1 = new_control_bytes(10);
  qn1.replace(4, 2, le16(1));
  write_file("QN1", qn1);
  open_files();
  const uint16_t n = add_address("Q", "Ann", "123456789");
  EXPECT_EQ(stored(n).key_slot, 3);
  EXPECT_EQ(slot(3), slot_bytes("Q", n));
  EXPECT_EQ(control_record.unique_lastnames, 2);

  // Names that hash to 0 collide at slot 1 and probe on.
  const uint16_t z = add_address("Z", "Ann", "123456789");
  const uint16_t z2 = add_address("Z\x81", "Ann", "123456789");
  EXPECT_EQ(stored(z).key_slot, 1);
  EXPECT_EQ(stored(z2).key_slot, 4);
}

TEST_F(LastnameIndexTest, KeyFileShorterThanItsTable) {
  install(10);
  write_file("QN2", slot_bytes("AAA", 0) + slot_bytes("BBB", 0) + slot_bytes("CCC", 0));
  open_files();
  // The failed read of slot 4 ends the probe as if the slot were empty.
  const uint16_t n = add_address("X", "Ann", "123456789");
  EXPECT_EQ(stored(n).key_slot, 4);
  EXPECT_EQ(slot(4), slot_bytes("X", n));
  EXPECT_EQ(messages_shown(), Messages{"Cannot read lastname key"});
}

TEST_F(LastnameIndexTest, DamagedChainsEnd) {
  install(10);
  open_files();
  const uint16_t a = add_address("SMITH", "A", "111111111");
  const uint16_t b = add_address("SMITH", "B", "222222222");
  const uint16_t s = stored(a).key_slot;
  // a points back at b: b -> a -> b -> ...
  AddressRecord r = stored(a);
  r.next_same_name = b;
  EXPECT_TRUE(write_address(r, a));

  current_record = stored(b);
  unlink_lastname(9);  // not in the loop: the walk must still end
  EXPECT_EQ(slot(s), slot_bytes("SMITH", b));
  current_record.first_name.fill('Z');
  EXPECT_TRUE(duplicate_check(false));

  // A record naming itself as its successor is taken out for good.
  r = stored(b);
  r.next_same_name = b;
  EXPECT_TRUE(write_address(r, b));
  unlink_lastname(b, true);
  EXPECT_EQ(slot(s), slot_bytes("\x02MITH", b));

  // A key slot beyond the table, a link past the last address given out,
  // and one past the end of the file.
  current_record.key_slot = 50;
  unlink_lastname(b);
  current_record.next_same_name = 40000;
  EXPECT_TRUE(duplicate_check(false));
  EXPECT_TRUE(messages_shown().empty());
  control_record.next_address_number = 100;
  current_record.next_same_name = 50;
  EXPECT_TRUE(duplicate_check(false));
  EXPECT_EQ(messages_shown(), Messages{"Cannot read address #50"});
}

struct DuplicateCase {
  const char* first;
  const char* last;
  const char* zip9;
  const char* street;
  bool case_sensitive;
  bool extra_test;
  bool duplicate;
};

TEST_F(LastnameIndexTest, DuplicateRule) {
  const char* stored_first = "John";
  const char* stored_last = "SMITH";
  const char* stored_zip = "123456789";
  const char* stored_street = "1 Main St";
  const DuplicateCase cases[] = {
      {"JOHN", "smith", "123456789", "9 Elm", false, false, true},
      {"JOHN", "smith", "123456789", "9 Elm", true, false, false},  // first names differ in case
      {"John", "smith", "123456789", "9 Elm", true, false, true},   // last names share a key anyway
      {"John", "SMITH", "123456780", "1 Main St", false, false, false},
      {"John", "SMITH", "12345    ", "1 Main St", false, false, false},
      {"John", "SMITHE", "123456789", "1 Main St", false, false, false},
      {"John", "SMITH", "123456789", "2 Main St", false, true, false},  // /X: first street character
      {"John", "SMITH", "123456789", "1 Oak Ave", false, true, true},
  };
  for (const DuplicateCase& c : cases) {
    install(10);
    open_files();
    settings.case_sensitive = c.case_sensitive;
    start_options.extra_duplicate_test = c.extra_test;
    add_address(stored_last, stored_first, stored_zip, stored_street);
    AddressForm form = blank_form();
    put(form, 2, c.first);
    put(form, 4, c.last);
    put(form, 10, c.zip9);
    put(form, 5, c.street);
    pack_address(form);
    current_record.key_slot = link_lastname(lastname_text.data(), 2);
    EXPECT_EQ(duplicate_check(false), !c.duplicate) << c.first << " " << c.last << " " << c.zip9 << " " << c.street;
  }
  EXPECT_TRUE(messages_shown().empty());
}

TEST_F(LastnameIndexTest, DuplicateQuestion) {
  for (const char* answer : {"Y", "N"}) {
    install(10);
    open_files();
    add_address("SMITH", "John", "123456789");
    AddressForm form = blank_form();
    put(form, 2, "JOHN");
    put(form, 4, "Smith");
    put(form, 10, "123456789");
    pack_address(form);
    current_record.key_slot = link_lastname(lastname_text.data(), 2);
    ASSERT_TRUE(start_test_console(std::string("<SNAP> \"") + answer + "\""));
    EXPECT_EQ(duplicate_check(true), answer[0] == 'Y');
    EXPECT_EQ(messages_shown(), Messages{"Detected as a duplicate address"});
  }
}

TEST_F(LastnameIndexTest, WithoutKeyFileNothingIsKeyed) {
  install(10);
  open_files();
  add_address("SMITH", "John", "123456789");
  dos_close(key_handle);
  key_handle = k_no_handle;
  const std::string keys_before = file_bytes("QN2");
  current_record.next_same_name = 5;
  std::string name = name20("SMITH");
  EXPECT_EQ(link_lastname(name.data(), 2), 0);
  EXPECT_EQ(current_record.next_same_name, 0);
  EXPECT_EQ(lastname_chain_head(name.data()), 0);
  current_record.key_slot = 1;
  current_record.next_same_name = 1;
  unlink_lastname(1, true);
  EXPECT_TRUE(duplicate_check(true));
  EXPECT_EQ(file_bytes("QN2"), keys_before);
  EXPECT_TRUE(messages_shown().empty());
}

}  // namespace
