// While an import stores addresses, the address records and key slots it
// reads and writes are also kept in memory, so that the duplicate check's
// walk along a chain and the key table's probes are not one read from the
// file each. The memory follows the files: it is filled by reads and by
// writes that wholly succeeded, and forgets what a failed write may have
// left. Outside an import it is off and costs nothing.
#pragma once

#include <cstdint>

#include "db/records.h"

// Turns the memory on for the open database while it lives; the memory is
// emptied when the last scope ends. Scopes may nest.
class RecordMemoryScope {
 public:
  RecordMemoryScope();
  ~RecordMemoryScope();
  RecordMemoryScope(const RecordMemoryScope&) = delete;
  RecordMemoryScope& operator=(const RecordMemoryScope&) = delete;
};

// On, and still for the files it was turned on for.
bool record_memory_on();

// Address records by number and key slots by slot, as the file holds them.
// The lookups copy the block and return true when it is known.
bool remembered_address(uint16_t n, uint8_t* block);
void remember_addresses(const uint8_t* blocks, uint16_t first, uint16_t count);
// Address n's key_slot and next_same_name, where n is known.
void remember_address_links(uint16_t n, uint16_t key_slot, uint16_t next_same_name);
void forget_addresses(uint16_t first, uint16_t count);
bool remembered_key(uint16_t slot, uint8_t* block);
void remember_keys(const uint8_t* blocks, uint16_t first, uint16_t count);
void forget_keys(uint16_t first, uint16_t count);

// Everything forgotten and turned off.
void reset_record_memory_state();
