// The last-name key file: an open-addressing hash table of the distinct last
// names, each slot heading the chain of addresses with that name (threaded
// through next_same_name). Without a key file every operation does nothing.
#pragma once

#include <cstdint>

// name: 20 characters, upper-cased in place. The slot holding the name
// (found), or the slot to put it in, or 0 for a blank name or a full table.
// key_buffer holds the last slot read.
uint16_t find_lastname_key(char* name, bool& found);
// Puts address n at the head of its name's chain; sets
// current_record.next_same_name. Returns the slot for current_record.key_slot.
uint16_t link_lastname(char* name, uint16_t n);
// Takes address n out of its chain, using its stored record (from_disk) or
// current_record. The record of n itself is not written.
void unlink_lastname(uint16_t n, bool from_disk = false);
// The newest address with this last name, or 0.
uint16_t lastname_chain_head(char* name);
// True when current_record may be stored: no duplicate in the chain after it,
// or (with ask) the user agreed to store it anyway.
bool duplicate_check(bool ask);

// The probe's starting hash of a 20-character upper-case name.
int32_t lastname_hash(const char* name);
