// The last-name key file: an open-addressing hash table of the distinct last
// names, each slot heading the chain of addresses with that name (threaded
// through next_same_name). Without a key file every operation does nothing.
#pragma once

#include <array>
#include <cstdint>

// name: 20 characters, upper-cased in place. The slot holding the name
// (found), or the slot to put it in, or 0 for a blank name or a full table.
// key_buffer holds the last slot read.
uint16_t find_lastname_key(char* name, bool& found);
// Puts address n at the head of its name's chain; sets
// current_record.next_same_name. Returns the slot for current_record.key_slot.
uint16_t link_lastname(char* name, uint16_t n);
// Linking in two steps, so that a key names an address only once the
// address is stored and given out: the plan finds the key without writing
// (and sets current_record.next_same_name to the chain the address will
// lead); finishing writes the key with the address at its head.
struct LinkPlan {
  uint16_t slot = 0;  // 0: the address gets no key
  bool new_key = false;
  std::array<char, 20> name{};  // upper case
};
LinkPlan plan_lastname_link(char* name);
bool finish_lastname_link(const LinkPlan& plan, uint16_t n);
// Stores current_record as the new address n in the order that keeps the
// index whole at every moment: the record, the control record that gives n
// out, then the key. False (nothing given out) when a write failed.
[[nodiscard]] bool store_new_linked_address(uint16_t n, const LinkPlan& plan);
// Its last step: address n (current_record), stored and given out, at the
// head of its planned chain; when the key cannot be written, n is stored
// again without a key.
void link_stored_address(uint16_t n, const LinkPlan& plan);
// current_record as address n, already given out and in no chain: the
// record, the control record, then the key.
[[nodiscard]] bool store_linked_in_place(uint16_t n, const LinkPlan& plan);
// current_record, the changed address n under a new last name planned
// with its key: out of its old chain, stored, then at the new chain's head.
[[nodiscard]] bool store_relinked_address(uint16_t n, const LinkPlan& plan);
// Whether two 20-character last names share a key (equal in upper case).
bool same_lastname_key(const char* a, const char* b);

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
