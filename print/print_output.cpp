#include "print/print_output.h"

#include <cstring>

#include "shell/messages.h"
#include "shell/screen.h"

namespace {

void disk_write(PrintOutput& out, const char* bytes, size_t count) {
  if (out.disk == k_no_handle || out.disk_failed) return;
  if (out.disk_used + count > PrintOutput::k_disk_buffer) {
    output_flush(out);
    if (count > PrintOutput::k_disk_buffer) {
      if (dos_write(out.disk, bytes, count) != static_cast<long>(count)) out.disk_failed = true;
      return;
    }
  }
  std::memcpy(out.disk_buffer + out.disk_used, bytes, count);
  out.disk_used += count;
}

}  // namespace

void output_text(PrintOutput& out, const char* text, size_t count) {
  switch (out.device) {
    case OutputDevice::screen:
      for (size_t i = 0; i < count; ++i) put_char(text[i]);
      break;
    case OutputDevice::disk:
      disk_write(out, text, count);
      break;
    case OutputDevice::printer:
    case OutputDevice::laser:
      if (out.printer) printer_write(out.printer, text, count);
      break;
  }
}

void output_line_end(PrintOutput& out) { output_text(out, "\r\n", 2); }

void output_lines(PrintOutput& out, const std::string& text) {
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
    output_text(out, text.data() + from, at - from);
    output_line_end(out);
  }
  output_text(out, text.data() + from, text.size() - from);
}

void output_empty_lines(PrintOutput& out, int count) {
  for (int i = 0; i < count; ++i) output_line_end(out);
}

void output_form_feed(PrintOutput& out) { output_text(out, "\f", 1); }

void output_flush(PrintOutput& out) {
  switch (out.device) {
    case OutputDevice::screen:
      break;
    case OutputDevice::disk:
      if (out.disk_used > 0 && !out.disk_failed &&
          dos_write(out.disk, out.disk_buffer, out.disk_used) != static_cast<long>(out.disk_used))
        out.disk_failed = true;
      out.disk_used = 0;
      break;
    case OutputDevice::printer:
    case OutputDevice::laser:
      if (out.printer) printer_flush(out.printer);
      break;
  }
}

void output_finish(PrintOutput& out) {
  output_flush(out);
  if (out.device == OutputDevice::disk && out.disk_file && !out.disk_failed && !out.disk_file->commit())
    out.disk_failed = true;
}

void output_row_end(PrintOutput& out) {
  if (out.device != OutputDevice::disk) output_flush(out);
}

void show_finished_printing(const PrintOutput& out) {
  // The name field wraps at 8 characters; the user learns which file it made.
  const std::string written =
      out.device == OutputDevice::disk ? box_line_for(dos_display_path(out.disk_name)) : std::string();
  show_info("Finished printing", written);
}
