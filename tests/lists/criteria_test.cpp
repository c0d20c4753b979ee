// Selection criteria: the screen's checks, the stored rows and the test of
// one address.
#include "lists/criteria.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A stored record of 148 bytes with the named field texts at their offsets.
struct Fields {
  std::vector<std::pair<int, std::string>> at;  // record offset, text
};

std::string record_with(const Fields& f) {
  std::string r(148, ' ');
  for (const auto& [offset, text] : f.at) r.replace(static_cast<size_t>(offset), text.size(), text);
  return r;
}

SelectionCriterion row(char code, uint8_t condition, const std::string& value, char continuation = 'E') {
  SelectionCriterion c = blank_criterion();
  c.field_code = code;
  c.condition = condition;
  value.copy(c.value.data(), value.size());
  c.continuation = continuation;
  return c;
}

CriteriaRecords records_of(const std::vector<SelectionCriterion>& rows) {
  CriteriaRecords r;
  for (SelectionCriterion& c : r) c = blank_criterion();
  for (size_t i = 0; i < rows.size(); ++i) r[i] = rows[i];
  return r;
}

bool selects(const std::vector<SelectionCriterion>& rows, const std::string& record, uint16_t number = 1,
             bool case_sensitive = false, const char* street2 = nullptr) {
  const Selection s = compile_selection(ListKind::by_criteria, records_of(rows), case_sensitive);
  ScannedAddress a{reinterpret_cast<const uint8_t*>(record.data()), number, {}};
  a.long_texts[0] = street2;
  return address_selected(s, a);
}

constexpr int k_title = 0, k_last = 26, k_street1 = 46, k_state = 96, k_zip = 98, k_ext = 103, k_list1 = 117;

std::string pad30(const std::string& s) { return s + std::string(30 - s.size(), ' '); }

TEST(CriteriaTest, OneCriterionAgainstStoredText) {
  struct Case {
    char code;
    uint8_t condition;
    const char* value;
    int offset;
    const char* stored;
    bool expected;
  };
  const std::vector<Case> cases = {
      // Values are compared with their trailing spaces.
      {'L', 1, "SMITH", k_last, "SMITH", true},
      {'L', 1, "SMITH", k_last, "SMITHSON", false},
      {'L', 1, "", k_last, "", true},
      {'L', 1, "", k_last, "X", false},
      {'L', 1, "SMITH*", k_last, "SMITHSON", true},
      {'L', 1, "*SON", k_last, "JACKSON", true},
      {'L', 1, "*SON", k_last, "SONNY", true},
      {'L', 1, "*SON", k_last, "SMITH", false},
      {'L', 6, "*SON", k_last, "SMITH", true},
      {'L', 6, "*SON", k_last, "JACKSON", false},
      {'L', 1, "*", k_last, "", true},
      // Starting and ending with "*": the final "*" is searched for too.
      {'L', 1, "*SO*", k_last, "JACKSON", false},
      {'L', 1, "*SO*", k_last, "ASO*B", true},
      {'L', 2, "M", k_last, "N", true},
      {'L', 3, "M", k_last, "N", false},
      {'L', 4, "MAX", k_last, "MAX", true},
      {'L', 5, "MAX", k_last, "MAW", true},
      {'L', 5, "MAX", k_last, "MAY", false},
      // Codes from 128 up sort after the letters.
      {'L', 2, "Z", k_last, "\x81", true},
      {'Z', 1, "12345", k_zip, "123456789", false},
      {'Z', 1, "12345*", k_zip, "123456789", true},
      {'Z', 1, "123456789", k_zip, "123456789", true},
      {'9', 1, "6789", k_zip, "123456789", true},
      {'9', 1, "6789", k_ext, "6780", false},
      {'S', 1, "NY", k_state, "NY", true},
      // A prefix longer than the field compares the field's width only.
      {'S', 1, "NYC*", k_state, "NY", true},
      {'V', 1, "X", k_list1, "X", true},
      {'V', 1, "X", k_list1, " ", false},
      // Street line 1: only its first 20 characters take part.
      {'1', 1, "12345678901234567890", k_street1, "12345678901234567890TAIL", true},
      {'1', 1, "*TAIL", k_street1, "12345678901234567890TAIL", false},
      // Without case sensitivity both sides are upper-cased.
      {'T', 1, "MR", k_title, "Mr", true},
      {'T', 1, "mr", k_title, "MR", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selects({row(c.code, c.condition, c.value)}, record_with({{{c.offset, c.stored}}})), c.expected)
        << c.code << " " << int(c.condition) << " '" << c.value << "' on '" << c.stored << "'";
  }
}

