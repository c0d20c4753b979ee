#include "shell/field_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/address_fields.h"
#include "platform/video.h"
#include "shell/screen.h"
#include "shell/shell_state.h"
#include "tests/shell/headless_fixture.h"

namespace {

const KeySet k_end_only(1, key_byte(key::end));

std::string screen_text(int row, int col, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>(video_memory[video_offset(row, col + i)]);
  return s;
}

std::string padded(const std::string& text, int width) { return text + std::string(width - text.size(), ' '); }

class FieldEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    settings = default_settings();
    start_options = StartOptions{};
    address_rules = false;
    tab_step_mode = false;
    ditto_allowed = false;
    entry_modified = false;
    after_blank = false;
    ditto_buffer = blank_form();
    form = blank_form();
    normal_attr = 0x17;
    entry_attr = 0x1E;
    video_clear(0x17);
  }

  // The address screen: field i on row i + 2 from column 20.
  void address_table() {
    field_table.field_count = k_address_fields;
    for (int i = 1; i <= k_address_fields; ++i)
      field_table.field[i] = FieldSpec{i + 2, 20, k_address_field[i].width, k_address_field[i].offset};
    field_table.total_length = k_form_used;
    start_at(1, 0);
  }

  // Two fields of four characters on rows 5 and 6.
  void small_table(const std::string& first) {
    field_table.field_count = 2;
    field_table.field[1] = FieldSpec{5, 10, 4, 0};
    field_table.field[2] = FieldSpec{6, 10, 4, 4};
    field_table.total_length = 8;
    std::memcpy(form.data(), first.data(), first.size());
    start_at(1, 0);
  }

  void start_at(int field, int offset_in_field) {
    field_table.current_field = field;
    field_table.cursor_offset = field_table.field[field].offset + offset_in_field;
  }

  void mark_fields(std::initializer_list<int> fields) {
    for (int i : fields) settings.field_skip_marks[i - 1] = 'X';
    settings.field_skips_on = 1;
    address_rules = true;
  }

  KeyCode edit(const std::string& keys, const KeySet& terminators = k_end_only) {
    EXPECT_TRUE(start_headless(keys));
    draw_fields(form.data(), k_form_size);
    return edit_fields(form.data(), k_form_size, terminators);
  }

  std::string field(int i) const {
    const FieldSpec& f = field_table.field[i];
    return std::string(form.data() + f.offset, static_cast<size_t>(f.length));
  }

  // The screen must show what the buffer holds.
  void expect_screen_matches_buffer() {
    for (int i = 1; i <= field_table.field_count; ++i) {
      const FieldSpec& f = field_table.field[i];
      EXPECT_EQ(screen_text(f.row, f.col, f.length), field(i)) << "field " << i;
    }
  }

  AddressForm form;
};

struct TypingCase {
  const char* what;
  bool rules;
  bool upcase;
  bool field_skip;
  int field;
  const char* keys;
  int check_field;
  const char* expected;
};

TEST_F(FieldEditorTest, TypingCapitalisesAndSkips) {
  const TypingCase cases[] = {
      {"city words", true, true, true, 8, "\"new york\"", 8, "New York"},
      {"state all capitals", true, true, true, 9, "\"ny\"", 9, "NY"},
      {"letter after full stop", true, true, true, 1, "\"dr.smith\"", 1, "Dr.Smith"},
      {"comment line as typed", true, true, true, 19, "\"new york\"", 19, "new york"},
      {"list indicator capitalised", true, true, true, 15, "\"x\"", 15, "X"},
      {"no address rules", false, true, true, 8, "\"new york\"", 8, "new york"},
      {"upcase off", true, false, true, 8, "\"new york\"", 8, "new york"},
      {"full field moves on", true, true, true, 9, "\"nyz\"", 10, "Z"},
      {"full field keeps overwriting", true, true, false, 9, "\"nyxz\"", 9, "NZ"},
      {"overwrite without rules", false, true, false, 3, "\"abc\"", 3, "c"},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    address_table();
    address_rules = c.rules;
    settings.auto_upcase = c.upcase;
    settings.auto_field_skip = c.field_skip;
    start_at(c.field, 0);
    EXPECT_EQ(edit(std::string(c.keys) + " <END>"), key::end);
    EXPECT_EQ(field(c.check_field), padded(c.expected, k_address_field[c.check_field].width));
    EXPECT_TRUE(entry_modified);
    expect_screen_matches_buffer();
  }
}

