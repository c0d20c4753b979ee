#include "shell/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ascii.h"
#include "shell/field_editor.h"
#include "shell/macro.h"
#include "shell/menu.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_box_top = 10;
constexpr size_t k_line_max = 74;

// An open message box: the cells it covers and the cursor it found.
struct MessageBox {
  int left = 0;
  int right = 0;
  int bottom = 13;
  int cursor_row = 1;
  int cursor_col = 1;
  std::vector<uint8_t> saved;
};

// Two lines on rows 11 and 12 in a box over rows 10-13; a box that also
// names a file or a directory, or gives a hint, takes a row more per line.
MessageBox open_box(const std::vector<std::string>& lines) {
  MessageBox box;
  int w = 0;
  for (const std::string& line : lines) w = std::max(w, static_cast<int>(std::min(line.size(), k_line_max)));
  if (w % 2 != 0) ++w;
  box.left = (80 - w) / 2 - 1;
  box.right = box.left + w + 4;
  box.bottom = k_box_top + static_cast<int>(lines.size()) + 1;
  get_cursor(&box.cursor_row, &box.cursor_col);
  box.saved.resize(static_cast<size_t>((box.bottom - k_box_top + 1) * (box.right - box.left + 1) * 2));
  save_area(k_box_top, box.left, box.bottom, box.right, box.saved.data());
  fill_area(k_box_top, box.left, box.bottom, box.right, message_attr);
  draw_box(k_box_top, box.left, box.bottom, box.right - 1);
  const uint8_t keep = normal_attr;
  normal_attr = message_attr;
  for (size_t i = 0; i < lines.size(); ++i) center_text(k_box_top + 1 + static_cast<int>(i), lines[i].substr(0, k_line_max));
  normal_attr = keep;
  return box;
}

MessageBox open_box(const std::string& line1, const std::string& line2) { return open_box({line1, line2}); }

// The lines of a box: the text, the detail's lines (parted by "\n"), the
// prompt.
std::vector<std::string> box_lines(const std::string& text, const std::string& detail, const char* prompt) {
  std::vector<std::string> lines{text};
  for (size_t at = 0; at < detail.size();) {
    size_t end = detail.find('\n', at);
    if (end == std::string::npos) end = detail.size();
    lines.push_back(detail.substr(at, end - at));
    at = end + 1;
  }
  lines.push_back(prompt);
  return lines;
}

void close_box(const MessageBox& box) {
  restore_area(k_box_top, box.left, box.bottom, box.right, box.saved.data());
  set_cursor(box.cursor_row, box.cursor_col);
}

MessageBox status_box;
bool status_open = false;

bool batch_on = false;
BatchSink batch_sink;
unsigned batch_error_count = 0;

// Keys typed ahead are dropped before and after a box waits.
void discard_waiting() {
  while (key_waiting()) read_key();
}

}  // namespace

