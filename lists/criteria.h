// Selection criteria: the rows of the criteria screen, their checks, the
// stored records, and the test of one address against the criteria in force.
#pragma once

#include <array>
#include <cstdint>

#include "lists/list_codec.h"

constexpr int k_criteria_rows = 10;
// A row of the screen's buffer: field code, condition, value, continuation.
constexpr int k_row_code = 0;
constexpr int k_row_condition = 1;
constexpr int k_row_value = 3;
constexpr int k_row_continuation = 23;
constexpr int k_row_width = 24;
constexpr int k_value_width = 20;
using CriteriaBuffer = std::array<char, k_criteria_rows * k_row_width>;
using CriteriaRecords = std::array<SelectionCriterion, k_criteria_records>;

constexpr const char* k_field_codes = "TFLCSZ9AVWXY#123456";
bool is_field_code(char c);
// 1-6 for the two characters typed, 0 when they are no condition.
uint8_t condition_code(const char* typed);
// The form a stored condition is shown in ("<>" for every not-equal form);
// two blanks for a code that is no condition.
const char* condition_form(uint8_t code);

enum class CriteriaCheck { ok, invalid_field, invalid_condition, invalid_continuation };

struct CheckedCriteria {
  CriteriaCheck result = CriteriaCheck::ok;
  int rows = 0;  // rows given, above the first blank row
  ListKind kind = ListKind::all_addresses;
  CriteriaRecords records{};  // rows not given are blank
};

// Checks the screen's rows from the top, upper-casing field codes and
// continuations in the buffer. A blank row ends the criteria; the last given
// row always ends with "E".
CheckedCriteria check_criteria(CriteriaBuffer& buffer);
// The stored records back into screen rows, from the first to the one that
// ends with "E".
CriteriaBuffer criteria_rows(const CriteriaRecords& records);
// The message a failed check shows.
const char* criteria_message(CriteriaCheck result);

// The criteria in force, ready to test addresses with.
struct CompiledCriterion {
  enum class Test : uint8_t { text, prefix, contains, number };
  Test test = Test::text;
  uint8_t condition = 1;
  char continuation = ' ';
  int field = 0;        // the field compared (0: none, which reads as blanks)
  int long_field = -1;  // its long field index, or -1 for a short field
  int compared = 0;     // characters compared
  int length = 0;       // characters of the value taking part
  long long number = 0;
  std::array<char, k_value_width> value{};
};

struct Selection {
  bool all = true;  // a kind-0 list: every present address
  bool case_sensitive = false;
  int count = 0;
  std::array<CompiledCriterion, k_criteria_records> criteria{};
  unsigned long_fields = 0;  // bit i: long field i is compared
};

Selection compile_selection(ListKind kind, const CriteriaRecords& records, bool case_sensitive);

// The address as a scan holds it: its stored record, its number and the long
// fields the selection compares (30 characters each; nullptr reads as blank).
struct ScannedAddress {
  const uint8_t* record = nullptr;  // 148 bytes
  uint16_t number = 0;
  std::array<const char*, 5> long_texts{};
};

// The caller passes over deleted addresses.
bool address_selected(const Selection& s, const ScannedAddress& a);
