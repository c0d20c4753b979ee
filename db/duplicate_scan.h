// The comparison keys of the open database's addresses, read in one pass.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "db/duplicate_key.h"

// Called as the scan goes on with the addresses read so far and the
// addresses given out; true stops the scan.
using ScanStop = std::function<bool(uint16_t done, uint16_t total)>;

// The key of every present address, in number order. False when stop
// stopped it (keys then holds those read).
bool read_duplicate_keys(std::vector<DuplicateKey>& keys, const ScanStop& stop = {});