std::string format_text(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

void signal_error() {
  if (settings.error_beep) put_char(7);
  if (macro_active()) {
    toggle_recording();
    show_error("Cannot continue MACRO - error encountered");
  }
}

void show_error(const std::string& text) { show_error(text, ""); }

void show_error(const std::string& text, const std::string& detail) {
  if (batch_on) {
    ++batch_error_count;
    if (batch_sink.error) batch_sink.error(detail.empty() ? text : text + ": " + detail);
    return;
  }
  MessageBox box = open_box(box_lines(text, detail, "Press ESC to continue"));
  const bool was_open = error_box_open;
  error_box_open = true;
  signal_error();
  discard_waiting();
  while (read_key() != key::esc) {
  }
  error_box_open = was_open;
  close_box(box);
}

void show_info(const std::string& text) { show_info(text, ""); }

void show_info(const std::string& text, const std::string& detail) {
  if (batch_on) {
    if (batch_sink.notice) batch_sink.notice(detail.empty() ? text : text + ": " + detail);
    return;
  }
  MessageBox box = open_box(box_lines(text, detail, "Press any key to continue"));
  wait_any_key();
  close_box(box);
}

void show_status(const std::string& text) {
  if (batch_on) return;
  if (text.empty()) {
    if (status_open) close_box(status_box);
    status_open = false;
    return;
  }
  if (status_open) close_box(status_box);
  status_box = open_box(text, "");
  status_open = true;
}

KeyCode ask_yes_no(const std::string& line1, const std::string& line2, const char* letters) {
  if (batch_on) return batch_error_count > 0 || !letters || !*letters ? key::esc : key_from_byte(static_cast<unsigned char>(letters[0]));
  MessageBox box = open_box(line1, line2);
  const KeyCode answer = read_choice(letters);
  close_box(box);
  return answer;
}

KeyCode read_choice(const char* letters) { return read_choice_keys(letters); }

KeyCode read_choice_keys(const std::string& keys) {
  for (;;) {
    KeyCode k = read_key();
    k = ascii_upcase(k);
    if (k == key::esc) return k;
    if (k == key::ret) return key_from_byte(static_cast<unsigned char>(keys.empty() ? 13 : keys[0]));
    if (k == key::f10) {
      open_help();
      continue;
    }
    if (k != 0 && keys.find(key_byte(k)) != std::string::npos) return k;
    signal_error();
  }
}

void wait_any_key() {
  discard_waiting();
  read_key();
  discard_waiting();
}

bool check_interrupt(const char* verb) {
  if (batch_on) return false;
  if (macro_active()) {
    // The keyboard, not the macro, interrupts; nothing of it is recorded.
    MacroPause pause;
    return check_interrupt(verb);
  }
  if (!key_waiting()) return false;
  if (read_key() != key::esc) return false;
  const KeyCode answer = ask_yes_no(format_text("You have interrupted the %s process", verb),
                                    format_text("Do you want to continue %sing (Y/n)?", verb), "YN");
  return answer != 'Y';
}

void fatal_error(const std::string& text) {
  show_error(text);
  host_exit(255);
}

void report_disk_full() { show_error("Disk is full"); }

int enter_number(int row, int col, unsigned min, unsigned max) {
  set_cursor(row, col);
  char digits[6] = {};
  int count = 0;
  for (;;) {
    const KeyCode k = read_key();
    if (count == 5) break;  // the key after the fifth digit ends the entry unused
    if (k == key::esc) return 0;
    if (k == key::ret) break;
    if (k >= '0' && k <= '9') {
      put_char(static_cast<char>(k));
      digits[count++] = static_cast<char>(k);
      continue;
    }
    signal_error();
  }
  if (count == 0) return 0;
  unsigned value = 0;
  for (int i = 0; i < count; ++i) value = value * 10 + static_cast<unsigned>(digits[i] - '0');
  if (value >= min && value <= max) return static_cast<int>(value);
  show_error(format_text("Value must be within the range %u to %u", min, max));
  return 0;
}

void show_progress(int row, int col, unsigned long done, unsigned long total) {
  if (total == 0) return;
  // Drive sizes no longer fit 32 bits, so the percentage is taken in 64.
  const uint64_t p64 = static_cast<uint64_t>(done) * 100u / static_cast<uint64_t>(total);
  const unsigned p = p64 > 100 ? 100 : static_cast<unsigned>(p64);
  const int n = p > 1 ? static_cast<int>(p / 2) : 1;
  fill_area(row, col, row, col + n - 1, 0x70);
}

std::string box_line_for(const std::string& name, const std::string& before) {
  const size_t room = k_line_max - std::min(before.size(), k_line_max - 4);
  if (name.size() <= room) return before + name;
  return before.substr(0, k_line_max - room) + "..." + name.substr(name.size() - (room - 3));
}

void reset_message_state() {
  status_box = MessageBox{};
  status_open = false;
  end_batch();
}

void start_batch(const BatchSink& sink) {
  batch_on = true;
  batch_sink = sink;
  batch_error_count = 0;
}

void end_batch() {
  batch_on = false;
  batch_sink = BatchSink{};
  batch_error_count = 0;
}

bool batch_mode() { return batch_on; }

unsigned batch_errors() { return batch_error_count; }

void report_progress(unsigned long done, unsigned long total) {
  if (batch_on && batch_sink.progress) batch_sink.progress(done, total);
}
