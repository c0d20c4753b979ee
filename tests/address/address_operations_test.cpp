#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address/address_manager.h"
#include "address/address_state.h"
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
  EXPECT_TRUE(update_address(1, form));
  EXPECT_EQ(chain("SMITH"), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(stored(1).key_slot, slot);
  EXPECT_EQ(stored(1).status, k_status_changed);
  EXPECT_EQ(control_record.unique_lastnames, 1);
  EXPECT_EQ(messages_shown(), Messages{"Address updated"});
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
  EXPECT_TRUE(update_address(1, form));
  EXPECT_NE(stored(1).long_field[2], old_number);
  EXPECT_EQ(file_bytes("QN3").size(), long_bytes + 30) << "exactly one record appended";

  EXPECT_EQ(undo_last(undo_memory.kind, undo_memory.number), 1);
  EXPECT_EQ(stored(1).long_field[2], old_number);
  EXPECT_EQ(std::string(form_of(1).data() + 181, 14), "First comment ");
  EXPECT_EQ(file_bytes("QN3").size(), long_bytes + 30) << "the new record stays, unreferenced";
}

TEST_F(AddressOperationsTest, UndoOfALastNameChangeMovesTheAddressBack) {
  add_address("OAK", "Ann", "111111111");
  add_address("ELM", "Bob", "111111111");
  AddressForm form = form_of(1);
  put(form, 4, "ELM");
  EXPECT_TRUE(update_address(1, form));
  EXPECT_EQ(chain("ELM"), (std::vector<uint16_t>{1, 2}));
  EXPECT_TRUE(chain("OAK").empty());
  EXPECT_EQ(undo_last(undo_memory.kind, undo_memory.number), 1);
  EXPECT_EQ(chain("ELM"), (std::vector<uint16_t>{2}));
  EXPECT_EQ(chain("OAK"), (std::vector<uint16_t>{1}));
}

TEST_F(AddressOperationsTest, DeleteAndUndo) {
  add_address("OAK", "Ann", "111111111");
  add_address("OAK", "Bob", "111111111");
  address_count = 2;
  ASSERT_TRUE(read_address(current_record, 2));
  delete_address(2);
  EXPECT_EQ(stored(2).status, k_status_deleted);
  EXPECT_EQ(chain("OAK"), (std::vector<uint16_t>{1}));
  EXPECT_EQ(address_count, 1);
  delete_address(2);  // already deleted: nothing
  EXPECT_EQ(undo_memory.kind, UndoKind::deleted);
  EXPECT_EQ(address_count, 1);

  EXPECT_EQ(undo_last(undo_memory.kind, undo_memory.number), 2);
  EXPECT_EQ(stored(2).status, k_status_new);
  EXPECT_EQ(chain("OAK"), (std::vector<uint16_t>{2, 1}));
  EXPECT_EQ(address_count, 2);
  EXPECT_EQ(undo_last(UndoKind::none, 0), 0);
  EXPECT_EQ(messages_shown(), (Messages{"Previous delete undone", "Nothing to UNDO"}));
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
  EXPECT_FALSE(update_address(3, form));  // the question is answered with ESC
  EXPECT_EQ(messages_shown(), (Messages{"Detected as a duplicate address", "Address NOT updated"}));
  EXPECT_EQ(chain("JONES"), (std::vector<uint16_t>{1}));
  EXPECT_EQ(chain("SMITH"), (std::vector<uint16_t>{3, 2}));
  EXPECT_EQ(std::string(stored(3).last_name.data(), 5), "SMITH");
  EXPECT_EQ(file_bytes("QN1").substr(64 + 2 * 148, 148), before);
  EXPECT_EQ(undo_memory.kind, UndoKind::deleted) << "the earlier undo stays";
}

}  // namespace
