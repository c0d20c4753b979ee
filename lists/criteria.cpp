#include "lists/criteria.h"

#include <cstring>

#include "db/address_fields.h"
#include "db/address_scan.h"
#include "platform/ascii.h"

namespace {

struct FieldSource {
  int field = 0;  // the field compared; 0 for none
  int compared = 0;
};

// Which field a criterion code compares, and how much of it takes part.
FieldSource source_of(char code) {
  const int field = select_code_field(code);
  if (field == 0) return {};
  return {field, k_address_field[field].select_width};
}

char upcase(char c) { return ascii_upcase(c); }

struct ConditionForm {
  const char* typed;
  uint8_t code;
};

constexpr ConditionForm k_condition_forms[] = {
    {"= ", 1}, {" =", 1}, {"> ", 2}, {" >", 2}, {"< ", 3}, {" <", 3}, {">=", 4}, {"=>", 4},
    {"<=", 5}, {"=<", 5}, {"<>", 6}, {"# ", 6}, {" #", 6},
};

constexpr const char* k_shown_conditions[] = {"  ", "= ", "> ", "< ", ">=", "<=", "<>"};

// The value read as a whole number: blanks or tabs, a sign, digits.
long long value_number(const std::array<char, k_value_width>& v) {
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  long long n = 0;
  // Past any address number the digits change nothing but could overflow.
  constexpr long long k_beyond = 1000000000;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
    if (n < k_beyond) n = n * 10 + (v[i] - '0');
  return negative ? -n : n;
}

int compare_bytes(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool contains(const char* text, int text_length, const char* wanted, int wanted_length) {
  if (wanted_length == 0) return true;
  for (int i = 0; i + wanted_length <= text_length; ++i)
    if (std::memcmp(text + i, wanted, static_cast<size_t>(wanted_length)) == 0) return true;
  return false;
}

bool holds(uint8_t condition, int d) {
  switch (condition) {
    case 1: return d == 0;
    case 2: return d > 0;
    case 3: return d < 0;
    case 4: return d >= 0;
    case 5: return d <= 0;
    case 6: return d != 0;
    default: return false;
  }
}

const char k_blanks[32] = "                               ";

}  // namespace

bool is_field_code(char c) { return c != 0 && std::strchr(k_field_codes, c) != nullptr; }

uint8_t condition_code(const char* typed) {
  for (const ConditionForm& f : k_condition_forms)
    if (typed[0] == f.typed[0] && typed[1] == f.typed[1]) return f.code;
  return 0;
}

const char* condition_form(uint8_t code) { return code >= 1 && code <= 6 ? k_shown_conditions[code] : "  "; }

const char* criteria_message(CriteriaCheck result) {
  switch (result) {
    case CriteriaCheck::invalid_field: return "Invalid FIELD code specified";
    case CriteriaCheck::invalid_condition: return "Invalid CONDITION specified";
    case CriteriaCheck::invalid_continuation: return "Invalid CONTINUATION code specified";
    case CriteriaCheck::ok: break;
  }
  return "";
}

CheckedCriteria check_criteria(CriteriaBuffer& buffer) {
  CheckedCriteria checked;
  for (SelectionCriterion& r : checked.records) r = blank_criterion();
  int rows = 0;
  for (; rows < k_criteria_rows; ++rows) {
    char* row = buffer.data() + rows * k_row_width;
    bool blank = true;
    for (int i = 0; i < k_row_width; ++i) blank = blank && row[i] == ' ';
    if (blank) break;
    row[k_row_code] = upcase(row[k_row_code]);
    row[k_row_continuation] = upcase(row[k_row_continuation]);
    const char cont = row[k_row_continuation];
    if (!is_field_code(row[k_row_code])) checked.result = CriteriaCheck::invalid_field;
    else if (condition_code(row + k_row_condition) == 0) checked.result = CriteriaCheck::invalid_condition;
    else if (cont != '&' && cont != '+' && cont != 'E' && cont != ' ')
      checked.result = CriteriaCheck::invalid_continuation;
    if (checked.result != CriteriaCheck::ok) return checked;
    SelectionCriterion& r = checked.records[static_cast<size_t>(rows)];
    r.field_code = row[k_row_code];
    r.condition = condition_code(row + k_row_condition);
    std::memcpy(r.value.data(), row + k_row_value, k_value_width);
    r.continuation = cont;
  }
  checked.rows = rows;
  if (rows == 0) return checked;
  checked.kind = ListKind::by_criteria;
  checked.records[static_cast<size_t>(rows - 1)].continuation = 'E';
  return checked;
}

CriteriaBuffer criteria_rows(const CriteriaRecords& records) {
  CriteriaBuffer buffer;
  buffer.fill(' ');
  for (int k = 0; k < k_criteria_rows; ++k) {
    const SelectionCriterion& r = records[static_cast<size_t>(k)];
    char* row = buffer.data() + k * k_row_width;
    row[k_row_code] = r.field_code;
    std::memcpy(row + k_row_condition, condition_form(r.condition), 2);
    std::memcpy(row + k_row_value, r.value.data(), k_value_width);
    row[k_row_continuation] = r.continuation;
    if (r.continuation == 'E') break;
  }
  return buffer;
}

Selection compile_selection(ListKind kind, const CriteriaRecords& records, bool case_sensitive) {
  Selection s;
  s.case_sensitive = case_sensitive;
  if (kind != ListKind::by_criteria) return s;
  s.all = false;
  for (const SelectionCriterion& r : records) {
    if (s.count == k_criteria_records) break;
    CompiledCriterion& c = s.criteria[static_cast<size_t>(s.count++)];
    c.condition = r.condition;
    c.continuation = r.continuation;
    c.value = r.value;
    if (!case_sensitive)
      for (char& ch : c.value) ch = upcase(ch);
    int n = k_value_width;
    while (n > 1 && static_cast<unsigned char>(c.value[static_cast<size_t>(n - 1)]) <= ' ') --n;
    if (r.field_code == '#') {
      c.test = CompiledCriterion::Test::number;
      c.number = value_number(r.value);
    } else {
      const FieldSource f = source_of(r.field_code);
      c.field = f.field;
      c.long_field = f.field == 0 ? -1 : k_address_field[f.field].long_field;
      c.compared = f.compared;
      if (c.long_field >= 0) s.long_fields |= 1u << c.long_field;
      if (c.value[0] == '*') {
        c.test = CompiledCriterion::Test::contains;
        c.length = n - 1;
      } else if (c.value[static_cast<size_t>(n - 1)] == '*') {
        // The field's stored width is never below what is compared, and a
        // value has at most 19 characters before its "*".
        c.test = CompiledCriterion::Test::prefix;
        c.length = n - 1 < c.compared ? n - 1 : c.compared;
      } else {
        c.test = CompiledCriterion::Test::text;
        c.length = c.compared;
      }
    }
    if (r.continuation == 'E') break;
  }
  return s;
}

bool address_selected(const Selection& s, const ScannedAddress& a) {
  if (s.all) return true;
  bool running = false;
  for (int i = 0; i < s.count; ++i) {
    const CompiledCriterion& c = s.criteria[static_cast<size_t>(i)];
    int d = 0;
    if (c.test == CompiledCriterion::Test::number) {
      const long long n = a.number;
      d = n < c.number ? -1 : (n > c.number ? 1 : 0);
    } else {
      char text[k_value_width];
      const char* stored = c.long_field >= 0 ? a.long_texts[static_cast<size_t>(c.long_field)]
                                             : stored_field(a.record, c.field);
      if (!stored) stored = k_blanks;
      for (int k = 0; k < c.compared; ++k) text[k] = s.case_sensitive ? stored[k] : upcase(stored[k]);
      if (c.test == CompiledCriterion::Test::contains) d = contains(text, c.compared, c.value.data() + 1, c.length) ? 0 : 1;
      else d = compare_bytes(text, c.value.data(), c.length);
    }
    const bool result = holds(c.condition, d);
    if (i == 0) running = result;
    else if (s.criteria[static_cast<size_t>(i - 1)].continuation == '&') running = running && result;
    else running = running || result;
  }
  return running;
}
