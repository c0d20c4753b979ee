// IMPORT.LOG, beside the import file: every value an import of today's
// formats cut to fit its field, with its record, its column and the whole
// value, so that nothing is lost without a word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr char k_import_log_name[] = "IMPORT.LOG";

struct ImportLogEntry {
  uint64_t record = 0;  // 1 for the first row after the header, or the first card
  uint64_t line = 0;    // the line of the file it starts on
  std::string column;
  std::string value;  // UTF-8, whole
};

// IMPORT.LOG in the directory of the import file.
std::string import_log_path(const std::string& import_path);

// The log's text: a line naming the import file, then one line an entry
// (line breaks and backslashes in the texts written as \n, \r and \\).
std::string import_log_text(const std::string& import_path, const std::vector<ImportLogEntry>& entries);

// Writes it whole; false when it could not be written (dos_error()).
bool write_import_log(const std::string& log_path, const std::string& import_path,
                      const std::vector<ImportLogEntry>& entries);

// "1 value was longer than its field: see IMPORT.LOG" and the plural.
std::string cut_values_text(size_t count);