TEST(CriteriaTest, CaseSensitivity) {
  const std::string mr = record_with({{{k_title, "Mr"}}});
  EXPECT_TRUE(selects({row('T', 1, "MR")}, mr, 1, false));
  EXPECT_FALSE(selects({row('T', 1, "MR")}, mr, 1, true));
  EXPECT_TRUE(selects({row('T', 1, "Mr")}, mr, 1, true));
}

TEST(CriteriaTest, AddressNumbers) {
  struct Case {
    uint8_t condition;
    const char* value;
    uint16_t number;
    bool expected;
  };
  for (const Case& c : {Case{5, "100", 100, true}, Case{5, "100", 101, false}, Case{5, "  100X", 7, true},
                        Case{1, "", 0, true}, Case{2, "-5", 1, true}, Case{3, "99999999999999999999", 65000, true},
                        Case{1, "\t12", 12, true}, Case{6, "+12", 12, false}}) {
    EXPECT_EQ(selects({row('#', c.condition, c.value)}, record_with({}), c.number), c.expected)
        << int(c.condition) << " '" << c.value << "' for " << c.number;
  }
}

TEST(CriteriaTest, LongFieldsReadAsBlanksWhenAbsent) {
  const std::string r = record_with({});
  const std::string floor = pad30("2ND FLOOR");
  EXPECT_TRUE(selects({row('2', 1, "*FLOOR")}, r, 1, false, floor.c_str()));
  EXPECT_FALSE(selects({row('2', 1, "*FLOOR")}, r, 1, false, nullptr));
  EXPECT_TRUE(selects({row('2', 1, "")}, r, 1, false, nullptr));
  const Selection s = compile_selection(ListKind::by_criteria, records_of({row('2', 1, "X", '&'), row('6', 1, "Y")}), false);
  EXPECT_EQ(s.long_fields, (1u << 0) | (1u << 4));
}

TEST(CriteriaTest, ContinuationsCombineLeftToRightWithoutPrecedence) {
  // A: S = NY, B: L = SMITH, C: V = X.
  struct Case {
    bool a, b, c;
    char first, second;
    bool expected;
  };
  const std::vector<Case> cases = {
      {false, false, true, '&', '+', true},   // (A and B) or C
      {true, false, false, '&', '+', false},
      {true, false, true, '+', '&', true},    // (A or B) and C
      {true, true, false, '+', '&', false},
      {false, true, true, '+', '&', true},
      {false, false, true, ' ', '&', false},  // a blank joins as OR
      {true, false, false, ' ', '+', true},
  };
  for (const Case& c : cases) {
    const std::string r = record_with({{{k_state, c.a ? "NY" : "CA"}, {k_last, c.b ? "SMITH" : "JONES"},
                                        {k_list1, c.c ? "X" : " "}}});
    EXPECT_EQ(selects({row('S', 1, "NY", c.first), row('L', 1, "SMITH", c.second), row('V', 1, "X", 'E')}, r),
              c.expected)
        << c.a << c.b << c.c << " " << c.first << c.second;
  }
  // Rows after the first "E" take no part.
  const std::string ny = record_with({{{k_state, "NY"}}});
  EXPECT_TRUE(selects({row('S', 1, "NY", 'E'), row('S', 1, "CA", '&')}, ny));
  EXPECT_TRUE(compile_selection(ListKind::all_addresses, records_of({}), false).all);
}

// The screen's ten rows from lines of 24 characters.
CriteriaBuffer screen(const std::vector<std::string>& rows) {
  CriteriaBuffer b;
  b.fill(' ');
  for (size_t i = 0; i < rows.size(); ++i) rows[i].copy(b.data() + i * k_row_width, rows[i].size());
  return b;
}

std::string line(char code, const char* condition, const std::string& value, char continuation) {
  std::string s(1, code);
  s += condition;
  s += value + std::string(20 - value.size(), ' ');
  s += continuation;
  return s;
}

