// Import of a transfer file's records as new addresses at the end of the
// database: the operation below the Import Addresses review screen.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/address_form.h"
#include "transfer/import_log.h"
#include "transfer/import_reader.h"
#include "transfer/transfer_format.h"

enum class Review { add, skip, add_rest, stop };

struct ImportHooks {
  // Each address while the review lasts; nullptr: none is shown.
  Review (*review)(const AddressForm& form) = nullptr;
  // The duplicate check runs (import duplicate checking on).
  bool duplicates = false;
  // A duplicate found is dropped without a question (the /X behaviour).
  bool skip_duplicates = false;
  // Otherwise the question: true adds it; nullptr drops it.
  bool (*keep_duplicate)(const AddressForm& form) = nullptr;
  // After each address added.
  void (*added)() = nullptr;
};

struct ImportCounts {
  unsigned imported = 0;    // added to the database and on disk
  unsigned duplicates = 0;  // dropped as duplicates
  bool stopped = false;     // ESC on the review screen
  bool failed = false;      // a message ended it (bad fields, full database or disk)
};

// A value cut to fit, of the address given number: listed in IMPORT.LOG
// once the number is on disk.
struct ImportCut {
  uint16_t number;
  ImportLogEntry entry;
};

// Adds the addresses the started reader gives, as the review screen and its
// END do; sets the record of the last import. The caller commits.
ImportCounts import_records(ImportReader& reader, const RecordLayout& layout, const ImportHooks& hooks,
                            std::vector<ImportCut>& cut);
