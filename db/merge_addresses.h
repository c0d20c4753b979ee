// Merging the addresses of one person into one, and taking the merge back:
// the database's three files are kept as they were before it, so that Undo
// gives back every byte, the index's chains and freed slots included.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "db/address_operations.h"
#include "shell/address_form.h"

struct DatabaseSnapshot {
  bool held = false;
  // The address, key and long-field files; the key file may be missing.
  std::array<std::vector<uint8_t>, 3> bytes;
  std::array<bool, 3> present{};
  uint16_t address_count = 0;
};

// The open database's files as they stand. False when one cannot be read
// whole or the memory cannot be had.
bool take_database_snapshot(DatabaseSnapshot& snapshot);

// Writes back what changed since the snapshot and cuts what grew, then
// reads the control record again. False when a write failed.
bool restore_database_snapshot(const DatabaseSnapshot& snapshot);

enum class MergeResult { merged, disk_full, duplicate_refused, not_present };

// Deletes the others (the delete of the Address Manager, so lists show them
// as holes and the index drops them), then stores kept_form as address keep
// when it differs from what keep holds. The caller took a snapshot first and
// puts it back on any result but merged.
MergeResult merge_addresses(uint16_t keep, const AddressForm& kept_form, const std::vector<uint16_t>& others);
