// The comparison keys of the open database's addresses, read in one pass.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "db/duplicate_key.h"

// Called as the scan goes on with the addresses read so far and the
// addresses given out; true stops the scan.
using ScanStop = std::function<bool(uint16_t done, uint16_t total)>;

enum class KeyScan { read, stopped, out_of_memory };

// The key of every present address, in number order (keys then holds those
// read so far when stop stopped it). An address that cannot be read is
// left out; the scan has said so once.
KeyScan read_duplicate_keys(std::vector<DuplicateKey>& keys, const ScanStop& stop = {});

// The keys of the given addresses, in the order given, deleted ones and
// those that cannot be read left out.
KeyScan read_duplicate_keys_of(const std::vector<uint16_t>& numbers, std::vector<DuplicateKey>& keys);
