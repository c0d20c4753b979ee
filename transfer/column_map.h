// Which address field each column of a comma file with a header row (or
// each value of a vCard) goes to, found from the column's name, and how a
// row of values becomes an address: multi-line streets and notes over their
// three lines, ZIP+4 into zip and extension, a US phone number into its
// three parts, and every value that does not fit written down.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell/address_form.h"

// Targets: 0 skips the column, 1-21 are the transfer field numbers, and two
// more split one value over several fields.
constexpr int k_target_skip = 0;
constexpr int k_target_phone = 22;      // area code, exchange and number
constexpr int k_target_full_name = 23;  // first, middle initial and last, when neither first nor last came
constexpr int k_import_targets = 24;

// "Last Name", "Phone (split)", "(skip)" ...: as the mapping screen shows it.
const char* target_name(int target);

// The names export writes in its header row, one per field number.
const char* csv_field_name(int field);

// The target a column's name stands for, or 0. Case, blanks and punctuation
// do not count: "First Name", "FIRSTNAME" and "first_name" are one name.
int target_for_name(std::string_view name);

// A target for every column: by name, each target to the first column
// that names it best (a table order of preference), the rest skipped.
std::vector<int> default_column_map(const std::vector<std::string>& names);

struct CutValue {
  size_t column = 0;
  std::string value;  // the whole value, UTF-8
};

// Fills form (blanked first) from one row of UTF-8 values with the map.
// A value cut to fit, one that found its field already filled, or lines
// with no line left for them, are added to cuts once each.
void map_row(const std::vector<std::string>& values, const std::vector<int>& map, AddressForm& form,
             std::vector<CutValue>& cuts);

bool form_is_blank(const AddressForm& form);
