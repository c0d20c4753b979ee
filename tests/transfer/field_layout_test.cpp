// Reading the boxes of the field layout screen: the order, the worksheet
// columns and the fixed sizes.
#include "transfer/field_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Boxes from (field, text) pairs.
LayoutScreen boxes(std::initializer_list<std::pair<int, const char*>> filled) {
  LayoutScreen s = layout_screen("");
  for (const auto& [field, text] : filled)
    for (int i = 0; i < 2 && text[i]; ++i) s[static_cast<size_t>((field - 1) * 3 + i)] = text[i];
  return s;
}

std::vector<int> order_of(const RecordLayout& l) {
  return std::vector<int>(l.order.begin(), l.order.begin() + l.count);
}

TEST(FieldLayoutTest, OrderBoxes) {
  struct Case {
    const char* what;
    LayoutScreen boxes;
    const char* error;  // nullptr: accepted
    std::vector<int> order;
  } const cases[] = {
      {"all blank: every field in form order", boxes({}), nullptr,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
      {"2, 1, 3 at last name, city, title", boxes({{4, "2"}, {8, "1"}, {1, "3"}}), nullptr, {8, 4, 1}},
      {"numbers with a blank before them", boxes({{21, " 1"}, {2, "2 "}}), nullptr, {21, 2}},
      {"1, 1, 2: a place left empty", boxes({{1, "1"}, {2, "1"}, {3, "2"}}), "Invalid field order", {}},
      {"1, 3: a number skipped", boxes({{1, "1"}, {2, "3"}}), "Invalid field order", {}},
      {"22", boxes({{5, "22"}}), "Invalid field number", {}},
      {"0", boxes({{5, "0"}}), "Invalid field number", {}},
      {"a letter", boxes({{5, "x"}}), "Invalid field number", {}},
      {"a minus sign", boxes({{5, "-1"}}), "Invalid field number", {}},
  };
  for (const Case& c : cases) {
    RecordLayout l = default_layout();
    const char* error = nullptr;
    const bool ok = order_from_boxes(c.boxes, l, &error);
    if (c.error) {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_STREQ(error, c.error) << c.what;
    } else {
      ASSERT_TRUE(ok) << c.what;
      EXPECT_EQ(order_of(l), c.order) << c.what;
    }
  }
}

TEST(FieldLayoutTest, ColumnBoxes) {
  RecordLayout l;
  const char* error = nullptr;
  ASSERT_TRUE(columns_from_boxes(boxes({{2, "a"}, {4, " B"}, {8, "c "}, {9, "C"}}), l, &error));
  EXPECT_EQ(l.count, 4);
  EXPECT_EQ(l.column_field[0], 2);
  EXPECT_EQ(l.column_field[1], 4);
  EXPECT_EQ(l.column_field[2], 9);  // named twice: the later field
  EXPECT_EQ(l.column_field[3], 0);

  for (const char* bad : {"1", "AB", "?", "\x82"}) {
    RecordLayout r;
    error = nullptr;
    EXPECT_FALSE(columns_from_boxes(boxes({{2, bad}}), r, &error)) << bad;
    EXPECT_STREQ(error, "Invalid column letter") << bad;
  }
}

TEST(FieldLayoutTest, SizeBoxes) {
  RecordLayout l = default_layout();
  const char* error = nullptr;
  ASSERT_TRUE(sizes_from_boxes(k_default_sizes, l, &error));
  for (int f = 1; f <= k_address_fields; ++f) EXPECT_EQ(l.size[f], default_layout().size[f]) << f;

  ASSERT_TRUE(sizes_from_boxes(boxes({{1, "99"}, {2, " 7"}, {3, "0"}}), l, &error));
  EXPECT_EQ(l.size[1], 99);
  EXPECT_EQ(l.size[2], 7);
  EXPECT_EQ(l.size[3], 0);
  EXPECT_EQ(l.size[4], 0);  // a blank box

  for (const char* bad : {"-1", "1x", "a", "+1"}) {
    error = nullptr;
    EXPECT_FALSE(sizes_from_boxes(boxes({{4, bad}}), l, &error)) << bad;
    EXPECT_STREQ(error, "Invalid field size") << bad;
  }
}

}  // namespace