struct MoveCase {
  const char* what;
  bool marks;  // fields 3 and 11-14 marked, skipping on
  bool tab_steps;
  int field;
  int offset_in_field;
  const char* keys;
  bool return_ends;
  KeyCode result;
  int end_field;
  int end_offset;  // in the buffer
};

TEST_F(FieldEditorTest, CursorMovesBetweenFields) {
  const MoveCase cases[] = {
      {"RETURN skips marked fields", true, false, 2, 0, "<RET> <END>", false, key::end, 4, 26},
      {"marks ignored after the wrap", true, false, 21, 0, "<RET> <RET> <RET> <END>", false, key::end, 3, 25},
      {"marked start field is left", true, false, 3, 0, "<END>", false, key::end, 4, 26},
      {"Shift-Tab skips backwards", true, false, 4, 5, "<STAB> <END>", false, key::end, 2, 10},
      {"Left into a skipped run", true, false, 15, 0, "<LEFT> <END>", false, key::end, 10, 162},
      {"Left from field 1 wraps", false, false, 1, 0, "<LEFT> <END>", false, key::end, 21, 270},
      {"Right crosses a field end", false, false, 1, 9, "<RIGHT> <END>", false, key::end, 2, 10},
      {"Right within a field", false, false, 1, 3, "<RIGHT> <END>", false, key::end, 1, 4},
      {"Home", true, false, 10, 2, "<HOME> <END>", false, key::end, 1, 0},
      {"RETURN wraps from the last field", false, false, 21, 4, "<RET> <END>", false, key::end, 1, 0},
      {"RETURN as terminator", false, false, 21, 4, "<RET>", true, key::ret, 21, 245},
      {"Tab goes to the next field", false, false, 1, 4, "<TAB> <END>", false, key::end, 2, 10},
      {"Tab steps five", false, true, 1, 8, "<TAB> <END>", false, key::end, 2, 13},
      {"Shift-Tab steps five", false, true, 2, 1, "<STAB> <END>", false, key::end, 1, 6},
      {"ESC ends", false, false, 5, 0, "<ESC>", false, key::esc, 5, 46},
      {"printable never ends", false, false, 1, 0, "\"A\" <END>", false, key::end, 1, 1},
      {"Left is no terminator", false, false, 1, 1, "<LEFT> <END>", false, key::end, 1, 0},
      // Help comes and goes (ESC leaves it, or its error box); the editing goes on.
      {"F10 in the set is help", false, false, 5, 2, "<F10> <ESC> <END>", false, key::end, 5, 48},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    address_table();
    if (c.marks) mark_fields({3, 11, 12, 13, 14});
    tab_step_mode = c.tab_steps;
    start_at(c.field, c.offset_in_field);
    KeySet terminators = k_end_only;
    if (c.return_ends) terminators += key_byte(key::ret);
    terminators += key_byte(key::left);
    terminators += key_byte(key::f10);
    terminators += 'A';
    EXPECT_EQ(edit(c.keys, terminators), c.result);
    EXPECT_EQ(field_table.current_field, c.end_field);
    EXPECT_EQ(field_table.cursor_offset, c.end_offset);
    // The hardware cursor stands where the next key would be typed.
    const FieldSpec& f = field_table.field[c.end_field];
    EXPECT_EQ(video_cursor_row(), f.row);
    EXPECT_EQ(video_cursor_col(), f.col + c.end_offset - f.offset);
  }
}

TEST_F(FieldEditorTest, HomeThenReturnVisitsEveryField) {
  for (int presses = 0; presses < k_address_fields; ++presses) {
    SetUp();
    address_table();
    mark_fields({3, 11, 12, 13, 14});
    start_at(7, 0);
    std::string keys = "<HOME>";
    for (int i = 0; i < presses; ++i) keys += " <RET>";
    edit(keys + " <END>");
    EXPECT_EQ(field_table.current_field, presses + 1);
  }
}

