// The import file as a sequence of addresses.
#include "transfer/import_reader.h"

#include "transfer/charset.h"

void start_import(ImportReader& r, TransferFamily family, uint8_t delimiter, uint8_t terminator,
                  const std::function<TransferInput()>& rewind) {
  r.family = family;
  r.delimiter = delimiter;
  r.terminator = terminator;
  TransferInput look = rewind();
  if (family == TransferFamily::worksheet) {
    r.utf8 = worksheet_labels_utf8(look);
  } else {
    TextScan scan;
    uint8_t block[64 * 1024];
    for (size_t n; (n = input_take(look, block, sizeof block)) > 0;) scan_text(scan, block, n, terminator);
    finish_scan(scan);
    r.utf8 = reads_as_utf8(scan);
    r.terminators_left = scan.terminators;
  }
  r.input = rewind();
  if (family == TransferFamily::worksheet) {
    r.sheet = WorksheetReader{};
    r.sheet.input = &r.input;
    r.sheet.utf8 = r.utf8;
    start_worksheet(r.sheet);
  } else {
    // Terminators are ASCII, so the count holds for the text as converted.
    r.input.utf8 = r.utf8;
  }
}

ReadOutcome read_import_address(ImportReader& r, const RecordLayout& layout, AddressForm& form) {
  if (r.family == TransferFamily::worksheet) {
    r.sheet.input = &r.input;
    return read_worksheet_address(r.sheet, layout, form) ? ReadOutcome::address : ReadOutcome::end;
  }
  if (!next_text_record(r.input, r.terminator, r.terminators_left, r.record)) return ReadOutcome::end;
  bool ok = true;
  switch (r.family) {
    case TransferFamily::fixed: ok = read_fixed_record(r.record, layout, r.terminator, form); break;
    case TransferFamily::merge: ok = read_merge_record(r.record, layout, form); break;
    default: ok = read_comma_record(r.record, layout, r.delimiter, r.terminator, form); break;
  }
  return ok ? ReadOutcome::address : ReadOutcome::bad_fields;
}
