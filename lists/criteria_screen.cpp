// The selection criteria screen: legend, ten rows of four fields, END to
// accept and ESC to leave.
#include <string>

#include "help/help_contexts.h"
#include "lists/automatic_list.h"
#include "shell/field_editor.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_first_row = 14;

constexpr const char* k_legend[] = {
    "T - Title           C - City           =  Equal                    & - AND",
    "F - First           S - State          >  Greater than             + - OR",
    "L - Last name     Z/9 - Zip code       <  Less than                E - END",
    "1 - Street #1       A - Area code     >=  Greater than or equal",
    "2 - Street #2       V - List #1       <=  Less than or equal",
    "3 - Street #3       W - List #2       <>  Not equal",
    "4 - Comment #1      X - List #3",
    "5 - Comment #2      Y - List #4",
    "6 - Comment #3      # - Address #",
};

void draw_criteria_screen() {
  clear_screen();
  put_text(1, 14, "FIELDS                    SELECTION CONDITIONS       CONTINUATION");
  const char double_line = static_cast<char>(0xCD);
  put_text(2, 2, std::string(33, double_line) + std::string(5, ' ') + std::string(21, double_line) +
                     std::string(6, ' ') + std::string(12, double_line));
  for (int i = 0; i < 9; ++i) put_text(3 + i, 2, k_legend[i]);
  put_text(13, 13, "FIELD    CONDITION        VALUE              CONTINUATION");
  for (int r = 0; r < k_criteria_rows; ++r)
    put_text(k_first_row + r, 14, "[ ]        [  ]    [                    ]        [ ]");
}

// Four fields a row: code, condition, value, continuation.
void fill_criteria_table() {
  constexpr int k_cols[] = {15, 26, 34, 64};
  constexpr int k_lengths[] = {1, 2, k_value_width, 1};
  constexpr int k_offsets[] = {k_row_code, k_row_condition, k_row_value, k_row_continuation};
  FieldTable& t = field_table;
  t.field_count = 4 * k_criteria_rows;
  for (int r = 0; r < k_criteria_rows; ++r)
    for (int f = 0; f < 4; ++f)
      t.field[1 + 4 * r + f] = FieldSpec{k_first_row + r, k_cols[f], k_lengths[f], r * k_row_width + k_offsets[f]};
  t.total_length = k_criteria_rows * k_row_width;
  t.current_field = 1;
  t.cursor_offset = 0;
}

}  // namespace

bool edit_criteria(CriteriaBuffer& rows, CheckedCriteria& checked) {
  help_context = help_screen::selection_criteria;
  draw_criteria_screen();
  fill_criteria_table();
  const int size = static_cast<int>(rows.size());
  draw_fields(rows.data(), size);
  for (;;) {
    if (edit_fields(rows.data(), size, KeySet(1, key_byte(key::end))) == key::esc) return false;
    checked = check_criteria(rows);
    if (checked.result == CriteriaCheck::ok) return true;
    show_error(criteria_message(checked.result));
    field_table.current_field = 1;
    field_table.cursor_offset = 0;
  }
}