TEST_F(FieldEditorTest, EveryFieldMarkedStillStops) {
  address_table();
  mark_fields({});
  for (int i = 1; i <= k_address_fields; ++i) settings.field_skip_marks[i - 1] = 'X';
  start_at(5, 0);
  EXPECT_EQ(edit("<RET> <STAB> <LEFT> <END>"), key::end);
  EXPECT_EQ(field_table.current_field, 21);
}

struct EditCase {
  const char* what;
  int offset_in_field;
  const char* keys;
  const char* first;  // field 1 afterwards
  const char* second;
  int end_offset;
  int bells;
  bool modified;
};

TEST_F(FieldEditorTest, EditingKeys) {
  const EditCase cases[] = {
      {"Ins in the middle", 1, "<INS>", "a bc", "wxyz", 1, 0, true},
      {"Ins on the last position", 3, "<INS>", "abc ", "wxyz", 3, 0, true},
      {"Del in the middle", 1, "<DEL>", "acd ", "wxyz", 1, 0, true},
      {"Del on the last position", 3, "<DEL>", "abc ", "wxyz", 3, 0, true},
      {"Backspace", 2, "<BS>", "a cd", "wxyz", 1, 0, true},
      {"Backspace at the first position", 0, "<BS>", "abcd", "wxyz", 0, 1, true},
      {"Ctrl-C blanks the field", 2, "<C-C>", "    ", "wxyz", 0, 0, true},
      {"Ctrl-Home blanks everything", 2, "<CHOME>", "    ", "    ", 0, 0, true},
      // Characters above 127 arrive as their code - 256, as Alt-numpad gave them.
      {"é (130) is typed", 1, "<K:-126>", "a\x82" "cd", "wxyz", 2, 0, true},
      {"Ç (128) and ■ (254) are typed", 0, "<K:-128> <K:-2>", "\x80\xFE" "cd", "wxyz", 2, 0, true},
      {"255, a blank that would not show, is refused", 1, "<K:-1>", "abcd", "wxyz", 1, 1, false},
      {"control key outside the set", 1, "<C-A>", "abcd", "wxyz", 1, 1, false},
      {"extended key outside the set", 1, "<PGDN>", "abcd", "wxyz", 1, 1, false},
      {"Ctrl-D outside the Address Manager", 1, "<C-D> <F7>", "abcd", "wxyz", 1, 2, false},
      {"typing over the last position", 3, "\"QR\"", "abcQ", "Rxyz", 5, 0, true},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    small_table("abcdwxyz");
    start_at(1, c.offset_in_field);
    EXPECT_EQ(edit(std::string(c.keys) + " <END>"), key::end);
    EXPECT_EQ(field(1), c.first);
    EXPECT_EQ(field(2), c.second);
    EXPECT_EQ(field_table.cursor_offset, c.end_offset);
    EXPECT_EQ(console_bell_count(), c.bells);
    EXPECT_EQ(entry_modified, c.modified);
    expect_screen_matches_buffer();
  }
}

TEST_F(FieldEditorTest, BellFollowsErrorBeep) {
  small_table("abcd");
  settings.error_beep = 0;
  edit("<BS> <END>");
  EXPECT_EQ(console_bell_count(), 0);
}

struct DittoCase {
  const char* what;
  bool allowed;
  bool f7_ends;
  const char* keys;
  KeyCode result;
  const char* last_name;
  int end_field;
};

