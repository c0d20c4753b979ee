#include "address/find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address/address_manager.h"
#include "address/address_state.h"
#include "tests/db/db_fixture.h"

namespace {

using Messages = std::vector<std::string>;

class FindTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    install(100);
    open_files();
    sound_search_on = false;
  }

  // Marks n deleted as the Modify screen does.
  void remove(uint16_t n) {
    ASSERT_TRUE(read_address(current_record, n));
    delete_address(n);
  }

  // The search text of field in form, as Find takes it from the screen.
  static std::string text_of(const AddressForm& form, int field) {
    const int width = k_address_field[field].width + (field == 10 ? 4 : 0);
    return std::string(form.data() + k_address_field[field].offset, static_cast<size_t>(width));
  }

  uint16_t find(int field, const std::string& text) {
    AddressForm fetched;
    return find_first_match(field, text.c_str(), fetched);
  }

  // Every match of a Find and its Nexts, in order.
  std::vector<uint16_t> all_matches(int field, const std::string& text) {
    std::vector<uint16_t> found;
    AddressForm fetched;
    for (uint16_t r = find_first_match(field, text.c_str(), fetched); r != 0 && found.size() < 200;
         r = step_next(r, field, text.c_str(), fetched))
      found.push_back(r);
    return found;
  }

  // An address whose every field holds a text of its own, in mixed case.
  static AddressForm full_form(char tag) {
    AddressForm form = blank_form();
    for (int f = 1; f <= 21; ++f) {
      std::string text = std::string(1, tag) + "f" + std::to_string(f) + "abcdefghijklmnopqrstuvwxyz";
      put(form, f, text.substr(0, static_cast<size_t>(k_address_field[f].width)));
    }
    return form;
  }
};

TEST_F(FindTest, StepsPassOverDeletedAddresses) {
  for (int i = 0; i < 6; ++i) add_address("OAK", "Ann", "123456789");
  remove(2);
  remove(5);
  AddressForm form;
  const struct {
    uint16_t cur;
    uint16_t next, previous;
  } cases[] = {{0, 1, 0}, {1, 3, 0}, {2, 3, 1}, {4, 6, 3}, {6, 0, 4}, {7, 0, 6}, {90, 0, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(step_next(c.cur, k_browse, "", form), c.next) << c.cur;
    EXPECT_EQ(step_previous(c.cur, k_browse, "", form), c.previous) << c.cur;
  }
  EXPECT_TRUE(messages_shown().empty());
}

// Each field is searched where it is stored: a wrong offset or width finds
// the decoy (1), the deleted copy (2) or nothing, instead of address 3.
TEST_F(FindTest, EveryFieldFindsItsOwnStorage) {
  add_form(full_form('a'));
  add_form(full_form('b'));
  add_form(full_form('b'));
  remove(2);
  const AddressForm wanted = full_form('b');
  for (int field = 1; field <= 21; ++field) {
    // Field 11 is searched with the Zip code, as Find moves there from it.
    std::string text = text_of(wanted, field == 11 ? 10 : field);
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);  // case does not matter
    EXPECT_EQ(find(field, text), 3) << "field " << field;
  }
  // The Zip code is searched together with its extension.
  std::string zip = text_of(wanted, 10);
  zip[8] = '#';
  EXPECT_EQ(find(10, zip), 0);
  EXPECT_TRUE(messages_shown().empty());
}

TEST_F(FindTest, CaseSensitivityOfScans) {
  add_address("OAK", "Smith", "123456789");
  const std::string smith = std::string("smith") + std::string(10, ' ');
  const struct {
    uint8_t case_sensitive;
    uint16_t found;
  } cases[] = {{0, 1}, {1, 0}};
  for (const auto& c : cases) {
    settings.case_sensitive = c.case_sensitive;
    EXPECT_EQ(find(2, smith), c.found);
  }
}

TEST_F(FindTest, LastNameKeyChainNewestFirst) {
  add_address("SMITH", "Ann", "111111111");
  add_address("JONES", "Bob", "111111111");
  add_address("Smith", "Cy", "111111111");
  add_address("smith", "Di", "111111111");
  remove(3);
  const std::string smith = "SMITH" + std::string(15, ' ');
  EXPECT_EQ(all_matches(4, smith), (std::vector<uint16_t>{4, 1}));
  EXPECT_TRUE(all_matches(4, std::string(20, ' ')).empty());
}

