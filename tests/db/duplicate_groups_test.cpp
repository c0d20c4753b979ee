#include "db/duplicate_groups.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A key as duplicate_key would give it from the typed fields.
DuplicateKey key(uint16_t n, const char* first, const char* last, const char* street, const char* zip,
                 const char* middle = "", const char* phone = "") {
  DuplicateKey k;
  k.number = n;
  k.first = compare_name(first);
  k.given = given_name(k.first);
  k.last = compare_name(last);
  const std::string m = compare_name(middle);
  k.middle = m.empty() ? ' ' : m[0];
  normalize_street(street, &k.house, &k.street);
  k.zip5 = zip;
  k.phone = phone;
  return k;
}

struct PairCase {
  DuplicateKey a;
  DuplicateKey b;
  bool same;
  const char* why;
};

TEST(SamePerson, PairsOfAddresses) {
  const PairCase cases[] = {
      {key(1, "Robert", "Smith", "12 Oak Street", "12345"), key(2, "ROBERT", "SMITH", "12 Oak St.", "12345"), true,
       "case and suffix"},
      {key(1, "Robert", "Smith", "12 Oak St", "12345"), key(2, "Bob", "Smith", "12 Oak St", "12345"), true, "nickname"},
      {key(1, "Robert", "Smith", "12 Oak St", "12345"), key(2, "R.", "Smith", "12 Oak St", "12345"), true, "initial"},
      {key(1, "Bob", "Smith", "12 Oak St", "12345"), key(2, "R", "Smith", "12 Oak St", "12345"), true,
       "initial of the given name"},
      {key(1, "Hans", "M\x81ller", "3 Elm Rd", "10001"), key(2, "Hans", "Muller", "3 Elm Road", "10001"), true,
       "accent"},
      {key(1, "Ann", "Lee", "5 Bay Ave", "20002", "K"), key(2, "Ann", "Lee", "5 Bay Ave", "20002"), true,
       "a missing middle initial"},
      {key(1, "Ann", "Lee", "5 Bay Ave", "20002", "K"), key(2, "Ann", "Lee", "5 Bay Ave", "20002", "M"), false,
       "different middle initials"},
      {key(1, "Robert", "Smith", "12 Oak St", "12345"), key(2, "Robert", "Smith", "14 Oak St", "12345"), false,
       "neighbours"},
      {key(1, "Robert", "Smith", "12 Oak St", "12345"), key(2, "Robert", "Smith", "12 Oak St", "54321"), false,
       "the same street in another town"},
      {key(1, "Robert", "Smith", "12 Oak St", "12345"), key(2, "Richard", "Smith", "12 Oak St", "12345"), false,
       "father and son"},
      {key(1, "Robert", "Smith", "12 Oak St", "12345"), key(2, "Robert", "Smyth", "12 Oak St", "12345"), false,
       "another last name"},
      {key(1, "Robert", "Smith", "12 Oak St", "12345", "", "5551234567"),
       key(2, "Robert", "Smith", "PO Box 9", "12345", "", "5551234567"), true, "same zip and phone"},
      {key(1, "Robert", "Smith", "12 Oak St", "12345", "", "5551234567"),
       key(2, "Robert", "Smith", "PO Box 9", "12346", "", "5551234567"), false, "phone in another zip"},
      {key(1, "J", "Smith", "12 Oak St", "12345"), key(2, "K", "Smith", "12 Oak St", "12345"), false,
       "two initials"},
      {key(1, "", "Smith", "12 Oak St", "12345"), key(2, "John", "Smith", "12 Oak St", "12345"), false,
       "a blank first name"},
  };
  for (const PairCase& c : cases) {
    EXPECT_EQ(same_person(c.a, c.b), c.same) << c.why;
    EXPECT_EQ(same_person(c.b, c.a), c.same) << c.why << " (swapped)";
  }
}

TEST(PersonGroups, OrderedByLowestNumberAndNeverBridgedByAnInitial) {
  const std::vector<DuplicateKey> keys = {
      key(9, "John", "Smith", "12 Oak St", "12345"),  key(3, "J.", "Smith", "12 Oak St", "12345"),
      key(5, "Jane", "Smith", "12 Oak St", "12345"),  key(7, "Johnny", "Smith", "12 Oak St", "12345"),
      key(2, "Mary", "Jones", "1 Pine Rd", "22222"),  key(4, "Mary", "Jones", "1 Pine Road", "22222"),
      key(6, "Mary", "Jones", "3 Pine Rd", "22222"),
  };
  const std::vector<AddressGroup> groups = person_groups(keys);
  // John and Johnny are one person; the J. could be John or Jane, so it
  // joins neither.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (AddressGroup{2, 4}));
  EXPECT_EQ(groups[1], (AddressGroup{7, 9}));
}

TEST(PersonGroups, AnInitialJoinsTheOnePersonItCanBe) {
  const std::vector<DuplicateKey> keys = {
      key(9, "John", "Smith", "12 Oak St", "12345"), key(3, "J.", "Smith", "12 Oak St", "12345"),
      key(7, "Johnny", "Smith", "12 Oak St", "12345"), key(5, "Karen", "Smith", "12 Oak St", "12345"),
  };
  const std::vector<AddressGroup> groups = person_groups(keys);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], (AddressGroup{3, 7, 9}));
}

TEST(PersonGroups, MiddleInitialsDoNotBridge) {
  const std::vector<DuplicateKey> keys = {
      key(1, "Ann", "Lee", "5 Bay Ave", "20002", "K"),
      key(2, "Ann", "Lee", "5 Bay Ave", "20002"),
      key(3, "Ann", "Lee", "5 Bay Ave", "20002", "M"),
  };
  const std::vector<AddressGroup> groups = person_groups(keys);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], (AddressGroup{1, 2}));
}

TEST(HouseholdGroups, SeveralPeopleAtOneDoor) {
  const std::vector<DuplicateKey> keys = {
      key(1, "Robert", "Smith", "12 Oak St", "12345"),  key(2, "Alice", "Smith", "12 Oak Street", "12345"),
      key(3, "Bob", "Smith", "12 Oak St", "12345"),     key(4, "Carl", "Brown", "14 Oak St", "12345"),
      key(5, "Dora", "Brown", "14 Oak St Apt 2", "12345"), key(6, "Ed", "Stone", "7 Elm St", "12345"),
      key(7, "Ed", "Stone", "7 Elm St", "12345"),       key(8, "Amy", "Fox", "", "12345"),
      key(9, "Ben", "Fox", "", "12345"),
  };
  const std::vector<AddressGroup> groups = household_groups(keys);
  // 14 Oak St and its apartment are two doors; Ed Stone twice is one person;
  // no street, no door.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], (AddressGroup{1, 2, 3}));
}

TEST(OnePerHousehold, LowestNumberOfEachDoorInListOrder) {
  const std::vector<DuplicateKey> keys = {
      key(8, "Alice", "Smith", "12 Oak Street", "12345"), key(4, "Carl", "Brown", "14 Oak St", "12345"),
      key(3, "Robert", "Smith", "12 Oak St", "12345"),    key(8, "Alice", "Smith", "12 Oak Street", "12345"),
      key(6, "Amy", "Fox", "", "12345"),                  key(5, "Bob", "Smith", "12 Oak St.", "12345"),
      key(7, "Ben", "Fox", "", "12345"),
  };
  EXPECT_EQ(one_per_household(keys), (std::vector<uint16_t>{4, 3, 6, 7}));
}

}  // namespace
