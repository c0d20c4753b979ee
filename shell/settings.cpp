#include "shell/settings.h"

#include <algorithm>
#include <cstring>

#include "help/help_contexts.h"
#include "platform/dos_file.h"
#include "platform/replace_file.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr const char* k_settings_file = "QNB.SET";

// Text sizes in the file, NUL included.
constexpr size_t k_db_path_bytes = 66;
constexpr size_t k_format_name_bytes = 40;
constexpr size_t k_option_bytes = 16;
// The longest file the reader ever looks at.
constexpr size_t k_max_file_bytes =
    1 + k_db_path_bytes + k_form_size + k_address_fields + k_format_name_bytes + 5 + k_option_bytes;

// Screens' entries in the help file's context table.

// The menu selections, kept between visits.
int options_selection = 0;
int colour_selection = 0;

// The option bytes in file order.
uint8_t* option_byte(Settings& s, size_t i) {
  uint8_t* const bytes[k_option_bytes] = {
      &s.field_delimiter,
      &s.record_delimiter,
      reinterpret_cast<uint8_t*>(&s.printer_port),
      &s.background_colour,
      &s.foreground_colour,
      &s.entry_colour,
      &s.message_colour,
      &s.auto_upcase,
      &s.duplicate_checking,
      &s.error_beep,
      &s.field_skips_on,
      &s.auto_field_skip,
      &s.case_sensitive,
      &s.import_duplicate_checking,
      &s.auto_save,
      &s.list_auto_update,
  };
  return bytes[i];
}

// Reads the settings bytes in layout order without ever passing their end.
struct Reader {
  const std::string& bytes;
  size_t at = 0;

  bool done() const { return at >= bytes.size(); }

  enum TextEnd { complete, no_nul, cut_off };

  // A NUL-terminated text of at most max bytes, NUL included. Without a NUL
  // in max bytes the text keeps its first max - 1 characters and reading goes
  // on after those max bytes; cut_off means the bytes ended first.
  TextEnd text(std::string* out, size_t max) {
    out->clear();
    for (size_t n = 0; n < max; ++n) {
      if (done()) return cut_off;
      const char c = bytes[at++];
      if (c == 0) return complete;
      if (n + 1 < max) *out += c;
    }
    return no_nul;
  }

  // n bytes into target, or nothing when fewer are left.
  bool block(void* target, size_t n) {
    if (done() || bytes.size() - at < n) return false;
    std::memcpy(target, bytes.data() + at, n);
    at += n;
    return true;
  }
};

std::string text_field(const std::string& text, size_t max_chars) {
  return text.substr(0, std::min(text.find('\0'), max_chars));
}

const char* on_off(uint8_t flag) { return flag ? "ON" : "OFF"; }

// A colour steps through its normal and bright forms: 7, 15, 8, 1, 9, ...
uint8_t next_colour(uint8_t c) { return static_cast<uint8_t>(c < 8 ? c + 8 : c - 7); }

void change_colour(KeyCode choice) {
  Settings& s = settings;
  switch (choice) {
    case 'B':
      do {
        s.background_colour = static_cast<uint8_t>((s.background_colour + 1) % 8);
      } while (s.background_colour == s.foreground_colour || s.background_colour == s.message_colour);
      break;
    case 'F':
      do {
        s.foreground_colour = next_colour(s.foreground_colour);
      } while (s.foreground_colour == s.background_colour);
      break;
    case 'D':
      do {
        s.entry_colour = next_colour(s.entry_colour);
      } while (s.entry_colour == s.background_colour);
      break;
    case 'M':
      do {
        s.message_colour = next_colour(s.message_colour);
      } while (s.message_colour == s.background_colour);
      break;
    case 'R':
      s.background_colour = 1;
      s.foreground_colour = 7;
      s.entry_colour = 7;
      s.message_colour = 7;
      break;
    default:
      return;
  }
  settings_changed = true;
}

}  // namespace

