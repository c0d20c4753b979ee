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

void start_row_import(ImportReader& r, RowFormat format, const RowSurvey& survey, std::vector<int> map,
                      TransferInput in) {
  r.family = format == RowFormat::csv ? TransferFamily::csv : TransferFamily::vcard;
  r.columns = survey.columns;
  r.map = std::move(map);
  start_rows(r.rows, format, survey, std::move(in));
}

ReadOutcome read_import_address(ImportReader& r, const RecordLayout& layout, AddressForm& form) {
  if (r.family == TransferFamily::worksheet) {
    r.sheet.input = &r.input;
    return read_worksheet_address(r.sheet, layout, form) ? ReadOutcome::address : ReadOutcome::end;
  }
  if (r.family == TransferFamily::csv || r.family == TransferFamily::vcard) {
    switch (next_row_address(r.rows, r.map, form, r.cuts)) {
      case RowStatus::row: return ReadOutcome::address;
      case RowStatus::end: return ReadOutcome::end;
      default: return ReadOutcome::error;
    }
  }
  for (;;) {
    if (!next_text_record(r.input, r.terminator, r.terminators_left, r.record)) return ReadOutcome::end;
    bool ok = true;
    switch (r.family) {
      case TransferFamily::fixed: ok = read_fixed_record(r.record, layout, r.terminator, form); break;
      case TransferFamily::merge: ok = read_merge_record(r.record, layout, form); break;
      default: ok = read_comma_record(r.record, layout, r.delimiter, r.terminator, form); break;
    }
    if (!ok) return ReadOutcome::bad_fields;
    if (r.family == TransferFamily::fixed || !form_is_blank(form)) return ReadOutcome::address;
  }
}
