#include "print/printer.h"

#include "platform/cp437.h"
#include "shell/local_settings.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

PrinterPort* open_stream = nullptr;
bool failure_shown = false;
// The open printer's command reads UTF-8 text: code page 437 letters are
// converted as they are written.
bool utf8_text = false;
bool text_filtered = false;

int settings_port() {
  const char c = settings.printer_port;
  return c >= '1' && c <= '4' ? c - '0' : 1;
}

void show_failure_once(const std::string& message) {
  if (failure_shown) return;
  failure_shown = true;
  show_error(message);
}

}  // namespace

int printer_status(int port) { return port_status(port + 1); }

PrinterPort* open_printer() {
  for (;;) {
    if (ask_yes_no("Make sure printer is ready", "Are you ready to print (Y/n)?", "YN") != 'Y') return nullptr;
    const int port = settings_port();
    if (start_options.check_printer && printer_status(port - 1) != k_printer_ready) {
      show_error("Printer does not respond");
      continue;
    }
    PrinterPort* p = port_open(port);
    if (!p) {
      show_error("Printer does not respond");
      continue;
    }
    open_stream = p;
    failure_shown = false;
    utf8_text = printer_converts_text(port);
    text_filtered = port_is_text_command(port);
    return p;
  }
}

bool printer_trouble_stop(OutputDevice device) {
  if (device != OutputDevice::printer && device != OutputDevice::laser) return false;
  // A print command that has failed loses whatever follows: stop, whatever /P says.
  std::string message;
  if (open_stream && port_failed(open_stream, &message)) {
    show_failure_once(message);
    return true;
  }
  if (!start_options.check_printer) return false;
  for (;;) {
    if ((printer_status(settings_port() - 1) & (k_printer_timeout | k_printer_io_error | k_printer_paper_out)) == 0)
      return false;
    signal_error();
    if (ask_yes_no("The printer does not respond", "Do you want to stop printing (N/y)?", "NY") == 'Y') return true;
  }
}

bool printer_converts_text(int port) {
  if (!port_is_text_command(port)) return false;
  return local_setting("printer.charset", "utf-8") != "cp437";
}

std::string cp437_text_to_utf8(const char* text, size_t count) {
  std::string out;
  out.reserve(count + count / 4);
  for (size_t i = 0; i < count; ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    // Line ends, form feeds and printer codes stay the control bytes they are.
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else append_utf8(out, cp437_to_unicode(c));
  }
  return out;
}

void printer_write(PrinterPort* p, const char* text, size_t count) {
  if (p == open_stream && utf8_text) {
    const std::string converted = cp437_text_to_utf8(text, count);
    port_write(p, converted.data(), converted.size());
    return;
  }
  port_write(p, text, count);
}

void printer_write_bytes(PrinterPort* p, const char* bytes, size_t count) { port_write(p, bytes, count); }

void printer_flush(PrinterPort* p) { port_flush(p); }

bool close_printer(PrinterPort* p) {
  if (!p) return true;
  std::string message;
  const bool ok = port_close(p, &message);
  if (open_stream == p) open_stream = nullptr;
  if (!ok) show_failure_once(message);
  return ok;
}

bool printer_failure_shown() { return failure_shown; }

bool printer_text_filtered() { return open_stream != nullptr && text_filtered; }

void reset_printer_state() {
  open_stream = nullptr;
  utf8_text = false;
  text_filtered = false;
  failure_shown = false;
}
