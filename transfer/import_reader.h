// Addresses read one after the other from an import file of any family:
// the file is looked over once (its character set, its terminators), then
// read record by record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shell/address_form.h"
#include "transfer/row_import.h"
#include "transfer/text_records.h"
#include "transfer/transfer_format.h"
#include "transfer/transfer_input.h"
#include "transfer/worksheet.h"

// error: a file of today's formats is damaged further on; the message is
// in the reader (rows.error).
enum class ReadOutcome { address, end, bad_fields, error };

struct ImportReader {
  TransferFamily family = TransferFamily::comma;
  uint8_t delimiter = ',';
  uint8_t terminator = '\n';
  bool utf8 = false;
  TransferInput input;
  uint64_t terminators_left = 0;
  WorksheetReader sheet;
  std::string record;
  // Comma files with a header row and vCards: the rows, the column of each
  // target, and the values of the address just read that did not fit.
  RowReader rows;
  std::vector<std::string> columns;
  std::vector<int> map;
  std::vector<CutValue> cuts;
};

// rewind gives the file's bytes from their start; it is called twice.
void start_import(ImportReader& r, TransferFamily family, uint8_t delimiter, uint8_t terminator,
                  const std::function<TransferInput()>& rewind);
void start_row_import(ImportReader& r, RowFormat format, const RowSurvey& survey, std::vector<int> map,
                      TransferInput in);
// In the comma and merge families (and in today's formats) a record whose
// every field is empty, such as a blank line, gives no address.
ReadOutcome read_import_address(ImportReader& r, const RecordLayout& layout, AddressForm& form);
