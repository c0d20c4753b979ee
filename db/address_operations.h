// Storing, changing, deleting and undoing addresses, below the screens: each
// takes the address number (and the form) and reads what it needs itself,
// and returns a result that the calling screen turns into its message.
#pragma once

#include <cstdint>

#include <vector>

#include "db/lastname_index.h"
#include "db/records.h"
#include "shell/address_form.h"

enum class AddressResult {
  stored,             // store_new_address
  updated,            // update_address
  deleted,            // delete_address
  delete_undone,      // undo_last
  change_undone,      // undo_last
  duplicate_refused,  // the user would not store a duplicate: nothing changed
  disk_full,          // the address could not be written: nothing stored
  limit_reached,      // 65,000 addresses given out
  not_present,        // delete of an address already deleted or unreadable
  nothing_to_undo,
};

// One level of undo: the last update or delete, and the record before it.
enum class UndoKind { none, deleted, changed };

struct UndoMemory {
  UndoKind kind = UndoKind::none;
  uint16_t number = 0;
  AddressRecord record{};
};

extern UndoMemory undo_memory;

// New addresses gathered to be written together, as an unattended import
// stores them: their long fields in one write, their records in one, the
// control record that gives them all out, then their keys one by one, the
// order that leaves no key naming an address the file does not hold at any
// moment. Two addresses of one key slot are never gathered together: the
// second one's store writes the batch first.
struct StoreBatch {
  static constexpr size_t k_addresses = 256;
  uint32_t first_long_field = 0;  // the number of long_fields[0]
  std::vector<LongFieldBlock> long_fields;
  std::vector<AddressRecord> records;  // from next_address_number on
  std::vector<LinkPlan> links;
};

// What storing a new address asks of its caller.
struct StoreRules {
  bool check_duplicates = false;
  // Asked for a duplicate found: true stores it anyway. Unset, the Address
  // Manager's question is asked.
  bool (*keep_duplicate)(void* context) = nullptr;
  void* context = nullptr;
  // Set, the address waits there until the batch is written.
  StoreBatch* batch = nullptr;
};

// Links, stores the long fields and writes the next address number;
// *number (when given) is the number it got. Counts follow in memory; the
// caller commits. Without rules, duplicates are checked as the settings
// say and asked about.
AddressResult store_new_address(const AddressForm& form, uint16_t* number = nullptr);
AddressResult store_new_address(const AddressForm& form, uint16_t* number, const StoreRules& rules);
// The number the next address stored through the batch gets.
uint32_t batch_next_number(const StoreBatch& batch);
// Writes what the batch gathered and empties it. False after "Disk is
// full": none of its addresses is given out and the counts are as before.
bool flush_store_batch(StoreBatch& batch);
// form becomes the new contents of n.
AddressResult update_address(uint16_t n, const AddressForm& form);
AddressResult delete_address(uint16_t n);
// Undoes the update or delete that undo_memory holds, for address n.
AddressResult undo_last(UndoKind kind, uint16_t n);

// The undo memory forgotten.
void reset_address_operations_state();