TEST_F(FieldEditorTest, DittoCopiesThePreviousAddress) {
  const DittoCase cases[] = {
      {"Ctrl-D copies and moves on", true, false, "<C-D> <END>", key::end, "Smith", 5},
      {"F7 copies and moves on", true, false, "<F7> <END>", key::end, "Smith", 5},
      {"refused outside the Address Manager", false, false, "<C-D> <END>", key::end, "", 4},
      {"F7 in the set ends on Ctrl-D", true, true, "<C-D>", key::ctrl('D'), "", 4},
      {"F7 in the set ends on F7", false, true, "<F7>", key::f7, "", 4},
  };
  for (const DittoCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    address_table();
    address_rules = true;
    ditto_allowed = c.allowed;
    std::memcpy(ditto_buffer.data() + k_address_field[4].offset, "Smith", 5);
    std::memcpy(ditto_buffer.data() + k_address_field[5].offset, "1 Main St", 9);
    start_at(4, 3);
    KeySet terminators = k_end_only;
    if (c.f7_ends) terminators += key_byte(key::f7);
    EXPECT_EQ(edit(c.keys, terminators), c.result);
    EXPECT_EQ(field(4), padded(c.last_name, 20));
    EXPECT_EQ(field(5), padded("", 30));
    EXPECT_EQ(field_table.current_field, c.end_field);
    EXPECT_EQ(console_bell_count(), c.allowed || c.f7_ends ? 0 : 1);
    expect_screen_matches_buffer();
  }
}

// A table built from what a file says may not fit the buffer it is given:
// it is refused whole, and nothing past the buffer is read or written.
TEST_F(FieldEditorTest, TableThatDoesNotFitItsBufferIsRefused) {
  struct Case {
    const char* what;
    FieldSpec last;  // the second field
    int total_length;
  };
  const Case cases[] = {
      {"a field one past the end", {6, 10, 5, 8}, 12},
      {"a field far past the end", {6, 10, 4, 100000}, 12},
      {"a negative offset", {6, 10, 4, -1}, 12},
      {"blanking more than the buffer", {6, 10, 4, 8}, 13},
  };
  for (const Case& c : cases) {
    std::string storage = "abcdefghijkl" + std::string(8, 'Z');  // a 12-character buffer, then poison
    field_table = FieldTable{};
    field_table.field_count = 2;
    field_table.field[1] = FieldSpec{5, 10, 8, 0};
    field_table.field[2] = c.last;
    field_table.total_length = c.total_length;
    ASSERT_TRUE(start_headless("\"xyz\" <C-E> <END>"));
    video_clear(7);
    draw_fields(storage.data(), 12);
    EXPECT_EQ(edit_fields(storage.data(), 12, k_end_only), key::esc) << c.what;
    EXPECT_EQ(storage, "abcdefghijkl" + std::string(8, 'Z')) << c.what;
  }
  // The same table inside its buffer is edited.
  std::string storage(12, ' ');
  field_table.field[2] = FieldSpec{6, 10, 4, 8};
  field_table.total_length = 12;
  ASSERT_TRUE(start_headless("\"xyz\" <END>"));
  EXPECT_EQ(edit_fields(storage.data(), 12, k_end_only), key::end);
  EXPECT_EQ(storage.substr(0, 3), "xyz");
}

TEST_F(FieldEditorTest, DrawFieldUsesEntryColours) {
  small_table("abcd");
  settings.background_colour = 1;
  settings.foreground_colour = 15;
  clear_attr = 0;
  draw_field(1, form.data(), k_form_size);
  EXPECT_EQ(screen_text(5, 10, 4), "abcd");
  for (int c = 10; c < 14; ++c) EXPECT_EQ(video_memory[video_offset(5, c) + 1], 0x1E);
  EXPECT_EQ(normal_attr, 0x17);
  EXPECT_EQ(clear_attr, 0x17);
}

struct PathCase {
  const char* what;
  const char* target;
  const char* keys;
  bool as_directory;
  int result;
  const char* expected;
};