TEST_F(FindTest, SoundSearchWithAtSign) {
  add_address("SMITH", "Ann", "111111111");
  add_address("JONES", "Bob", "111111111");
  add_address("Smyth", "Cy", "111111111");
  add_address("SCHMIDT", "Di", "111111111");
  add_address("Smith", "Ed", "111111111");
  remove(5);
  const std::string at_smyth = "@SMYTH" + std::string(14, ' ');
  EXPECT_EQ(all_matches(4, at_smyth), (std::vector<uint16_t>{1, 3}));
  EXPECT_FALSE(sound_search_on) << "the search that found nothing ended it";
  find(4, at_smyth);
  EXPECT_TRUE(sound_search_on);
  // A plain Find is a key search again.
  EXPECT_EQ(find(4, "SMITH" + std::string(15, ' ')), 1);
  EXPECT_FALSE(sound_search_on);
}

TEST_F(FindTest, LongFieldScans) {
  AddressForm form = blank_form();
  put(form, 6, "Apt 3B");
  put(form, 19, "Holiday card list");
  add_form(form);           // 1: street line 2 and comment
  add_form(blank_form());   // 2: deleted, blank street line 2
  add_form(full_form('c'));  // 3: street line 2 not blank
  add_form(blank_form());   // 4: blank street line 2
  put(form, 6, std::string(30, ' '));
  add_form(form);  // 5: comment only
  remove(2);
  EXPECT_EQ(all_matches(6, std::string(30, ' ')), (std::vector<uint16_t>{4, 5}));
  std::string comment = "HOLIDAY CARD LIST";
  comment.resize(30, ' ');
  EXPECT_EQ(all_matches(19, comment), (std::vector<uint16_t>{1, 5}));
}

TEST_F(FindTest, WithoutKeyFileLastNameIsScannedOldestFirst) {
  add_address("SMITH", "Ann", "111111111");
  add_address("SMITH", "Bob", "111111111");
  dos_close(key_handle);
  key_handle = k_no_handle;
  EXPECT_EQ(all_matches(4, "smith" + std::string(15, ' ')), (std::vector<uint16_t>{1, 2}));
}

TEST_F(FindTest, LoopingChainEnds) {
  add_address("SMITH", "Ann", "111111111");
  add_address("SMITH", "Bob", "111111111");
  // 1 points back at 2, the head: the chain runs 2, 1, 2, 1, ...
  AddressRecord r;
  ASSERT_TRUE(read_address(r, 1));
  r.next_same_name = 2;
  ASSERT_TRUE(write_address(r, 1));
  const std::vector<uint16_t> found = all_matches(4, "SMITH" + std::string(15, ' '));
  EXPECT_LE(found.size(), control_record.next_address_number);
}

TEST_F(FindTest, ShortAddressFileIsReportedOnce) {
  for (int i = 0; i < 5; ++i) add_address("OAK", "Ann", "123456789");
  control_record.next_address_number = 40;
  ASSERT_TRUE(start_test_console());
  EXPECT_EQ(find(2, std::string(15, '#')), 0);
  EXPECT_EQ(messages_shown(), Messages{"Cannot read address #6"});
}

// ESC typed during a scan, then the answer to "continue?".
TEST_F(FindTest, InterruptedScan) {
  for (int i = 0; i < 25; ++i) add_address("OAK", i == 24 ? "Zed" : "Ann", "123456789");
  const std::string zed = "Zed" + std::string(12, ' ');
  const struct {
    const char* keys;
    uint16_t found;
  } cases[] = {{"~<ESC> <SNAP> \"N\"", 0}, {"~<ESC> <SNAP> \"y\"", 25}};
  for (const auto& c : cases) {
    ASSERT_TRUE(start_test_console(c.keys));
    EXPECT_EQ(find(2, zed), c.found) << c.keys;
    EXPECT_EQ(messages_shown(), Messages{"You have interrupted the search process"});
  }
}

}  // namespace

namespace {

// The long-field scan takes the text's length from its caller and reads no
// further: a text of 20 characters in a buffer of 20 is searched as such.
TEST_F(FindTest, LongFieldScanReadsOnlyTheTextItIsGiven) {
  AddressForm form = blank_form();
  put(form, 4, "OAK");
  put(form, 6, "Unit 7");
  add_form(form);
  add_form(form);
  const std::vector<char> text = [] {
    std::string t = "UNIT 7" + std::string(14, ' ');
    return std::vector<char>(t.begin(), t.end());
  }();
  EXPECT_EQ(scan_field(1, 6, 20, text.data()), 1);
  EXPECT_EQ(scan_field(2, 6, 20, text.data()), 2);
  EXPECT_EQ(scan_field(1, 7, 20, text.data()), 0);
  for (int length : {0, 31, -1}) EXPECT_EQ(scan_field(1, 6, length, text.data()), 0);
}

}  // namespace
