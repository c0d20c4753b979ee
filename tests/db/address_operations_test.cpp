#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/address_operations.h"
#include "db/database.h"
#include "tests/db/db_fixture.h"

namespace {

using Messages = std::vector<std::string>;

class AddressOperationsTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    install(100);
    open_files();
    undo_memory = UndoMemory{};
  }

  AddressRecord stored(uint16_t n) {
    AddressRecord r;
    EXPECT_TRUE(read_address(r, n));
    return r;
  }

  AddressForm form_of(uint16_t n) {
    AddressForm form;
    fetch_address(n, form);
    return form;
  }

  std::vector<uint16_t> chain(const std::string& name) {
    std::string n = name + std::string(20 - name.size(), ' ');
    std::vector<uint16_t> members;
    for (uint16_t p = lastname_chain_head(n.data()); p != 0 && members.size() < 50; p = stored(p).next_same_name)
      members.push_back(p);
    return members;
  }
};

TEST_F(AddressOperationsTest, ChangingOnlyTheCaseRelinksAtTheHeadOfTheSameChain) {
  add_address("Smith", "Ann", "111111111");
  add_address("SMITH", "Bob", "222222222");
  const uint16_t slot = stored(1).key_slot;
  EXPECT_EQ(chain("SMITH"), (std::vector<uint16_t>{2, 1}));
  AddressForm form = form_of(1);
  put(form, 4, "SMITH");
  EXPECT_EQ(update_address(1, form), AddressResult::updated);
  EXPECT_EQ(chain("SMITH"), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(stored(1).key_slot, slot);
  EXPECT_EQ(stored(1).status, k_status_changed);
  EXPECT_EQ(control_record.unique_lastnames, 1);
  EXPECT_TRUE(messages_shown().empty()) << "the screen says it";
}

TEST_F(AddressOperationsTest, UndoOfACommentChangeRestoresTheOldLongField) {
  AddressForm form = blank_form();
  put(form, 4, "OAK");
  put(form, 19, "First comment");
  add_form(form);
  const uint32_t old_number = stored(1).long_field[2];
  const size_t long_bytes = file_bytes("QN3").size();

  fetch_address(1, form);
  put(form, 19, "Second comment");
  EXPECT_EQ(update_address(1, form), AddressResult::updated);
  EXPECT_NE(stored(1).long_field[2], old_number);
  EXPECT_EQ(file_bytes("QN3").size(), long_bytes + 30) << "exactly one record appended";

  EXPECT_EQ(undo_last(undo_memory.kind, undo_memory.number), AddressResult::change_undone);
  EXPECT_EQ(stored(1).long_field[2], old_number);
  EXPECT_EQ(std::string(form_of(1).data() + 181, 14), "First comment ");
  EXPECT_EQ(file_bytes("QN3").size(), long_bytes + 30) << "the new record stays, unreferenced";
}

TEST_F(AddressOperationsTest, UndoOfALastNameChangeMovesTheAddressBack) {
  add_address("OAK", "Ann", "111111111");
  add_address("ELM", "Bob", "111111111");
  AddressForm form = form_of(1);
  put(form, 4, "ELM");
  EXPECT_EQ(update_address(1, form), AddressResult::updated);
  EXPECT_EQ(chain("ELM"), (std::vector<uint16_t>{1, 2}));
  EXPECT_TRUE(chain("OAK").empty());
  EXPECT_EQ(undo_last(undo_memory.kind, undo_memory.number), AddressResult::change_undone);
  EXPECT_EQ(chain("ELM"), (std::vector<uint16_t>{2}));
  EXPECT_EQ(chain("OAK"), (std::vector<uint16_t>{1}));
}

TEST_F(AddressOperationsTest, DeleteAndUndo) {
  add_address("OAK", "Ann", "111111111");
  add_address("OAK", "Bob", "111111111");
  address_count = 2;
  EXPECT_EQ(delete_address(2), AddressResult::deleted);
  EXPECT_EQ(stored(2).status, k_status_deleted);
  EXPECT_EQ(chain("OAK"), (std::vector<uint16_t>{1}));
  EXPECT_EQ(address_count, 1);
  EXPECT_EQ(delete_address(2), AddressResult::not_present);
  EXPECT_EQ(undo_memory.kind, UndoKind::deleted);
  EXPECT_EQ(address_count, 1);

  EXPECT_EQ(undo_last(undo_memory.kind, undo_memory.number), AddressResult::delete_undone);
  EXPECT_EQ(stored(2).status, k_status_new);
  EXPECT_EQ(chain("OAK"), (std::vector<uint16_t>{2, 1}));
  EXPECT_EQ(undo_last(UndoKind::none, 0), AddressResult::nothing_to_undo);
  EXPECT_TRUE(messages_shown().empty());
}

// The operations read the stored address themselves: whatever the work
// record holds from an earlier screen must not leak into the file.
TEST_F(AddressOperationsTest, TheWorkRecordIsNotTrusted) {
  add_address("OAK", "Ann", "111111111");
  add_address("ELM", "Bob", "222222222");
  address_count = 2;
  const auto poison = [] {
    current_record = blank_address_record();
    current_record.status = k_status_deleted;
    current_record.key_slot = 77;
    current_record.next_same_name = 2;
  };
  poison();
  AddressForm form = form_of(1);
  poison();
  put(form, 2, "Anne");
  EXPECT_EQ(update_address(1, form), AddressResult::updated);
  EXPECT_EQ(stored(1).key_slot, undo_memory.record.key_slot);
  EXPECT_EQ(undo_memory.record.first_name[0], 'A');
  EXPECT_EQ(chain("OAK"), (std::vector<uint16_t>{1}));
  poison();
  EXPECT_EQ(delete_address(2), AddressResult::deleted) << "not taken for deleted from the work record";
  EXPECT_TRUE(chain("ELM").empty());
  EXPECT_EQ(std::string(undo_memory.record.last_name.data(), 3), "ELM");
}

TEST_F(AddressOperationsTest, StoringNewAddresses) {
  AddressForm form = blank_form();
  put(form, 4, "OAK");
  put(form, 6, "Second line");
  uint16_t n = 0;
  EXPECT_EQ(store_new_address(form, &n), AddressResult::stored);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(control_record.next_address_number, 2);
  EXPECT_EQ(address_count, 1);
  EXPECT_EQ(chain("OAK"), (std::vector<uint16_t>{1}));
  EXPECT_EQ(std::string(form_of(1).data() + 76, 11), "Second line");

  // The same address again, refused at the duplicate question (ESC).
  settings.duplicate_checking = 1;
  EXPECT_EQ(store_new_address(form, &n), AddressResult::duplicate_refused);
  EXPECT_EQ(control_record.next_address_number, 2);
  EXPECT_EQ(chain("OAK"), (std::vector<uint16_t>{1}));

  control_record.next_address_number = k_max_address_number + 1;
  EXPECT_EQ(store_new_address(form, &n), AddressResult::limit_reached);
  EXPECT_EQ(control_record.next_address_number, k_max_address_number + 1);
}

// A change refused as a duplicate leaves the stored address, and every
// chain, as they were.
TEST_F(AddressOperationsTest, RefusedDuplicateChangeKeepsTheChains) {
  add_address("JONES", "John", "123456789");
  add_address("SMITH", "Ann", "555555555");
  add_address("SMITH", "John", "123456789");
  undo_memory = UndoMemory{UndoKind::deleted, 9, {}};
  const std::string before = file_bytes("QN1").substr(64 + 2 * 148, 148);
  AddressForm form = form_of(3);
  put(form, 4, "JONES");
  EXPECT_EQ(update_address(3, form), AddressResult::duplicate_refused);  // the question is answered with ESC
  EXPECT_EQ(messages_shown(), (Messages{"Detected as a duplicate address"}));
  EXPECT_EQ(chain("JONES"), (std::vector<uint16_t>{1}));
  EXPECT_EQ(chain("SMITH"), (std::vector<uint16_t>{3, 2}));
  EXPECT_EQ(std::string(stored(3).last_name.data(), 5), "SMITH");
  EXPECT_EQ(file_bytes("QN1").substr(64 + 2 * 148, 148), before);
  EXPECT_EQ(undo_memory.kind, UndoKind::deleted) << "the earlier undo stays";
}

// Addresses stored through a batch leave the three files byte for byte as
// storing them one at a time does: names met again within the batch (the
// batch is written before a key it has not written yet is read), long
// fields, and duplicates the caller's hook refuses or keeps.
TEST_F(AddressOperationsTest, BatchStoresTheSameBytesAsOneAtATime) {
  struct Typed {
    const char *last, *first, *zip, *street2;
  };
  const std::vector<Typed> typed = {
      {"SMITH", "Ann", "111111111", "Apt 1"}, {"JONES", "Bob", "222222222", ""},
      {"SMITH", "Cy", "333333333", ""},       {"LEE", "Di", "444444444", "Rear"},
      {"SMITH", "Ann", "111111111", "Apt 9"},  // a duplicate of the first: refused
      {"JONES", "Bob", "222222222", "Top"},    // a duplicate of the second: kept
      {"", "Nobody", "555555555", "Blank"},   {"Lee", "Ed", "666666666", ""},
  };
  struct Hook {
    int asked = 0;
  };
  const auto keep_second_only = [](void* c) { return ++static_cast<Hook*>(c)->asked == 2; };
  std::string files[2][3];
  for (const bool batched : {false, true}) {
    install(30);
    open_files();
    control_record.unique_lastnames = 0;
    address_count = 0;
    Hook hook;
    StoreBatch batch;
    StoreRules rules{true, keep_second_only, &hook, batched ? &batch : nullptr};
    for (const Typed& t : typed) {
      AddressForm form = blank_form();
      put(form, 4, t.last);
      put(form, 2, t.first);
      put(form, 10, t.zip);
      put(form, 6, t.street2);
      store_new_address(form, nullptr, rules);
    }
    EXPECT_TRUE(flush_store_batch(batch));
    EXPECT_TRUE(batch.records.empty());
    EXPECT_EQ(hook.asked, 2);
    EXPECT_EQ(address_count, 7);
    EXPECT_EQ(control_record.next_address_number, 8);
    files[batched][0] = file_bytes("QN1");
    files[batched][1] = file_bytes("QN2");
    files[batched][2] = file_bytes("QN3");
    EXPECT_EQ(chain("SMITH"), (std::vector<uint16_t>{3, 1}));
    EXPECT_EQ(chain("LEE"), (std::vector<uint16_t>{7, 4}));
  }
  for (int f = 0; f < 3; ++f) EXPECT_EQ(files[1][f], files[0][f]) << "file " << f + 1;
}

// A batch that cannot be written gives nothing out and says so once.
TEST_F(AddressOperationsTest, BatchThatCannotBeWrittenGivesNothingOut) {
  StoreBatch batch;
  StoreRules rules{false, nullptr, nullptr, &batch};
  for (const char* last : {"OAK", "ELM"}) {
    AddressForm form = blank_form();
    put(form, 4, last);
    put(form, 6, "Second line");
    EXPECT_EQ(store_new_address(form, nullptr, rules), AddressResult::stored);
  }
  EXPECT_EQ(batch_next_number(batch), 3u);
  const std::string before = file_bytes("QN1");
  const ControlRecord counts = control_record;
  dos_set_disk_room(0);
  EXPECT_FALSE(flush_store_batch(batch));
  dos_set_disk_room(-1);
  EXPECT_EQ(messages_shown(), Messages{"Disk is full"});
  EXPECT_EQ(file_bytes("QN1"), before);
  EXPECT_EQ(control_record.next_address_number, 1);
  EXPECT_EQ(control_record.next_long_field, 1u);
  EXPECT_EQ(control_record.unique_lastnames, counts.unique_lastnames);
  EXPECT_EQ(address_count, 0);
  EXPECT_TRUE(chain("OAK").empty());
}

TEST_F(AddressOperationsTest, WritesThatFailAreReportedNeverDone) {
  add_address("Smith", "Ann", "111111111");
  add_address("Jones", "Bob", "222222222");
  const AddressRecord before = stored(1);
  AddressForm form = form_of(1);
  put(form, 8, "Boston");
  // A full disk: nothing more can be written.
  ASSERT_TRUE(start_test_console("<SNAP> <ESC>"));
  dos_set_disk_room(0);
  EXPECT_EQ(update_address(1, form), AddressResult::disk_full);
  EXPECT_EQ(delete_address(2), AddressResult::disk_full);
  EXPECT_FALSE(commit_database());
  dos_set_disk_room(-1);
  EXPECT_EQ(messages_shown(), std::vector<std::string>{"Disk is full"});
  EXPECT_EQ(stored(1).city, before.city);
  EXPECT_NE(stored(2).status, k_status_deleted);
  // Nothing was done, so nothing is there to undo.
  EXPECT_EQ(undo_memory.kind, UndoKind::none);
}

}  // namespace
