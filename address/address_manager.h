// The Address Manager: adding, browsing, changing, deleting and finding addresses.
#pragma once

#include <cstdint>

#include "address/address_state.h"
#include "shell/address_form.h"

void address_manager();

// The Add screen; true when addresses were stored that still need a commit.
bool add_addresses();
// The Display (modify false) or Modify screen; true when an address was
// updated or deleted.
bool display_addresses(bool modify);

// These expect current_record to hold address n as last read.
void delete_address(uint16_t n);
// The edit form becomes the new contents of n; false when the user refused
// to store it as a duplicate.
bool update_address(uint16_t n, const AddressForm& form);
// Undoes the last update or delete (undo_memory); the address number, or 0.
uint16_t undo_last(UndoKind kind, uint16_t n);
