// Automatic lists: the criteria screen, storing the criteria, and the build
// that fills the open list with the selected addresses.
#pragma once

#include "lists/criteria.h"

// Shows the rows for editing until END brings valid rows (true, checked
// filled) or ESC abandons them (false); help opens on the context given.
bool edit_criteria(CriteriaBuffer& rows, CheckedCriteria& checked, int context);

// The new header of the kind and the ten criteria into the open list.
bool store_criteria(const CheckedCriteria& checked);
// The ten stored criteria of the open list.
CriteriaRecords stored_criteria();

// Fills the open list from position 1 with the addresses the criteria select,
// showing the build screen and the notice; returns the count. The verb is
// "Creating" or "Updating".
uint16_t build_list(const CheckedCriteria& checked, bool updating);

// A new automatic list in the open list, just created: all addresses, or the
// criteria screen first. False when the user left the criteria screen.
bool create_automatic_list(bool all_addresses);

// Update List of the menu.
void update_list();
// The open list built again from its stored criteria, without the screen, then
// closed (and erased when it came out empty and empty lists are dropped).
// False when its stored criteria do not pass the checks.
bool update_list_silently();
// Closes the open list, erasing it when it has no entries and empty lists are
// dropped; true when it was kept.
bool close_new_list();