TEST_F(FieldEditorTest, EditPathLine) {
  const PathCase cases[] = {
      {"directory gets its backslash", "C:\\DATA", "<RET>", true, 1, "C:\\DATA\\"},
      {"directory keeps its backslash", "C:\\DATA\\", "<RET>", true, 1, "C:\\DATA\\"},
      {"file name as it is", "C:\\DATA", "<RET>", false, 1, "C:\\DATA"},
      {"typing goes after the text", "C:\\", "\"data\" <RET>", true, 1, "C:\\data\\"},
      {"empty line", "", "<RET>", true, 1, ""},
      {"blanked line", "C:\\OLD", "<C-C> <RET>", true, 1, ""},
      // Cut at the blank, the name would be another file: refused, edited on.
      {"a blank inside is refused", "", "\"a:\\\\new dir\" <RET> <ESC> <BS> <BS> <BS> <BS> <RET>", false, 1,
       "a:\\new"},
      {"a blank inside, then ESC", "C:\\OLD", "\" X\" <RET> <ESC> <ESC>", false, 0, "C:\\OLD"},
      {"ESC keeps the target", "C:\\OLD", "\"X\" <ESC>", true, 0, "C:\\OLD"},
      {"END is no terminator here", "A:", "<END> <RET>", false, 1, "A:"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    address_rules = false;
    std::string target = c.target;
    ASSERT_TRUE(start_headless(c.keys));
    EXPECT_EQ(edit_path_line(target, c.as_directory), c.result);
    EXPECT_EQ(target, c.expected);
    EXPECT_EQ(screen_text(25, 8, 1), "[");
    EXPECT_EQ(screen_text(25, 74, 1), "]");
  }
}

TEST_F(FieldEditorTest, EditPathLineKeepsCursorInsideAFullLine) {
  std::string target(70, 'A');
  ASSERT_TRUE(start_headless("\"B\" <RET>"));
  EXPECT_EQ(edit_path_line(target, false), 1);
  EXPECT_EQ(target, std::string(64, 'A') + "B");
}

TEST(KeySets, BuiltInTheirOrder) {
  KeySet set = "junk";
  function_key_set(set);
  std::vector<KeyCode> expected = {key::end, key::f10, key::f9, key::f8, key::f7, key::f6,
                                   key::f5,  key::f4,  key::f3, key::f2, key::f1};
  ASSERT_EQ(set.size(), expected.size());
  add_browse_keys(set);
  for (KeyCode k : {key::ctrl('A'), key::down, key::ctrl('Z'), key::up, key::ctrl('F'), key::ctrl('U'),
                    key::ctrl('G')})
    expected.push_back(k);
  replace_last_key(set, key::ctrl('R'));
  expected.back() = key::ctrl('R');
  ASSERT_EQ(set.size(), expected.size());
  for (size_t i = 0; i < set.size(); ++i)
    EXPECT_EQ(key_from_byte(static_cast<unsigned char>(set[i])), expected[i]) << i;
  EXPECT_EQ(static_cast<unsigned char>(set[1]), 0xBC);  // F10 as 256 - 68
}

TEST(TextHelpers, ParseNumber) {
  const struct {
    const char* text;
    int n;
    int expected;
  } cases[] = {
      {"42", 2, 42},         {"  42  ", 6, 42},      {"-17", 3, -17},   {"+5x", 3, 5},
      {"abc", 3, 0},         {"12345", 3, 123},      {"1234567890", 10, 0}, {"40000", 5, -25536},
      {"\t 7", 3, 7},        {"- 5", 3, 0},          {"99", 0, 0},      {"123456789", 9, -13035},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.text, c.n), c.expected) << c.text << " " << c.n;
}

TEST(TextHelpers, LastNonblank) {
  const struct {
    std::string text;
    int expected;
  } cases[] = {
      {"ab  ", 1}, {"a   ", 0}, {"    ", 0}, {"abcd", 3}, {std::string("a\x80\xff "), 0}, {"a!\x01 ", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(last_nonblank(c.text.data(), static_cast<int>(c.text.size())), c.expected) << c.text;
}

TEST(TextHelpers, BlanksAndCase) {
  char text[6] = "ab9z!";
  EXPECT_FALSE(all_blank(text, 5));
  char upper[5];
  upcase_copy(text, upper, 5);
  EXPECT_EQ(std::string(upper, 5), "AB9Z!");
  fill_blanks(text, 4);
  EXPECT_EQ(std::string(text, 5), "    !");
  EXPECT_TRUE(all_blank(text, 4));
  EXPECT_FALSE(all_blank(text, 5));
}

}  // namespace