TEST(CriteriaTest, ScreenChecksAndTheirMessages) {
  struct Case {
    std::vector<std::string> rows;
    CriteriaCheck result;
  };
  const std::vector<Case> cases = {
      {{line('q', "= ", "X", ' ')}, CriteriaCheck::invalid_field},
      {{line(' ', "= ", "X", ' ')}, CriteriaCheck::invalid_field},
      {{line('L', "==", "X", ' ')}, CriteriaCheck::invalid_condition},
      {{line('L', "  ", "X", ' ')}, CriteriaCheck::invalid_condition},
      {{line('L', "= ", "X", '*')}, CriteriaCheck::invalid_continuation},
      {{line('L', "= ", "X", '&'), line('S', "=", "NY", 'x')}, CriteriaCheck::invalid_condition},  // "=N"
      {{line('L', "= ", "X", '&'), line('S', "= ", "NY", 'x')}, CriteriaCheck::invalid_continuation},
      // Below a blank row nothing is looked at.
      {{line('L', "= ", "X", ' '), std::string(24, ' '), line('?', "??", "", '?')}, CriteriaCheck::ok},
  };
  for (const Case& c : cases) {
    CriteriaBuffer b = screen(c.rows);
    EXPECT_EQ(check_criteria(b).result, c.result) << c.rows[0];
  }
  EXPECT_STREQ(criteria_message(CriteriaCheck::invalid_field), "Invalid FIELD code specified");
  EXPECT_STREQ(criteria_message(CriteriaCheck::invalid_condition), "Invalid CONDITION specified");
  EXPECT_STREQ(criteria_message(CriteriaCheck::invalid_continuation), "Invalid CONTINUATION code specified");
}

TEST(CriteriaTest, EveryConditionFormAndItsStoredCode) {
  struct Case {
    const char* typed;
    uint8_t code;
    const char* shown;
  };
  for (const Case& c : {Case{"= ", 1, "= "}, Case{" =", 1, "= "}, Case{"> ", 2, "> "}, Case{" >", 2, "> "},
                        Case{"< ", 3, "< "}, Case{" <", 3, "< "}, Case{">=", 4, ">="}, Case{"=>", 4, ">="},
                        Case{"<=", 5, "<="}, Case{"=<", 5, "<="}, Case{"<>", 6, "<>"}, Case{"# ", 6, "<>"},
                        Case{" #", 6, "<>"}, Case{"><", 0, "  "}, Case{"  ", 0, "  "}}) {
    EXPECT_EQ(condition_code(c.typed), c.code) << c.typed;
    EXPECT_STREQ(condition_form(condition_code(c.typed)), c.shown) << c.typed;
  }
}

TEST(CriteriaTest, CheckedRowsAreStoredAndShownAgain) {
  CriteriaBuffer b = screen({line('l', "# ", "smith", '&'), line('s', " =", "NY", 'e'), line('z', "<=", "5*", '+'),
                             line('c', "= ", "X", '&')});
  const CheckedCriteria checked = check_criteria(b);
  ASSERT_EQ(checked.result, CriteriaCheck::ok);
  EXPECT_EQ(checked.rows, 4);
  EXPECT_EQ(checked.kind, ListKind::by_criteria);
  EXPECT_EQ(checked.records[0].field_code, 'L');
  EXPECT_EQ(checked.records[0].condition, 6);
  EXPECT_EQ(std::string(checked.records[0].value.data(), 5), "smith");  // values keep their case
  EXPECT_EQ(checked.records[1].continuation, 'E');
  EXPECT_EQ(checked.records[3].continuation, 'E');  // the last given row ends the criteria
  EXPECT_EQ(checked.records[4].condition, ' ');
  // Shown again: the rows down to the first "E", conditions in their stored form.
  const CriteriaBuffer shown = criteria_rows(checked.records);
  EXPECT_EQ(std::string(shown.data(), 48), line('L', "<>", "smith", '&') + line('S', "= ", "NY", 'E'));
  EXPECT_EQ(std::string(shown.data() + 48, 192), std::string(192, ' '));

  CriteriaBuffer empty = screen({});
  const CheckedCriteria none = check_criteria(empty);
  EXPECT_EQ(none.rows, 0);
  EXPECT_EQ(none.kind, ListKind::all_addresses);
}

}  // namespace
