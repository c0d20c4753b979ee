// The zip code frequency report: one line for each run of addresses with
// the same 9 zip characters, in list order, and a grand total.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "print/print_job.h"

struct ZipReport {
  std::array<char, 9> previous{};  // zip code and extension of the group
  bool have_previous = false;      // empty at the start of a report
  unsigned total = 0;              // sum of the group counts written
  // The zip codes of every address, read through the cursor in one pass in
  // file order before the report walks the list in zip order (which jumps
  // all over the file); empty, each address is read on its own.
  std::vector<std::array<char, 9>> zips;
};

// Every address's zip code and extension, indexed by address number (0
// unused): blanks for one that cannot be read. Empty when the memory cannot
// be had.
std::vector<std::array<char, 9>> read_all_zips();

struct ZipLine {
  unsigned count = 0;
  bool list_ended = false;
  bool stopped = false;  // printer trouble: nothing written
};

// "12345-6789" or "12345     ": the zip code, then "-" and the extension,
// or 5 blanks when the extension is blank.
std::string zip_text(const std::array<char, 9>& zip);

// Reads the list from label_run's position while the zip stays the same and
// writes the group's report line to the output.
ZipLine zip_report_line(ZipReport& report);

// The report's print job on print_manager_state.output from label_run's
// list position.
RunEnd print_zip_report();
