// Where a print run writes: the printer (as Printer or Laser), the screen or
// a disk file. Printed lines end with CR LF; a form feed is the byte 12.
#pragma once

#include <cstddef>
#include <string>

#include "platform/dos_file.h"
#include "platform/replace_file.h"
#include "print/printer.h"

struct PrintOutput {
  OutputDevice device = OutputDevice::screen;
  PrinterPort* printer = nullptr;  // Printer and Laser
  DosHandle disk = k_no_handle;    // Disk
  std::string disk_name;           // the DOS path of the disk file
  // The Print Manager's disk file is written beside the old one and put in
  // place when the run ends; null when the caller puts the file in place.
  ReplaceFile* disk_file = nullptr;
  // Disk output is gathered here and written when it is full or flushed,
  // so that a run makes one write per 64 KB rather than one per line.
  static constexpr size_t k_disk_buffer = 64 * 1024;
  char disk_buffer[k_disk_buffer];
  size_t disk_used = 0;
  bool disk_failed = false;  // a write to the disk file was refused
};

// Text as it stands (no line end). On the screen it goes through the
// teletype path at the cursor.
void output_text(PrintOutput& out, const char* text, size_t count);
inline void output_text(PrintOutput& out, const std::string& text) { output_text(out, text.data(), text.size()); }
void output_line_end(PrintOutput& out);
// Text in which "\n" stands for a line end (the report's fixed texts).
void output_lines(PrintOutput& out, const std::string& text);
void output_empty_lines(PrintOutput& out, int count);
void output_form_feed(PrintOutput& out);
// Everything gathered goes out now.
void output_flush(PrintOutput& out);
// The end of a run: everything gathered goes out, and a disk file written
// beside the old one is put in place. A failure sets disk_failed.
void output_finish(PrintOutput& out);
// After a row of labels or a report line: a printer gets what was gathered
// (its trouble shows at once); a disk file waits until its buffer is full.
void output_row_end(PrintOutput& out);
// "Finished printing", with the file written named below it for Disk.
void show_finished_printing(const PrintOutput& out);
