// The headless console: keys come from a key file, the screen lives only in
// video memory and is dumped to the screen file on <SNAP> and at the end.
#include <cstdio>
#include <cstdlib>

#include "platform/consoles.h"
#include "platform/cp437.h"
#include "platform/key_script.h"
#include "platform/regular_file.h"
#include "platform/video.h"

namespace {

class HeadlessConsole final : public Console {
public:
  HeadlessConsole(std::vector<ScriptEvent> events, std::string screen_file, bool attrs, bool mono)
      : events_(std::move(events)), screen_file_(std::move(screen_file)), attrs_(attrs), mono_(mono) {
    applied_.assign(events_.size(), false);
  }

  KeyCode read_raw_key() override {
    while (next_ < events_.size() && events_[next_].kind != ScriptEvent::key) {
      const ScriptEvent& ev = events_[next_++];
      if (ev.kind == ScriptEvent::snap) {
        dump("--- snap " + std::to_string(++snaps_));
      } else if (!applied_[next_ - 1]) {
        printer_status_[ev.port - 1] = ev.status;
      }
    }
    if (next_ >= events_.size()) host_exit(3);
    return events_[next_++].code;
  }

  bool key_waiting() override {
    // Printer settings before the next key take effect now, so that a
    // running job's keyboard polls see them; snapshots wait for a key read
    // and do not hide a marked key.
    for (size_t i = next_; i < events_.size(); ++i) {
      if (events_[i].kind == ScriptEvent::key) return events_[i].typed_ahead;
      if (events_[i].kind == ScriptEvent::printer_status && !applied_[i]) {
        printer_status_[events_[i].port - 1] = events_[i].status;
        applied_[i] = true;
      }
    }
    return false;
  }

  void beep() override { ++bells_; }
  int display_kind() override { return mono_ ? 0 : 2; }
  void present() override {}

  void shutdown(int exit_code) override { dump("--- end exit " + std::to_string(exit_code)); }

  int bells() const { return bells_; }
  int printer_status(int port) const { return printer_status_[port - 1]; }

private:
  void dump(const std::string& header) {
    if (screen_file_.empty()) return;
    std::string out = header + " cursor " + std::to_string(video_cursor_row()) + "," +
                      std::to_string(video_cursor_col()) + " bells " + std::to_string(bells_) + "\n";
    for (int r = 1; r <= k_screen_rows; ++r) {
      std::string row;
      size_t keep = 0;
      for (int c = 1; c <= k_screen_cols; ++c) {
        const uint8_t ch = video_memory[video_offset(r, c)];
        append_utf8(row, cp437_to_unicode(ch));
        if (ch != ' ' && ch != 0) keep = row.size();
      }
      row.resize(keep);
      out += row;
      out += '\n';
    }
    if (attrs_) {
      static const char hex[] = "0123456789ABCDEF";
      for (int r = 1; r <= k_screen_rows; ++r) {
        for (int c = 1; c <= k_screen_cols; ++c) {
          const uint8_t a = video_memory[video_offset(r, c) + 1];
          out += hex[a >> 4];
          out += hex[a & 15];
        }
        out += '\n';
      }
    }
    std::FILE* f = std::fopen(screen_file_.c_str(), "ab");
    if (!f) return;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
  }

  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  std::vector<bool> applied_;  // printer settings key_waiting has already made
  std::string screen_file_;
  bool attrs_;
  bool mono_;
  int bells_ = 0;
  int snaps_ = 0;
  int printer_status_[4] = {0x90, 0x90, 0x90, 0x90};
};

HeadlessConsole* headless = nullptr;

}  // namespace

namespace {

// The whole key file; a FIFO or a directory is refused like a missing file,
// as waiting on it would hang and reading it would give no keys.
bool read_key_file(const std::string& path, std::string* text) {
  std::FILE* f = open_regular_file(path.c_str());
  if (!f) return false;
  char chunk[8192];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text->append(chunk, got);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Emptied at start and appended to afterwards; a dump that cannot be
// written would leave a test with nothing to compare.
bool empty_screen_file(const std::string& path) {
  return empty_file_for_writing(path.c_str());
}

}  // namespace

std::unique_ptr<Console> make_headless_console(const std::string& key_file, std::string* error) {
  std::string text;
  if (!read_key_file(key_file, &text)) {
    *error = "cannot read key file " + printable_text(key_file, 200);
    return nullptr;
  }
  std::vector<ScriptEvent> events;
  if (!parse_key_script(text, &events, error)) {
    *error = printable_text(key_file, 200) + ": " + *error;
    return nullptr;
  }
  const char* screen = std::getenv("QNB_SCREEN");
  if (screen && *screen && !empty_screen_file(screen)) {
    *error = "cannot write screen file " + printable_text(screen, 200);
    return nullptr;
  }
  const char* attrs = std::getenv("QNB_SCREEN_ATTRS");
  const char* display = std::getenv("QNB_DISPLAY");
  auto console = std::make_unique<HeadlessConsole>(
      std::move(events), screen ? screen : "", attrs && std::string(attrs) == "1",
      display && std::string(display) == "mono");
  headless = console.get();
  return console;
}

int console_printer_status(int port) {
  if (!headless || port < 1 || port > 4) return -1;
  return headless->printer_status(port);
}

int headless_bell_count() { return headless ? headless->bells() : 0; }
