// Comma-separated files as spreadsheets and address books write them
// (RFC 4180): a header row naming the columns, quoted fields with doubled
// quotes and line breaks inside, CR LF, LF or CR line ends, and comma,
// semicolon or tab between the fields, whichever the header row uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/transfer_input.h"

// Bounds that keep a damaged or hostile file from taking all memory.
constexpr size_t k_max_csv_record = 1000 * 1000;  // bytes of one record
constexpr size_t k_max_csv_columns = 1000;

enum class CsvStatus { row, end, error };

struct CsvReader {
  TransferInput* input = nullptr;
  char delimiter = ',';
  uint64_t line = 1;         // the physical line the next record starts on
  uint64_t record_line = 0;  // the line the record just read started on
  std::string error;         // with CsvStatus::error
};

// The delimiter the header row uses most, outside quotes: comma, semicolon
// or tab (comma when none).
char csv_delimiter_of(std::string_view header);

// Where the reader starts: after a UTF-8 byte-order mark.
void start_csv(CsvReader& r, TransferInput& in, char delimiter);

// The next record's fields, as bytes. Empty lines are passed over. A quote
// never closed, a record over k_max_csv_record bytes or one of more than
// k_max_csv_columns fields is an error, with the message in r.error.
CsvStatus next_csv_row(CsvReader& r, std::vector<std::string>& fields);
// The same, passing the record over without gathering its fields.
CsvStatus skip_csv_row(CsvReader& r);

// Writing: one field as RFC 4180 has it, quoted only when it must be (a
// delimiter, quote, CR or LF inside, or blanks at either end).
void append_csv_field(std::string& out, std::string_view text, char delimiter = ',');
