#include "print/printer.h"

#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

PrinterPort* open_stream = nullptr;
bool failure_shown = false;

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

void printer_write(PrinterPort* p, const char* text, size_t count) { port_write(p, text, count); }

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

void reset_printer_state() {
  open_stream = nullptr;
  failure_shown = false;
}
