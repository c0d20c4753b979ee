// Import and export of today's formats without a screen, for the command
// line: the same readers, column map, store sequence, writers and
// IMPORT.LOG as the Transfer Manager's screens.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "transfer/transfer_format.h"

// What an import without questions does with an address that duplicate
// checking finds: skip it (as /X does), or add it.
enum class DuplicatePolicy { skip, add };

// Rows read so far, and the rows of the file (for a progress count).
using TransferProgress = std::function<void(uint64_t done, uint64_t total)>;

struct TransferJobResult {
  bool ok = false;
  unsigned addresses = 0;  // imported, or exported
  size_t cut_values = 0;   // import: values longer than their fields
  std::string log_path;    // import: IMPORT.LOG when values were cut
  std::string error;       // when !ok: the message, as the screens show it
};

// The format of a name: "csv" or "vcard" (the values of transfer.format),
// else false.
bool today_family_named(const std::string& name, TransferFamily& family);

// Imports the file (a DOS path) in family csv or vcard into the open
// database, read/write, as Import Addresses does after END on the first
// address: each column mapped as last time for the same header, else by its
// name. Duplicates as the policy says while import duplicate checking is
// on. Commits the database; Undo Import can take the addresses out again.
// An import that stops on a damaged row keeps what it added before it and
// says so in error (ok false, addresses counted).
TransferJobResult import_today_file(const std::string& path, TransferFamily family, DuplicatePolicy duplicates,
                                    const TransferProgress& progress = nullptr);

// Exports the open list to path (a DOS path; an old file is replaced only
// when the new one is complete) in family csv (with layout's fields) or
// vcard.
TransferJobResult export_today_file(const std::string& path, TransferFamily family, const RecordLayout& layout,
                                    const TransferProgress& progress = nullptr);
