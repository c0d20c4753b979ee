// Addresses read one after the other from an import file of any family:
// the file is looked over once (its character set, its terminators), then
// read record by record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shell/address_form.h"
#include "transfer/text_records.h"
#include "transfer/transfer_format.h"
#include "transfer/transfer_input.h"
#include "transfer/worksheet.h"

enum class ReadOutcome { address, end, bad_fields };

struct ImportReader {
  TransferFamily family = TransferFamily::comma;
  uint8_t delimiter = ',';
  uint8_t terminator = '\n';
  bool utf8 = false;
  TransferInput input;
  uint64_t terminators_left = 0;
  WorksheetReader sheet;
  std::string record;
};

// rewind gives the file's bytes from their start; it is called twice.
void start_import(ImportReader& r, TransferFamily family, uint8_t delimiter, uint8_t terminator,
                  const std::function<TransferInput()>& rewind);
ReadOutcome read_import_address(ImportReader& r, const RecordLayout& layout, AddressForm& form);
