// Column names to fields, and rows of values to addresses.
#include "transfer/column_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/transfer/transfer_fixture.h"

namespace {

TEST(ColumnMapTest, NamesOfOtherPrograms) {
  struct Case {
    const char* name;
    int target;
  } const cases[] = {
      {"First Name", 2}, {"Given Name", 2}, {"FIRSTNAME", 2}, {"first_name", 2}, {"Last Name", 4},
      {"Family Name", 4}, {"Middle Name", 3}, {"Name Prefix", 1}, {"Title", 1}, {"Street", 5},
      {"Address 1 - Street", 5}, {"Home Street", 5}, {"Home Street 2", 6}, {"Home Street 3", 7},
      {"Home Address", 5}, {"City", 8}, {"Address 1 - City", 8}, {"State/Region", 9}, {"Address 1 - Region", 9},
      {"Postal Code/ZIP", 10}, {"Home ZipCode", 10}, {"Phone 1 - Value", 22}, {"Home Phone", 22},
      {"Notes", 19}, {"Company", 0}, {"Job Title", 0}, {"E-mail Address", 0}, {"Address 2 - Street", 0},
      {"Zip Extension", 11}, {"Area Code", 12}, {"List 3", 17}, {"Comment 2", 20}, {"Name", 23},
  };
  for (const Case& c : cases) EXPECT_EQ(target_for_name(c.name), c.target) << c.name;
  // Our own header names every field by itself.
  for (int f = 1; f <= k_address_fields; ++f) EXPECT_EQ(target_for_name(csv_field_name(f)), f) << f;
}

TEST(ColumnMapTest, EachTargetGoesToTheBestNamedColumn) {
  const std::vector<std::string> names = {"Mobile Phone", "Given Name", "Home Phone", "First Name", "Notes",
                                          "Company"};
  EXPECT_EQ(default_column_map(names), (std::vector<int>{0, 0, 22, 2, 19, 0}));
}

struct MapCase {
  const char* what;
  std::vector<std::string> values;
  std::vector<int> map;
  std::map<int, std::string> fields;  // the fields that hold something
  std::vector<size_t> cut_columns;
};

TEST(ColumnMapTest, RowsToAddresses) {
  const MapCase cases[] = {
      {"plain fields, accents to code page 437 or the base letter",
       {"Jos\xC3\xA9", "Dvo\xC5\x99\xC3\xA1k", "Springfield"}, {2, 4, 8},
       {{2, "Jos\x82"}, {4, "Dvor\xA0k"}, {8, "Springfield"}}, {}},
      {"a combining accent finds its letter", {"Jose\xCC\x81"}, {2}, {{2, "Jos\x82"}}, {}},
      {"a multi-line street over its three lines", {"1 Main St\r\nApt 4\nBldg 2"}, {5},
       {{5, "1 Main St"}, {6, "Apt 4"}, {7, "Bldg 2"}}, {}},
      {"a fourth line is cut", {"a\nb\nc\nd"}, {5}, {{5, "a"}, {6, "b"}, {7, "c"}}, {0}},
      {"a second street column goes on after the lines taken", {"1 Main St\nApt 4", "Suite 5"}, {5, 6},
       {{5, "1 Main St"}, {6, "Apt 4"}, {7, "Suite 5"}}, {}},
      {"an empty line between keeps the lines in place", {"first\n\nthird"}, {19},
       {{19, "first"}, {21, "third"}}, {}},
      {"ZIP+4", {"62701-1234"}, {10}, {{10, "62701"}, {11, "1234"}}, {}},
      {"ZIP+4 without a hyphen", {"627011234"}, {10}, {{10, "62701"}, {11, "1234"}}, {}},
      {"a zip too long to fit", {"SW1A 1AA"}, {10}, {{10, "SW1A"}}, {0}},
      {"a US phone number in any form", {"(217) 555-0100"}, {22}, {{12, "217"}, {13, "555"}, {14, "0100"}}, {}},
      {"with its country code", {"+1 217.555.0100"}, {22}, {{12, "217"}, {13, "555"}, {14, "0100"}}, {}},
      {"seven digits", {"555-0100"}, {22}, {{13, "555"}, {14, "0100"}}, {}},
      {"a number that is no US one is cut", {"+44 20 7946 0958"}, {22},
       {{12, "442"}, {13, "079"}, {14, "4609"}}, {0}},
      {"parts as export writes them stay as they are", {"-55-12"}, {22}, {{13, "55"}, {14, "12"}}, {}},
      {"a value longer than its field", {"Quincy", std::string(25, 'n')}, {3, 2},
       {{3, "Q"}, {2, std::string(15, 'n')}}, {0, 1}},
      {"a second value for a filled field is cut, an empty one is not", {"John", "Jack", ""}, {2, 2, 2},
       {{2, "John"}}, {1}},
      {"skipped columns", {"x", "y"}, {0, 8}, {{8, "y"}}, {}},
      {"a full name when there is no first or last name", {"", "John Q. Public"}, {2, 23},
       {{2, "John"}, {3, "Q"}, {4, "Public"}}, {}},
      {"not when there is one", {"Smith", "John Q. Public"}, {4, 23}, {{4, "Smith"}}, {}},
      {"a line break in a one-line field reads as a blank", {"New\r\nYork"}, {8}, {{8, "New York"}}, {}},
  };
  for (const MapCase& c : cases) {
    AddressForm form;
    std::vector<CutValue> cuts;
    map_row(c.values, c.map, form, cuts);
    std::map<int, std::string> got;
    for (int f = 1; f <= k_address_fields; ++f)
      if (!field_of(form, f).empty()) got[f] = field_of(form, f);
    EXPECT_EQ(got, c.fields) << c.what;
    std::vector<size_t> cut_columns;
    for (const CutValue& cut : cuts) {
      cut_columns.push_back(cut.column);
      EXPECT_EQ(cut.value, c.values[cut.column]) << c.what << ": the whole value is kept";
    }
    EXPECT_EQ(cut_columns, c.cut_columns) << c.what;
  }
}

}  // namespace
