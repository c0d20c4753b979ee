#include "address/address_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/video.h"
#include "shell/shell_state.h"

namespace {

std::string cells(int row, int col, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>(video_memory[video_offset(row, col + i)]);
  return s;
}

// Every field of the address screen, as its users rely on it: the form
// offset is the field's place in the AddressForm.
TEST(AddressScreen, FieldTableAndBrackets) {
  const struct {
    int row, col, length, offset;
  } fields[22] = {
      {0, 0, 0, 0},      {7, 14, 10, 0},    {7, 27, 15, 10},   {7, 47, 1, 25},    {7, 53, 20, 26},
      {9, 24, 30, 46},   {10, 24, 30, 76},  {11, 24, 30, 106}, {12, 14, 20, 136}, {12, 44, 2, 156},
      {12, 60, 5, 158},  {12, 68, 4, 163},  {15, 15, 3, 167},  {15, 20, 3, 170},  {15, 26, 4, 173},
      {15, 56, 1, 177},  {15, 61, 1, 178},  {15, 66, 1, 179},  {15, 71, 1, 180},  {16, 24, 30, 181},
      {17, 24, 30, 211}, {18, 24, 30, 241},
  };
  for (bool brackets : {true, false}) {
    field_table = FieldTable{};
    draw_address_screen(brackets);
    EXPECT_EQ(field_table.field_count, 21);
    EXPECT_EQ(field_table.total_length, 271);
    for (int i = 1; i <= 21; ++i) {
      const FieldSpec& f = field_table.field[i];
      EXPECT_EQ(f.row, fields[i].row) << i;
      EXPECT_EQ(f.col, fields[i].col) << i;
      EXPECT_EQ(f.length, fields[i].length) << i;
      EXPECT_EQ(f.offset, fields[i].offset) << i;
      EXPECT_EQ(cells(f.row, f.col - 1, 1), brackets ? "[" : "{") << i;
      EXPECT_EQ(cells(f.row, f.col + f.length, 1), brackets ? "]" : "}") << i;
    }
  }
}

TEST(AddressScreen, LabelsAndTitleBox) {
  draw_address_screen(true);
  const struct {
    int row, col;
    std::string text;
  } labels[] = {
      {6, 14, "Title        First             Middle  Last"},
      {7, 8, "NAME"},
      {9, 8, "STREET ADDRESS"},
      {12, 8, "CITY ["},  // the label's blanks lie under the city field
      {12, 37, "STATE [  ]   ZIP CODE [     ]-[    ]"},
      {14, 56, "1    2    3    4"},
      {15, 8, "PHONE [   ][   ]-[    ]      LIST INDICATORS:  [ ]"},
      {16, 8, "COMMENTS"},
  };
  for (const auto& l : labels) EXPECT_EQ(cells(l.row, l.col, static_cast<int>(l.text.size())), l.text) << l.row;
  EXPECT_EQ(video_memory[video_offset(1, 27)], 201);
  EXPECT_EQ(video_memory[video_offset(4, 55)], 188);
}

TEST(AddressScreen, AddressNumberCentredOnRowThree) {
  const struct {
    uint16_t n;
    int col;
    std::string text;
  } cases[] = {
      {0, 31, "     Address #0     "},
      {7, 31, "     Address #7     "},
      {65000, 29, "     Address #65000     "},
  };
  for (const auto& c : cases) {
    show_address_number(c.n);
    EXPECT_EQ(cells(3, c.col, static_cast<int>(c.text.size())), c.text) << c.n;
  }
}

TEST(AddressScreen, KeepsACursorThatLiesInsideTheTable) {
  draw_address_screen(true);
  field_table.current_field = 8;
  field_table.cursor_offset = 140;
  set_address_fields();
  EXPECT_EQ(field_table.current_field, 8);
  EXPECT_EQ(field_table.cursor_offset, 140);
  // A one-character table of the skip screen leaves offsets that are not the
  // field's own.
  field_table.cursor_offset = 7;
  set_address_fields();
  EXPECT_EQ(field_table.current_field, 1);
  EXPECT_EQ(field_table.cursor_offset, 0);
}

}  // namespace
