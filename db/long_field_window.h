// Long fields for a scan: a window of consecutive long-field records read in
// one transfer, since an address's long fields are mostly stored right after
// those of the address before it. A record far from the window is read on
// its own, so a walk in another order costs one small read, not a window.
#pragma once

#include <cstdint>
#include <memory>

#include "db/records.h"

struct LongFieldWindow {
  std::unique_ptr<char[]> bytes;
  uint32_t first = 0;    // record number of the window's first record
  uint32_t records = 0;  // whole records the window holds
  LongFieldBlock single{};  // a record read on its own
};

// False when the memory cannot be had.
bool take_long_field_window(LongFieldWindow& w);
// The 30 characters of long-field record number, or nullptr (blank) for 0 or
// a record the file does not hold whole.
const char* long_field_text(LongFieldWindow& w, uint32_t number);
