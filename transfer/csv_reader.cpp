// The RFC 4180 reader and the field writer of comma-separated files.
#include "transfer/csv_reader.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int k_quote = '"';
constexpr int k_cr = '\r';
constexpr int k_lf = '\n';

std::string line_message(uint64_t line, const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "Line %llu: %s", static_cast<unsigned long long>(line), what);
  return text;
}

// Takes a line end whose first byte c was just read: CR LF counts once.
void take_line_end(CsvReader& r, int c) {
  if (c == k_cr && input_peek(*r.input) == k_lf) input_get(*r.input);
  ++r.line;
}

}  // namespace

char csv_delimiter_of(std::string_view header) {
  size_t comma = 0, semicolon = 0, tab = 0;
  bool quoted = false;
  for (char c : header) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    if (c == ',') ++comma;
    if (c == ';') ++semicolon;
    if (c == '\t') ++tab;
  }
  if (semicolon > comma && semicolon >= tab) return ';';
  if (tab > comma && tab > semicolon) return '\t';
  return ',';
}

void start_csv(CsvReader& r, TransferInput& in, char delimiter) {
  r.input = &in;
  r.delimiter = delimiter;
  r.line = 1;
  r.record_line = 0;
  r.error.clear();
  if (input_peek(in) == 0xEF) {
    // Only the whole mark is passed over; anything else is text.
    const TransferInput saved = in;
    input_get(in);
    if (input_get(in) != 0xBB || input_get(in) != 0xBF) in = saved;
  }
}

namespace {

// One state machine for both: Keep gathers the fields, else the record is
// only passed over (the same bytes taken, the same lines counted, the same
// errors found).
template <bool Keep>
CsvStatus read_csv_row(CsvReader& r, std::vector<std::string>& fields) {
  TransferInput& in = *r.input;
  // The strings of the last row are reused: a file's rows are alike.
  size_t used = 0;
  std::string* field = nullptr;
  size_t field_size = 0;  // passing over, the field is only its length
  const auto next_field = [&] {
    ++used;
    field_size = 0;
    if constexpr (Keep) {
      if (used > fields.size()) fields.emplace_back();
      else fields[used - 1].clear();
      field = &fields[used - 1];
    }
  };
  const auto append = [&](const uint8_t* p, size_t n) {
    field_size += n;
    if constexpr (Keep) field->append(reinterpret_cast<const char*>(p), n);
  };
  const auto push = [&](int c) {
    ++field_size;
    if constexpr (Keep) *field += static_cast<char>(c);
  };
  const auto done = [&](CsvStatus st) {
    fields.resize(Keep && st == CsvStatus::row ? used : 0);
    return st;
  };
  // Empty lines between records, and the Ctrl-Z a DOS program ends a file with.
  for (;;) {
    const int c = input_peek(in);
    if (c == k_cr || c == k_lf) {
      input_get(in);
      take_line_end(r, c);
      continue;
    }
    if (c == 0x1A) {
      input_get(in);
      if (input_peek(in) < 0) return done(CsvStatus::end);
      // A Ctrl-Z inside the text is a byte of it.
      next_field();
      push(0x1A);
      break;
    }
    if (c < 0) return done(CsvStatus::end);
    next_field();
    break;
  }
  r.record_line = r.line;
  size_t bytes = field_size;
  bool quoted = false;
  bool at_start = field_size == 0;
  const uint8_t delimiter = static_cast<uint8_t>(r.delimiter);
  for (;;) {
    // Plain text up to the next byte that means something, in one piece.
    if (!at_start && in.pos < in.block.size()) {
      const uint8_t* p = in.block.data() + in.pos;
      const size_t room = std::min(in.block.size() - in.pos, k_max_csv_record - std::min(bytes, k_max_csv_record));
      size_t k = 0;
      if (quoted)
        while (k < room && p[k] != k_quote && p[k] != k_cr && p[k] != k_lf) ++k;
      else
        while (k < room && p[k] != delimiter && p[k] != k_cr && p[k] != k_lf) ++k;
      append(p, k);
      in.pos += k;
      bytes += k;
    }
    const int c = input_get(in);
    if (c < 0) {
      if (quoted) {
        r.error = line_message(r.record_line, "a quote that is never closed");
        return done(CsvStatus::error);
      }
      return done(CsvStatus::row);
    }
    if (++bytes > k_max_csv_record) {
      r.error = line_message(r.record_line, "a record longer than 1,000,000 bytes");
      return done(CsvStatus::error);
    }
    if (quoted) {
      if (c == k_quote) {
        if (input_peek(in) == k_quote) {
          input_get(in);
          push('"');
        } else {
          quoted = false;  // text after the closing quote still belongs to the field
        }
      } else {
        if (c == k_lf || (c == k_cr && input_peek(in) != k_lf)) ++r.line;
        push(c);
      }
      continue;
    }
    if (c == k_quote && at_start) {
      quoted = true;
      at_start = false;
      continue;
    }
    if (c == k_cr || c == k_lf) {
      take_line_end(r, c);
      return done(CsvStatus::row);
    }
    if (c == r.delimiter) {
      if (used >= k_max_csv_columns) {
        r.error = line_message(r.record_line, "more than 1,000 columns");
        return done(CsvStatus::error);
      }
      next_field();
      at_start = true;
      continue;
    }
    at_start = false;
    push(c);
  }
}

}  // namespace

CsvStatus next_csv_row(CsvReader& r, std::vector<std::string>& fields) { return read_csv_row<true>(r, fields); }

CsvStatus skip_csv_row(CsvReader& r) {
  std::vector<std::string> none;
  return read_csv_row<false>(r, none);
}

void append_csv_field(std::string& out, std::string_view text, char delimiter) {
  bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  for (char c : text)
    if (c == delimiter || c == '"' || c == '\r' || c == '\n') quote = true;
  if (!quote) {
    out.append(text);
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}
