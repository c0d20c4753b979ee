// Looking a comma or vCard file over, and reading it row by row.
#include "transfer/row_import.h"

#include "transfer/charset.h"

namespace {

constexpr size_t k_block = 64 * 1024;

// Bytes that tell a file is no text of ours before it is parsed.
std::string refusal_of_bytes(TransferInput in, bool& utf8) {
  uint8_t block[k_block];
  TextScan scan;
  size_t n = input_take(in, block, sizeof block);
  if (n >= 2 && ((block[0] == 0xFF && block[1] == 0xFE) || (block[0] == 0xFE && block[1] == 0xFF)))
    return "The IMPORT file is UTF-16: save it as UTF-8";
  bool any = n > 0;
  for (; n > 0; n = input_take(in, block, sizeof block)) {
    for (size_t i = 0; i < n; ++i)
      if (block[i] == 0) return "The IMPORT file holds NUL bytes: it is no text file";
    scan_text(scan, block, n, '\n');
  }
  finish_scan(scan);
  if (!any) return "The IMPORT file is empty";
  // Without high bytes both readings agree; a byte-order mark or valid
  // sequences mean UTF-8, anything else Windows-1252.
  utf8 = scan.bom || scan.valid_utf8;
  return "";
}

// The header row's bytes, up to its line end outside quotes.
std::string header_bytes(TransferInput in) {
  std::string header;
  bool quoted = false;
  for (int c; (c = input_get(in)) >= 0 && header.size() < k_max_csv_record;) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '\r' || c == '\n')) {
      if (header.empty() || (header.size() == 3 && header == "\xEF\xBB\xBF")) continue;  // blank lines before it
      break;
    }
    header += static_cast<char>(c);
  }
  return header;
}

std::string decoded(const std::string& bytes, bool utf8) { return utf8 ? bytes : windows1252_to_utf8(bytes); }

void decode_row(const std::vector<std::string>& raw, bool utf8, size_t columns, std::vector<std::string>& values) {
  values.resize(columns);
  for (size_t i = 0; i < columns; ++i) {
    if (i >= raw.size()) values[i].clear();
    else if (utf8) values[i].assign(raw[i]);
    else values[i] = windows1252_to_utf8(raw[i]);
  }
}

}  // namespace

RowSurvey survey_rows(RowFormat format, const std::function<TransferInput()>& rewind) {
  RowSurvey s;
  s.error = refusal_of_bytes(rewind(), s.utf8);
  if (!s.error.empty()) return s;
  // Each rewind starts the one file over: take them one after the other.
  if (format == RowFormat::csv) s.delimiter = csv_delimiter_of(header_bytes(rewind()));
  TransferInput in = rewind();
  std::vector<std::string> raw;
  if (format == RowFormat::vcard) {
    VcardReader r;
    start_vcard(r, in);
    for (;;) {
      const VcardStatus st = next_vcard(r, raw);
      if (st == VcardStatus::error) {
        s.error = r.error;
        return s;
      }
      if (st == VcardStatus::end) break;
      if (s.rows++ == 0) s.first_values = raw;
    }
    s.columns.assign(k_vcard_column_name, k_vcard_column_name + k_vcard_columns);
    if (s.rows == 0) s.error = "No vCard found in the IMPORT file";
    return s;
  }
  CsvReader r;
  start_csv(r, in, s.delimiter);
  for (bool header = true;; header = false) {
    const CsvStatus st = next_csv_row(r, raw);
    if (st == CsvStatus::error) {
      s.error = r.error;
      return s;
    }
    if (st == CsvStatus::end) break;
    if (header) {
      for (const std::string& name : raw) s.columns.push_back(decoded(name, s.utf8));
      continue;
    }
    if (s.rows++ == 0) decode_row(raw, s.utf8, s.columns.size(), s.first_values);
  }
  if (s.columns.empty()) s.error = "The IMPORT file has no header row";
  s.first_values.resize(s.columns.size());
  return s;
}

void start_rows(RowReader& r, RowFormat format, const RowSurvey& survey, TransferInput in) {
  r.format = format;
  r.utf8 = survey.utf8;
  r.columns = survey.columns.size();
  r.input = std::move(in);
  r.record = 0;
  r.line = 0;
  r.error.clear();
  if (format == RowFormat::vcard) {
    start_vcard(r.vcard, r.input);
    return;
  }
  start_csv(r.csv, r.input, survey.delimiter);
  next_csv_row(r.csv, r.raw);  // the header row
}

RowStatus next_row(RowReader& r, std::vector<std::string>& values) {
  if (r.format == RowFormat::vcard) {
    r.vcard.input = &r.input;
    const VcardStatus st = next_vcard(r.vcard, values);
    if (st == VcardStatus::error) r.error = r.vcard.error;
    if (st != VcardStatus::card) return st == VcardStatus::end ? RowStatus::end : RowStatus::error;
    ++r.record;
    r.line = r.vcard.card_line;
    return RowStatus::row;
  }
  r.csv.input = &r.input;
  const CsvStatus st = next_csv_row(r.csv, r.raw);
  if (st == CsvStatus::error) r.error = r.csv.error;
  if (st != CsvStatus::row) return st == CsvStatus::end ? RowStatus::end : RowStatus::error;
  ++r.record;
  r.line = r.csv.record_line;
  decode_row(r.raw, r.utf8, r.columns, values);
  return RowStatus::row;
}

RowStatus next_row_address(RowReader& r, const std::vector<int>& map, AddressForm& form,
                           std::vector<CutValue>& cuts) {
  for (;;) {
    cuts.clear();
    const RowStatus st = next_row(r, r.values);
    if (st != RowStatus::row) return st;
    map_row(r.values, map, form, cuts);
    if (!form_is_blank(form)) return RowStatus::row;
  }
}