Settings default_settings() {
  Settings s{};
  s.db_path.clear();
  s.field_defaults = blank_form();
  std::memset(s.field_skip_marks, ' ', sizeof s.field_skip_marks);
  s.transfer_format_name = "ASCII Fixed Field";
  std::memcpy(s.transfer_extension, ".QNB", 5);
  s.field_delimiter = 0;
  s.record_delimiter = 10;
  s.printer_port = '1';
  s.background_colour = 1;
  s.foreground_colour = 7;
  s.entry_colour = 7;
  s.message_colour = 7;
  s.auto_upcase = 1;
  s.duplicate_checking = 1;
  s.error_beep = 1;
  s.field_skips_on = 0;
  s.auto_field_skip = 1;
  s.case_sensitive = 0;
  s.import_duplicate_checking = 0;
  s.auto_save = 1;
  s.list_auto_update = 1;
  return s;
}

std::string encode_settings(const Settings& s) {
  std::string out;
  out += static_cast<char>(k_compat_mark);
  // Texts longer than the reader takes are cut, so the file reads back whole.
  out += text_field(s.db_path, k_db_path_bytes - 1);
  out += '\0';
  out.append(s.field_defaults.data(), k_form_size);
  out.append(s.field_skip_marks, k_address_fields);
  out += text_field(s.transfer_format_name, k_format_name_bytes - 1);
  out += '\0';
  out.append(s.transfer_extension, 5);
  Settings copy = s;
  for (size_t i = 0; i < k_option_bytes; ++i) out += static_cast<char>(*option_byte(copy, i));
  return out;
}

bool decode_settings(const std::string& bytes, Settings* s) {
  if (bytes.empty() || static_cast<uint8_t>(bytes[0]) != k_compat_mark) return false;
  *s = default_settings();
  Reader in{bytes, 1};
  // The file is read field by field; a field it does not hold whole keeps its
  // default, and so does every field after it.
  std::string text;
  if (in.text(&text, k_db_path_bytes) == Reader::cut_off) return true;
  s->db_path = text;
  if (!in.block(s->field_defaults.data(), k_form_size)) return true;
  if (!in.block(s->field_skip_marks, k_address_fields)) return true;
  if (in.text(&text, k_format_name_bytes) == Reader::cut_off) return true;
  s->transfer_format_name = text;
  if (!in.block(s->transfer_extension, 5)) return true;
  // Later readers take the extension as a text: it must end within its bytes.
  if (std::memchr(s->transfer_extension, 0, 5) == nullptr) s->transfer_extension[4] = 0;
  for (size_t i = 0; i < k_option_bytes; ++i)
    if (!in.block(option_byte(*s, i), 1)) break;

  // Values that others index by are kept within their ranges.
  if (s->printer_port < '1' || s->printer_port > '4') s->printer_port = '1';
  s->background_colour &= 7;
  s->foreground_colour &= 15;
  s->entry_colour &= 15;
  s->message_colour &= 15;
  return true;
}

void load_settings() {
  std::string bytes;
  const DosHandle h = dos_open(k_settings_file, DosMode::read);
  if (h != k_no_handle) {
    char chunk[k_max_file_bytes];
    const long n = dos_read(h, chunk, sizeof chunk);
    if (n > 0) bytes.assign(chunk, static_cast<size_t>(n));
    dos_close(h);
  }
  if (!decode_settings(bytes, &settings)) {
    settings = default_settings();
    settings_changed = true;
    return;
  }
  // A short or damaged file differs from the record: the exit offers to write it again.
  const std::string held = encode_settings(settings);
  settings_changed = bytes.compare(0, held.size(), held) != 0;
}

bool save_settings() {
  // Beside the old file, renamed over it when complete: a stop or a full
  // disk leaves the old settings rather than a cut file read as defaults.
  ReplaceFile file;
  if (!file.begin(k_settings_file)) return false;
  const std::string bytes = encode_settings(settings);
  const bool written = file.write(bytes.data(), bytes.size()) && file.commit();
  if (written) settings_changed = false;
  return written;
}

