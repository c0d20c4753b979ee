#include "db/address_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "db/records.h"

namespace {

// The form is the 21 fields end to end; the record's short fields are the
// same fields end to end up to the sound code, in form order.
TEST(AddressFieldsTest, FieldsTileTheFormAndTheRecord) {
  int form_at = 0;
  int record_at = 0;
  int long_fields = 0;
  for (int f = 1; f <= k_address_fields; ++f) {
    const AddressField& a = k_address_field[f];
    EXPECT_EQ(a.offset, form_at) << a.name;
    form_at += a.width;
    if (a.long_field >= 0) {
      EXPECT_EQ(a.record_offset, -1) << a.name;
      EXPECT_EQ(k_long_field_number[static_cast<size_t>(a.long_field)], f);
      ++long_fields;
    } else {
      EXPECT_EQ(a.record_offset, record_at) << a.name;
      record_at += a.width;
    }
  }
  EXPECT_EQ(form_at, k_form_used);
  EXPECT_EQ(record_at, static_cast<int>(k_record_sound_code));
  EXPECT_EQ(long_fields, k_long_fields);
}

TEST(AddressFieldsTest, CodesNameTheirFields) {
  struct Case {
    char code;
    int select, sort, layout;  // field numbers, 0 for none
  };
  const Case cases[] = {
      {'T', 1, 1, 1},   {'f', 2, 2, 2},   {'M', 0, 0, 3},   {'L', 4, 4, 4},    {'1', 5, 5, 5},
      {'3', 7, 7, 7},   {'4', 19, 19, 19}, {'6', 21, 21, 21}, {'c', 8, 8, 8},   {'S', 9, 9, 9},
      {'Z', 10, 10, 10}, {'9', 11, 0, 0}, {'A', 12, 12, 0},  {'P', 0, 0, 12},  {'v', 15, 15, 15},
      {'Y', 18, 18, 18}, {'#', 0, 0, 0},  {'@', 0, 0, 0},    {' ', 0, 0, 0},   {'\0', 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string code(1, c.code);
    EXPECT_EQ(select_code_field(c.code), c.select) << code;
    EXPECT_EQ(sort_code_field(c.code), c.sort) << code;
    EXPECT_EQ(layout_code_field(c.code), c.layout) << code;
  }
  // What each code reads from the field's start.
  EXPECT_EQ(k_address_field[10].select_width, 9);
  EXPECT_EQ(k_address_field[12].layout_width, 10);
  EXPECT_EQ(k_address_field[4].sort_width, 15);
  EXPECT_EQ(k_address_field[5].select_width, 20);
  EXPECT_EQ(find_length(10), 9);
  EXPECT_EQ(find_length(21), 30);
  EXPECT_EQ(find_length(0), 0);
}

}  // namespace
