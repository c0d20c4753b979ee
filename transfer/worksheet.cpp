// The LABEL cells of a Lotus 1-2-3 worksheet as addresses.
#include "transfer/worksheet.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/little_endian.h"
#include "transfer/charset.h"

namespace {

constexpr size_t k_label_text = 6;  // format, column, row, prefix

}  // namespace

bool next_worksheet_label(TransferInput& in, WorksheetLabel& label) {
  std::array<uint8_t, k_max_worksheet_body> body{};
  for (;;) {
    uint8_t head[4];
    if (input_take(in, head, 4) < 4) return false;
    const uint16_t type = get16(head);
    const uint16_t length = get16(head + 2);
    if (type != k_wk1_label || length > k_max_worksheet_body) {
      if (input_skip(in, length) < length) return false;
      continue;
    }
    if (input_take(in, body.data(), length) < length) return false;
    if (length < k_label_text) continue;  // no room for the cell's place: not a cell
    label.column = get16(body.data() + 1);
    label.row = get16(body.data() + 3);
    const uint8_t* text = body.data() + k_label_text;
    const size_t room = length - k_label_text;
    const void* nul = std::memchr(text, 0, room);
    const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - text) : room;
    label.text.assign(reinterpret_cast<const char*>(text), n);
    return true;
  }
}

void start_worksheet(WorksheetReader& r) { r.have_label = next_worksheet_label(*r.input, r.label); }

bool read_worksheet_address(WorksheetReader& r, const RecordLayout& layout, AddressForm& form) {
  if (!r.have_label) return false;
  form = blank_form();
  const uint16_t row = r.label.row;
  do {
    if (r.label.column < k_max_columns) {
      const int f = layout.column_field[r.label.column];
      if (f >= 1 && f <= k_address_fields) {
        const std::string text = r.utf8 ? utf8_to_cp437(r.label.text) : r.label.text;
        const size_t n = std::min(text.size(), static_cast<size_t>(k_address_field[f].width));
        std::memcpy(form.data() + k_address_field[f].offset, text.data(), n);
      }
    }
    r.have_label = next_worksheet_label(*r.input, r.label);
  } while (r.have_label && r.label.row == row);
  return true;
}

bool worksheet_labels_utf8(TransferInput& in) {
  TextScan scan;
  WorksheetLabel label;
  while (next_worksheet_label(in, label)) {
    scan_text(scan, reinterpret_cast<const uint8_t*>(label.text.data()), label.text.size(), 0);
    finish_scan(scan);  // a sequence never runs from one cell into the next
  }
  return scan.high_bytes && scan.valid_utf8;
}
