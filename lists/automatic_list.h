// Automatic lists: the criteria screen, storing the criteria, and the build
// that fills the open list with the selected addresses.
#pragma once

#include "lists/criteria.h"

// Shows the rows for editing until END brings valid rows (true, checked
// filled) or ESC abandons them (false).
bool edit_criteria(CriteriaBuffer& rows, CheckedCriteria& checked);

// The new header of the kind and the ten criteria into the open list.
[[nodiscard]] bool store_criteria(const CheckedCriteria& checked);
// The ten stored criteria of the open list.
CriteriaRecords stored_criteria();

// What a build found: addresses examined, deleted among them, and selected.
struct BuildCounts {
  unsigned examined = 0;
  unsigned deleted = 0;
  uint16_t selected = 0;
  bool out_of_memory = false;
  bool write_failed = false;  // reported ("Disk is full"); the build is abandoned
};

// The screen's part in a build: the counters every 21st address and the ESC
// check after each group of 100 (true stops). Either may be empty.
struct BuildWatch {
  void (*counters)(unsigned reached, unsigned selected) = nullptr;
  bool (*stop)() = nullptr;
};

// Fills the open list from position 1 with the present addresses that the
// selection takes, in address order, and writes the count.
BuildCounts select_addresses(const Selection& selection, const BuildWatch& watch);

// The same with the build screen and the closing notice; returns the count.
// The verb is "Creating" or "Updating". A list being written whole is
// abandoned after a failed write (the old file stays). counts, when given,
// gets what the build found.
uint16_t build_list(const CheckedCriteria& checked, bool updating, BuildCounts* counts = nullptr);

// A new automatic list in the open list, just created: all addresses, or the
// criteria screen first. False when the user left the criteria screen.
bool create_automatic_list(bool all_addresses);

// Update List of the menu.
void update_list();
// The open list built again from its stored criteria, without the screen, then
// closed (and erased when it came out empty and empty lists are dropped).
// False when its stored criteria do not pass the checks.
bool update_list_silently(BuildCounts* counts = nullptr);
// The open list built afresh with these criteria into a new file, which
// replaces the old one only when complete, then closed (and erased when it
// came out empty and empty lists are dropped); true when it was kept.
bool rebuild_open_list(const CheckedCriteria& checked, BuildCounts* counts);
