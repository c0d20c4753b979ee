// Looking a comma or vCard file over, and reading it row by row.
#include "transfer/row_import.h"

#include <cstring>
#include <memory>

#include "transfer/charset.h"

namespace {

constexpr size_t k_block = 64 * 1024;

// What the bytes of a file say, gathered as the parse reads them, so that
// the file is read only once before the import.
struct ByteFacts {
  TextScan scan;
  uint64_t bytes = 0;
  bool nul = false;
  bool utf16 = false;
};

TransferInput watched(TransferInput in, const std::shared_ptr<ByteFacts>& facts) {
  in.read_raw = [raw = in.read_raw, facts](uint8_t* out, size_t n) {
    const long got = raw(out, n);
    if (got <= 0) return got;
    const size_t size = static_cast<size_t>(got);
    if (facts->bytes == 0 && size >= 2 && ((out[0] == 0xFF && out[1] == 0xFE) || (out[0] == 0xFE && out[1] == 0xFF)))
      facts->utf16 = true;
    if (std::memchr(out, 0, size)) facts->nul = true;
    scan_text(facts->scan, out, size, '\n');
    facts->bytes += size;
    return got;
  };
  return in;
}

// The refusal the bytes give, if any; else whether the text is UTF-8.
std::string refusal_of_bytes(ByteFacts& facts, bool& utf8) {
  finish_scan(facts.scan);
  if (facts.utf16) return "The IMPORT file is UTF-16: save it as UTF-8";
  if (facts.nul) return "The IMPORT file holds NUL bytes: it is no text file";
  if (facts.bytes == 0) return "The IMPORT file is empty";
  // Without high bytes both readings agree; a byte-order mark or valid
  // sequences mean UTF-8, anything else Windows-1252.
  utf8 = facts.scan.bom || facts.scan.valid_utf8;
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

void decode_row(std::vector<std::string>& raw, bool utf8, size_t columns, std::vector<std::string>& values) {
  if (utf8) {
    // Nothing to convert: the row's strings change places with the last one's.
    values.swap(raw);
    values.resize(columns);
    return;
  }
  values.resize(columns);
  for (size_t i = 0; i < columns; ++i) values[i] = i < raw.size() ? windows1252_to_utf8(raw[i]) : std::string();
}

}  // namespace

RowSurvey survey_rows(RowFormat format, const std::function<TransferInput()>& rewind) {
  RowSurvey s;
  // Each rewind starts the one file over: take them one after the other.
  if (format == RowFormat::csv) s.delimiter = csv_delimiter_of(header_bytes(rewind()));
  const auto facts = std::make_shared<ByteFacts>();
  TransferInput in = watched(rewind(), facts);
  std::vector<std::string> raw, header, first;
  std::string error;
  if (format == RowFormat::vcard) {
    VcardReader r;
    start_vcard(r, in);
    for (VcardStatus st; (st = next_vcard(r, raw)) != VcardStatus::end;) {
      if (st == VcardStatus::error) {
        error = r.error;
        break;
      }
      if (s.rows++ == 0) first = raw;
    }
  } else {
    CsvReader r;
    start_csv(r, in, s.delimiter);
    // Past the header and the first row only counted and checked.
    for (uint64_t row = 0;; ++row) {
      const CsvStatus st = row < 2 ? next_csv_row(r, raw) : skip_csv_row(r);
      if (st == CsvStatus::end) break;
      if (st == CsvStatus::error) {
        error = r.error;
        break;
      }
      if (row == 0) header = raw;
      else if (s.rows++ == 0) first = raw;
    }
  }
  // The bytes after a damaged record still count: a NUL there says more.
  while (input_skip(in, k_block) > 0) {
  }
  s.error = refusal_of_bytes(*facts, s.utf8);
  if (s.error.empty()) s.error = error;
  if (!s.error.empty()) return s;
  if (format == RowFormat::vcard) {
    s.columns.assign(k_vcard_column_name, k_vcard_column_name + k_vcard_columns);
    s.first_values = first;  // UTF-8 already
    if (s.rows == 0) s.error = "No vCard found in the IMPORT file";
  } else {
    for (const std::string& name : header) s.columns.push_back(decoded(name, s.utf8));
    if (s.columns.empty()) s.error = "The IMPORT file has no header row";
    decode_row(first, s.utf8, s.columns.size(), s.first_values);
  }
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