void apply_colours() {
  const Settings& s = settings;
  const int b = s.background_colour;
  const int f = s.foreground_colour;
  normal_attr = static_cast<uint8_t>(b * 16 + f);
  entry_attr = static_cast<uint8_t>(b * 16 + s.entry_colour);
  reverse_attr = static_cast<uint8_t>((f % 8) * 16 + b);
  message_attr = static_cast<uint8_t>(s.message_colour * 16 + b);
  // The border colour has no counterpart on a terminal.
  clear_attr = static_cast<uint8_t>(b * 16 + f % 8);
}

bool ask_option(const char* name) {
  const bool on = ask_yes_no(name, "Do you want this feature ON (Y/n)?", "YN") == 'Y';
  show_info(format_text("%s is now %s", name, on ? "ON" : "OFF"));
  settings_changed = true;
  return on;
}

namespace {

void next_printer_port(void*) {
  Settings& s = settings;
  s.printer_port = s.printer_port >= '1' && s.printer_port < '4' ? static_cast<char>(s.printer_port + 1) : '1';
  settings_changed = true;
}

constexpr MenuItem k_options_menu[] = {
    {'A', "Auto Skip", 6,
     [](void*) {
       help_context = help_screen::auto_field_skip;
       settings.auto_field_skip = ask_option("Auto field skip");
     },
     [](void*) { return format_text("Auto Skip: %s", on_off(settings.auto_field_skip)); }},
    {'U', "Upcase", 8,
     [](void*) {
       help_context = help_screen::auto_upcase;
       settings.auto_upcase = ask_option("Auto upcase");
     },
     [](void*) { return format_text("Upcase: %s", on_off(settings.auto_upcase)); }},
    {'L', "List Auto Update", 10,
     [](void*) {
       help_context = help_screen::selection_criteria;
       settings.list_auto_update = ask_option("Auto list update");
     },
     [](void*) { return format_text("List Auto Update: %s", on_off(settings.list_auto_update)); }},
    {'C', "Case Sensitive", 12,
     [](void*) {
       help_context = help_screen::case_sensitivity;
       settings.case_sensitive = ask_option("Case sensitivity");
     },
     [](void*) { return format_text("Case Sensitive: %s", on_off(settings.case_sensitive)); }},
    {'P', "Printer Port", 14, next_printer_port,
     [](void*) { return format_text("Printer Port: %c", settings.printer_port); }},
    {'S', "Set Color", 16, [](void*) { colour_screen(); }},
    {key::esc, "ESC to Exit", 18, nullptr},
};

// Each item changes its colour; the menu redraws the examples after it.
constexpr MenuItem k_colour_menu[] = {
    {'B', "Background Color", 6, [](void*) { change_colour('B'); }},
    {'F', "Foreground Color", 8, [](void*) { change_colour('F'); }},
    {'D', "Data Entry Color", 10, [](void*) { change_colour('D'); }},
    {'M', "Message Color", 13, [](void*) { change_colour('M'); }},
    {'R', "Reset Color", 16, [](void*) { change_colour('R'); }},
    {key::esc, "ESC to Exit", 18, nullptr},
};

}  // namespace

void options_screen() {
  for (;;) {
    help_context = help_screen::set_options;
    draw_frame(1, 28, 20, 52, "SET OPTIONS");
    add_menu_items(k_options_menu);
    if (run_menu_items(k_options_menu, options_selection).handler == nullptr) return;
  }
}

void colour_screen() {
  if (start_options.display_kind != k_colour_display) return;
  for (;;) {
    help_context = help_screen::set_color;
    draw_frame(1, 30, 20, 50, "SET COLOR");
    add_menu_items(k_colour_menu);
    const uint8_t keep = normal_attr;
    normal_attr = entry_attr;
    center_text(11, "[Example]");
    normal_attr = message_attr;
    center_text(14, "[Example]");
    normal_attr = keep;

    const bool leave = run_menu_items(k_colour_menu, colour_selection).handler == nullptr;
    apply_colours();
    if (leave) return;
  }
}

void reset_settings_screen_state() {
  options_selection = 0;
  colour_selection = 0;
}
