#include "print/form_file.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/dos_file.h"
#include "platform/regular_file.h"
#include "platform/replace_file.h"
#include "print/bundled_forms.h"
#include "print/print_state.h"
#include "print/stock_form.h"
#include "shell/file_names.h"
#include "shell/messages.h"

namespace {

constexpr uint8_t k_form_mark = 20;
constexpr size_t k_lock_at = 1;
constexpr size_t k_description_at = 2;
constexpr size_t k_sizes_at = 42;

bool has_extension(const std::string& name) {
  const size_t slash = name.find_last_of("\\/:");
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The base name of a path: no directory, nothing from the first dot.
std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return base.substr(0, base.find('.'));
}

}  // namespace

int read_size_number(const char* text, int width) {
  int i = 0;
  while (i < width && text[i] == ' ') ++i;
  int value = 0;
  while (i < width && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
  return value;
}

void convert_size_numbers(FormSpec& f) {
  int* const targets[8] = {&f.forms_across,   &f.spaces_between, &f.spaces_across, &f.lines_between,
                           &f.lines_per_form, &f.left_margin,    &f.lines_per_page, &f.top_margin};
  for (int i = 0; i < 8; ++i) *targets[i] = read_size_number(f.size_text + k_size_field[i].offset, k_size_field[i].width);
}

void write_size_number(FormSpec& f, int field, int value) {
  const SizeField& s = k_size_field[field];
  char* at = f.size_text + s.offset;
  if (value < 0) value = 0;
  if (s.width == 1) {
    at[0] = static_cast<char>('0' + value % 10);
  } else {
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
  }
  convert_size_numbers(f);
}

long form_row_buffer_size(const FormSpec& f) {
  return (static_cast<long>(f.lines_per_form) + 1) * f.forms_across * (f.spaces_across + f.spaces_between + 2);
}

void clear_form(FormSpec& f) {
  f.name.clear();
  std::memset(f.description, ' ', sizeof f.description);
  std::memset(f.size_text, ' ', sizeof f.size_text);
  f.lock = 0;
  f.layout.reset();
  convert_size_numbers(f);
}

bool allocate_layout(FormSpec& f) {
  const size_t n = static_cast<size_t>(f.lines_per_form) * static_cast<size_t>(f.spaces_across);
  f.layout.reset(new (std::nothrow) char[n == 0 ? 1 : n]);
  if (!f.layout) return false;
  std::memset(f.layout.get(), ' ', n);
  return true;
}

FormRead decode_form(const uint8_t* bytes, size_t size, FormSpec* f) {
  clear_form(*f);
  if (size < 1 || bytes[0] != k_form_mark) return FormRead::not_compatible;
  if (size < k_form_header_size) return FormRead::damaged;
  f->lock = bytes[k_lock_at];
  std::memcpy(f->description, bytes + k_description_at, k_description_width);
  // Text may end in a NUL; whatever follows it and trailing controls are blanks.
  bool ended = false;
  for (char& c : f->description) {
    if (c == 0) ended = true;
    if (ended) c = ' ';
  }
  for (int i = k_description_width - 1; i >= 0 && static_cast<unsigned char>(f->description[i]) < ' '; --i)
    f->description[i] = ' ';
  std::memcpy(f->size_text, bytes + k_sizes_at, k_size_chars);
  convert_size_numbers(*f);
  // Numbers the form screen refuses would make the Print Manager's
  // buffers wrong; no saved form holds them.
  if (f->forms_across < 1 || f->spaces_across < 1 || f->spaces_across > 78 || f->lines_per_form < 1 ||
      form_row_buffer_size(*f) > k_max_row_buffer)
    return FormRead::damaged;
  const size_t n = static_cast<size_t>(f->lines_per_form) * static_cast<size_t>(f->spaces_across);
  if (size - k_form_header_size < n) return FormRead::damaged;
  if (!allocate_layout(*f)) return FormRead::no_memory;
  std::memcpy(f->layout.get(), bytes + k_form_header_size, n);
  return FormRead::ok;
}

std::string encode_form(const FormSpec& f) {
  std::string out;
  const size_t n = static_cast<size_t>(f.lines_per_form) * static_cast<size_t>(f.spaces_across);
  out.reserve(k_form_header_size + n);
  out += static_cast<char>(k_form_mark);
  out += static_cast<char>(f.lock);
  out.append(f.description, k_description_width);
  out.append(f.size_text, k_size_chars);
  if (f.layout) out.append(f.layout.get(), n);
  return out;
}

bool select_form(const std::string& preset, const char* verb, bool confirm) {
  std::string path = preset;
  if (!path.empty() && !has_extension(path)) path += ".FRM";
  // Every picker but Erase offers the bundled forms too; a remembered name
  // that the directory lacks may be one of them.
  const bool offer_bundled = std::strcmp(verb, "erase") != 0;
  const std::vector<PickExtra> bundled = offer_bundled ? bundled_form_entries() : std::vector<PickExtra>{};
  if (!path.empty() && offer_bundled && !dos_file_exists(path) && path.find_first_of("\\/:") == std::string::npos) {
    const std::string other = bundled_form_path(base_name(path));
    if (!other.empty()) path = other;
  }
  for (;;) {
    if (path.empty() && ask_file_name("", path, ".FRM", k_pick_existing, 0, format_text(" the FORM you wish to %s:", verb),
                                      nullptr, {}, offer_bundled ? &bundled : nullptr) != 1)
      return false;
    bool host_path = false;
    for (const PickExtra& x : bundled) host_path = host_path || x.path == path;
    // The header and the largest layout the numbers allow; a longer file is
    // read no further.
    std::vector<uint8_t> bytes(k_form_header_size + 99 * 99);
    long got = -1;
    if (host_path) {
      if (std::FILE* f = open_regular_file(path.c_str())) {
        got = static_cast<long>(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
      }
    } else {
      const DosHandle h = dos_open(path, DosMode::read);
      if (h != k_no_handle) {
        got = dos_read(h, bytes.data(), bytes.size());
        dos_close(h);
      }
    }
    if (got < 0) {
      show_error("Cannot open this form");
      path.clear();
      continue;
    }
    const FormRead r = decode_form(bytes.data(), static_cast<size_t>(got), &current_form);
    if (r == FormRead::no_memory) {
      show_error("Out of memory");
      free_form();
      return false;
    }
    if (r != FormRead::ok) {
      show_error(r == FormRead::damaged && got > 0 && bytes[0] == 20 ? "Cannot open this form"
                                                                     : "Form is not compatible with QNB Plus");
      free_form();
      path.clear();
      continue;
    }
    current_form.name = base_name(path);
    bool damaged = false;
    current_form_stock_state = load_form_stock(path, &current_form_stock, &damaged, host_path) ? FormStock::found
                               : damaged                                             ? FormStock::damaged
                                                                                     : FormStock::none;
    if (confirm) {
      std::string description(current_form.description, k_description_width);
      description.erase(description.find_last_not_of(' ') + 1);
      if (ask_yes_no(format_text("You have selected form: %s", description.c_str()), "Is this correct (Y/n)?", "YN") !=
          'Y') {
        free_form();
        path.clear();
        continue;
      }
    }
    return true;
  }
}

bool save_form() {
  // Written beside the old form and renamed over it when complete: a stop or
  // a full disk leaves the old form, never a cut one.
  ReplaceFile file;
  if (!file.begin(current_form.name + ".FRM")) {
    show_error("Cannot open this form");
    return false;
  }
  const std::string bytes = encode_form(current_form);
  if (!file.write(bytes.data(), bytes.size()) || !file.commit()) {
    report_disk_full();
    return false;
  }
  // The stock goes with the form, also to a copy under a new name; a form
  // made without one must not inherit an old stock file of its name.
  const std::string form_path = current_form.name + ".FRM";
  if (current_form_stock_state == FormStock::found) {
    if (!save_form_stock(form_path, current_form_stock)) {
      report_disk_full();
      return false;
    }
  } else if (current_form_stock_state == FormStock::none) {
    remove_form_stock(form_path);
  }
  show_info("Form saved");
  return true;
}

void free_form() {
  current_form.layout.reset();
  current_form_stock_state = FormStock::none;
}
