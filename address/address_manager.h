// The Address Manager: adding, browsing, changing, deleting and finding addresses.
#pragma once

#include <cstdint>

#include "address/address_state.h"
#include "db/address_operations.h"
#include "shell/address_form.h"

void address_manager();

// The Add screen; true when addresses were stored that still need a commit.
bool add_addresses();
// The Display (modify false) or Modify screen; true when an address was
// updated or deleted.
bool display_addresses(bool modify);
