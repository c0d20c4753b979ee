// Today's address files as rows of values: a comma file with a header row
// or a vCard file, looked over whole before anything is imported (so that a
// damaged file is refused with nothing added), then read row by row, each
// row mapped to an address.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/address_form.h"
#include "transfer/column_map.h"
#include "transfer/csv_reader.h"
#include "transfer/transfer_input.h"
#include "transfer/vcard_reader.h"

enum class RowFormat { csv, vcard };

struct RowSurvey {
  std::string error;  // the refusal, when the file cannot be imported
  char delimiter = ',';
  bool utf8 = true;  // else Windows-1252
  std::vector<std::string> columns;       // names, UTF-8
  std::vector<std::string> first_values;  // of the first row, one per column
  uint64_t rows = 0;
};

// rewind gives the file's bytes from their start; it is called several
// times, each input read to its end before the next call (they may share
// one file handle).
RowSurvey survey_rows(RowFormat format, const std::function<TransferInput()>& rewind);

struct RowReader {
  RowFormat format = RowFormat::csv;
  bool utf8 = true;
  size_t columns = 0;
  TransferInput input;
  CsvReader csv;
  VcardReader vcard;
  std::vector<std::string> raw;
  std::vector<std::string> values;  // of the row just read
  uint64_t record = 0;  // rows read so far: the number of the row just read
  uint64_t line = 0;    // the line it began on
  std::string error;
};

// After the header row (comma files).
void start_rows(RowReader& r, RowFormat format, const RowSurvey& survey, TransferInput in);

enum class RowStatus { row, end, error };
// The next row, one UTF-8 value per column.
RowStatus next_row(RowReader& r, std::vector<std::string>& values);

// The next row as an address; rows that give an empty address are passed
// over. cuts holds the values of that row that did not fit.
RowStatus next_row_address(RowReader& r, const std::vector<int>& map, AddressForm& form,
                           std::vector<CutValue>& cuts);
