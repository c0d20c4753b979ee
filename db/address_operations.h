// Storing, changing, deleting and undoing addresses, below the screens: each
// takes the address number (and the form) and reads what it needs itself,
// and returns a result that the calling screen turns into its message.
#pragma once

#include <cstdint>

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

// Links, stores the long fields and writes the next address number;
// *number (when given) is the number it got. Counts follow in memory; the
// caller commits.
AddressResult store_new_address(const AddressForm& form, uint16_t* number = nullptr);
// form becomes the new contents of n.
AddressResult update_address(uint16_t n, const AddressForm& form);
AddressResult delete_address(uint16_t n);
// Undoes the update or delete that undo_memory holds, for address n.
AddressResult undo_last(UndoKind kind, uint16_t n);

// The undo memory forgotten.
void reset_address_operations_state();
