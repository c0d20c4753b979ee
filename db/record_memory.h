// While an import stores addresses, what its walks along the last-name
// chains need of each address it reads or writes, and the key slots it
// probes, are also kept in memory, so that the duplicate check and the key
// table's probes are not one read from the file each. The memory follows
// the files: it is filled by reads and by writes that wholly succeeded, and
// forgets what a failed write may have left. Outside an import it is off and
// costs nothing.
#pragma once

#include <array>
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

// What a walk along a chain reads of an address: its link, and the fields
// the duplicate check compares, as the record holds them. Small, so that
// a walk touches little memory.
struct ChainEntry {
  uint16_t next_same_name = 0;
  std::array<char, 15> first_name{};
  std::array<char, 5> zip{};
  std::array<char, 4> zip_ext{};
  char street1_first = ' ';
  bool operator==(const ChainEntry&) const = default;
};
ChainEntry chain_entry_of(const AddressRecord& r);

// Addresses by number and key slots by slot, as the file holds them; the
// lookups return true when known. blocks: count records of 148 bytes.
bool remembered_chain_entry(uint16_t n, ChainEntry& entry);
void remember_addresses(const uint8_t* blocks, uint16_t first, uint16_t count);
void remember_address(const AddressRecord& record, uint16_t n);
// Address n's next_same_name, where n is known.
void remember_address_link(uint16_t n, uint16_t next_same_name);
void forget_addresses(uint16_t first, uint16_t count);
bool remembered_key(uint16_t slot, uint8_t* block);
void remember_keys(const uint8_t* blocks, uint16_t first, uint16_t count);
void forget_keys(uint16_t first, uint16_t count);

// Everything forgotten and turned off.
void reset_record_memory_state();
