// Lotus 1-2-3 worksheets (.WK1): records of a 16-bit type, a 16-bit body
// length and the body, little-endian. Import takes the LABEL cells and makes
// one address of each run of labels on the same row.
#pragma once

#include <cstdint>
#include <string>

#include "shell/address_form.h"
#include "transfer/transfer_format.h"
#include "transfer/transfer_input.h"

constexpr uint16_t k_wk1_label = 15;
constexpr size_t k_max_worksheet_body = 1000;

struct WorksheetLabel {
  uint16_t column = 0;  // 0 = A
  uint16_t row = 0;
  std::string text;  // after the prefix, up to the NUL
};

// The next LABEL record; false at the physical end or where a record is cut
// off by it.
bool next_worksheet_label(TransferInput& in, WorksheetLabel& label);

struct WorksheetReader {
  TransferInput* input = nullptr;
  bool utf8 = false;  // label texts are UTF-8
  bool have_label = false;
  WorksheetLabel label;  // the first label of the next address
};

// Reads the first label (before the first address).
void start_worksheet(WorksheetReader& r);
// One address from the run of labels on one row; false when none are left.
bool read_worksheet_address(WorksheetReader& r, const RecordLayout& layout, AddressForm& form);

// Looks at every label of the file: true when its texts read as UTF-8.
bool worksheet_labels_utf8(TransferInput& in);
