#include "print/label_render.h"

#include <cstring>

#include "db/address_codec.h"
#include "db/address_fields.h"
#include "db/db_state.h"
#include "platform/ascii.h"
#include "print/print_state.h"

LabelRun label_run;

namespace {

constexpr int k_zip_offset = k_address_field[10].offset;    // Zip code and extension
constexpr int k_phone_offset = k_address_field[12].offset;  // area code, exchange, number

// The length of a value without trailing blanks, or 0 when it is blank.
// The first character counts even when it is a control character, as it
// always has; characters above 127 (accented letters) are not blanks.
int trimmed_length(const char* value, int width) {
  int j = 0;
  for (int i = width - 1; i >= 1; --i) {
    if (static_cast<unsigned char>(value[i]) > ' ') {
      j = i;
      break;
    }
  }
  if (j == 0) return width > 0 && value[0] != ' ' ? 1 : 0;
  return j + 1;
}

bool all_spaces(const char* text, int n) {
  for (int i = 0; i < n; ++i)
    if (text[i] != ' ') return false;
  return true;
}

// One output line: writes past its end are lost.
struct Line {
  char* out;
  int width;
  void put(int col, char c) const {
    if (col >= 0 && col < width) out[col] = c;
  }
  void put(int col, const char* text, int n) const {
    for (int i = 0; i < n; ++i) put(col + i, text[i]);
  }
  char at(int col) const { return col >= 0 && col < width ? out[col] : ' '; }
};

struct LabelState {
  int closed = 0;
  bool literal_open = false;
};

struct LineState {
  int lc = 0;  // layout column
  int oc = 0;  // output column
  bool squeeze = false;
  int zip_pos = 0;
  int phone_pos = 0;
  bool closable = false;
};

// Copies literal text from layout column `from` (the first character to
// copy) to output column `to` up to the closing mark; an unclosed literal
// runs to the end of its own layout row and stays open for the next line.
void copy_literal(const char* layout, int w, int from, int to, const Line& line, LineState& s, LabelState& label) {
  int p = from;
  while (p < w && layout[p] != '"') {
    line.put(to + (p - from), layout[p]);
    ++p;
  }
  if (p < w) {
    label.literal_open = false;
    s.oc = to + (p - from);
    s.lc = p + 1;
  } else {
    label.literal_open = true;
    s.oc = to + (p - from);
    s.lc = w;
  }
}

// Reads characters of a field part, those beyond the field's own reading as blanks.
void take_part(const AddressForm& a, int base, int size, int pos, int width, char* value) {
  for (int i = 0; i < width; ++i) {
    const int at = pos + i;
    value[i] = at < size ? a[static_cast<size_t>(base + at)] : ' ';
  }
}

void render_field(char code, int n, const char* layout, int w, const AddressForm& a, const Line& line,
                  LineState& s) {
  // The longest part a run can ask for is the row itself.
  char value[80];
  int width = 0;
  if (code == 'Z') {
    width = s.zip_pos == 0 ? 5 : 4;
    if (n > width) width = n;
    take_part(a, k_zip_offset, 9, s.zip_pos, width, value);
    const bool from_start = s.zip_pos == 0;
    s.zip_pos += n;
    if (s.squeeze && from_start && !all_spaces(&a[k_zip_offset + 5], 4)) {
      line.put(s.oc, &a[k_zip_offset], 5);
      line.put(s.oc + 5, '-');
      line.put(s.oc + 6, &a[k_zip_offset + 5], 4);
      s.oc += 10;
      s.lc += n;
      return;
    }
  } else if (code == 'P') {
    width = s.phone_pos <= 3 ? 3 : 4;
    if (n > width) width = n;
    const int start = s.phone_pos;
    take_part(a, k_phone_offset, 10, start, width, value);
    s.phone_pos += n;
    if (s.squeeze) {
      static constexpr int part_at[3] = {0, 3, 6};
      static constexpr int part_width[3] = {3, 3, 4};
      for (int i = 0; i < 3; ++i) {
        char part[4];
        take_part(a, k_phone_offset, 10, start + part_at[i], part_width[i], part);
        if (all_spaces(part, part_width[i])) continue;
        line.put(s.oc, part, part_width[i]);
        if (i < 2) line.put(s.oc + 3, '-');
        s.oc += 4;
      }
      s.lc += n;
      return;
    }
  } else {
    const AddressField& f = k_address_field[layout_code_field(code)];
    width = f.width;
    std::memcpy(value, &a[static_cast<size_t>(f.offset)], static_cast<size_t>(width));
  }

  const int k = trimmed_length(value, width);
  if (k == 0) {
    if (code == 'Z' && width == 4 && line.at(s.oc - 1) == '-') {
      line.put(s.oc - 1, ' ');
      s.lc += n;
      return;
    }
    if (code == 'P' && line.at(s.oc - 1) == '(') line.put(s.oc - 1, ' ');
    // The character after the field (its period or separating space) goes with it.
    if (s.lc + 1 < w && layout[s.lc + 1] == '.') ++n;
    s.lc += n + 1;
    if (!s.squeeze) s.oc += n + 1;
    return;
  }
  if (s.squeeze) {
    line.put(s.oc, value, k);
    s.oc += k;
  } else {
    line.put(s.oc, value, k < n ? k : n);
    s.oc += n;
  }
  s.lc += n;
}

void render_number(int n, uint16_t number, const Line& line, LineState& s) {
  char digits[8];
  int len = 0;
  unsigned v = number;
  do {
    digits[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  const int pad = s.squeeze || len >= n ? 0 : n - len;
  for (int i = 0; i < pad; ++i) line.put(s.oc + i, ' ');
  for (int i = 0; i < len; ++i) line.put(s.oc + pad + i, digits[len - 1 - i]);
  s.oc += pad + len;
  line.put(s.oc, ' ');
  s.lc += n;
}

void render_line(const FormSpec& form, const AddressForm& a, uint16_t number, const char* layout, const Line& line,
                 LabelState& label, bool* closable) {
  const int w = form.spaces_across;
  LineState s;
  while (s.lc < w && s.oc < w) {
    while (s.lc < w && layout[s.lc] == ' ') {
      ++s.lc;
      ++s.oc;
    }
    if (s.lc >= w || s.oc >= w) break;
    if (label.literal_open) {
      copy_literal(layout, w, s.lc, s.oc + 1, line, s, label);
      continue;
    }
    const char ch = ascii_upcase(layout[s.lc]);
    if (ch == '"') {
      copy_literal(layout, w, s.lc + 1, s.oc + 1, line, s, label);
      continue;
    }
    if (ch == '@') {
      s.squeeze = !s.squeeze;
      ++s.lc;
      continue;
    }
    if (ch == k_address_number_code || layout_code_field(ch) != 0) {
      int n = 1;
      while (s.lc + n < w && ascii_upcase(layout[s.lc + n]) == ch) ++n;
      if (ch == '#') {
        render_number(n, number, line, s);
      } else {
        if (ch >= '1' && ch <= '6') s.closable = true;
        render_field(ch, n, layout, w, a, line, s);
      }
      continue;
    }
    line.put(s.oc, layout[s.lc]);
    ++s.lc;
    ++s.oc;
  }
  *closable = s.closable;
}

}  // namespace

void start_label_run(LabelRun& run, unsigned start_position, unsigned copies) {
  run.list_position = start_position;
  run.copies = copies == 0 ? 1 : copies;
  run.copy_count = run.copies;
  run.address_number = 0;
}

size_t label_row_bytes(const FormSpec& form) {
  return (static_cast<size_t>(form.forms_across) * static_cast<size_t>(form.lines_per_form) + 1) *
         static_cast<size_t>(form.spaces_across);
}

void render_label(const FormSpec& form, const AddressForm& address, uint16_t number, char* block) {
  const int w = form.spaces_across;
  const int h = form.lines_per_form;
  LabelState label;
  for (int r = 0; r < h; ++r) {
    const int out_line = r - label.closed;
    const Line line{block + static_cast<ptrdiff_t>(out_line) * w, w};
    bool closable = false;
    render_line(form, address, number, form.layout.get() + static_cast<ptrdiff_t>(r) * w, line, label, &closable);
    // Nothing that ran past this line may survive on the next one.
    std::memset(block + static_cast<ptrdiff_t>(out_line + 1) * w, ' ', static_cast<size_t>(w));
    if (closable && all_spaces(line.out, w)) ++label.closed;
  }
}

namespace {

// Address n into the run's print record and current_record, as
// fetch_address gives it.
void fetch_listed_address(LabelRun& run, uint16_t n) {
  if (!run.scan) {
    fetch_address(n, run.print_record);
  } else if (run.scan->at(n)) {
    run.scan->fetch(run.print_record);
  } else {
    current_record = blank_address_record();
    run.print_record = blank_form();
  }
}

}  // namespace

void render_label_row(const FormSpec& form, LabelRun& run, char* row, uint16_t quick_number) {
  std::memset(row, ' ', label_row_bytes(form));
  if (!form.layout) return;
  const size_t block_bytes = static_cast<size_t>(form.lines_per_form) * static_cast<size_t>(form.spaces_across);
  for (int c = 0; c < form.forms_across; ++c) {
    if (++run.copy_count > run.copies) {
      run.copy_count = 1;
      if (quick_number != 0) {
        run.address_number = quick_number;
      } else {
        for (;;) {
          uint16_t n = 0;
          if (run.address_at && run.list_position <= run.list_count) n = run.address_at(run.list_position, +1);
          if (n == 0) {
            // Later calls find the end too, instead of more copies of the last address.
            run.copy_count = run.copies;
            if (run.list_position <= run.list_count) run.list_position = run.list_count + 1;
            return;
          }
          fetch_listed_address(run, n);
          ++run.list_position;
          if (current_record.status != k_status_deleted) {
            run.address_number = n;
            break;
          }
        }
      }
    }
    render_label(form, run.print_record, run.address_number, row + static_cast<size_t>(c) * block_bytes);
    if (quick_number != 0 && run.copy_count >= run.copies) return;
  }
}

void render_label_row(char* row, uint16_t quick_number) { render_label_row(current_form, label_run, row, quick_number); }
