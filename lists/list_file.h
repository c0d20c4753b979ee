// The operations on the open list that every list user calls: opening with
// its checks, stepping through entries, writing entries block by block, and
// the header, count and criterion records.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lists/list_codec.h"
#include "platform/dos_file.h"

enum class ListRequirement { any, automatic, manual };
// What the caller does with the list: writes it, or only reads it (then a
// list file that refuses writing opens for reading).
enum class ListAccess { write, read };

constexpr const char* k_list_read_only = "LIST has read only access";

// Opens a list of the open database into open_list_file: the given name, or
// one picked in db_dir with the prompt. Every refusal is shown and the picker
// asked again; false when the user gives up. With offer_update an automatic
// list that is out of date is offered for updating.
bool open_list(const std::string& prompt, ListRequirement required, bool offer_update,
               const std::string& given_name = "", ListAccess access = ListAccess::write);
// Why the open list may not be changed here (a read-only file, or a database
// another session writes), or nullptr when it may.
const char* list_write_refusal();
// Writes the held block when it was changed, and closes the file.
void close_list();

uint16_t list_count();
// The address at position (1-based), passing over holes by step (+1 or -1)
// and leaving position where the address was found; 0 (position out of
// 1..count) when there is none. Entries naming no address of the database
// count as holes.
uint16_t list_address_at(uint16_t& position, int step);
// Stores an address at a position; the position's block is made the held one
// first when it is not.
void set_list_entry(uint16_t position, uint16_t address);
// Writes the held block now when it was changed; false when that failed.
[[nodiscard]] bool write_held_block();
// Builders append positions 0, 1, 2, ... in order; a block is written when
// its last entry is filled. False when that write failed.
[[nodiscard]] bool append_list_entry(uint16_t index, uint16_t address);
// Writes the partly filled last block and the count.
[[nodiscard]] bool finish_list_entries(uint16_t count);

// Block b of the open list into the block buffer, which then holds b and is
// not changed. Bytes the file does not have read as holes; true when all 512
// were there.
bool read_list_block(uint16_t block);
[[nodiscard]] bool write_list_block(uint16_t block);
// The count at offset 264 (0 when the file is too short), also kept as the
// open list's count.
uint16_t read_list_count();
[[nodiscard]] bool write_list_count(uint16_t count);
bool read_list_header();
[[nodiscard]] bool write_list_header();
// Criterion record k (1-10) to and from open_list_file.criterion; a record
// the file does not hold whole reads as blank.
bool read_list_criterion(int k);
[[nodiscard]] bool write_list_criterion(int k);

std::array<char, 4> list_sort_keys();
inline bool list_sorted_by_zip() { return list_sort_keys()[0] == 'Z'; }

// An entry that names an address of the open database (not a hole).
bool is_list_address(uint16_t entry);

// One block of any list file, for readers that walk a list of their own.
bool read_entry_block(DosHandle handle, uint16_t block, EntryBlock& entries);

// A list written whole goes to a new file beside its own: from
// begin_list_rewrite on, every write of the open list goes there while its
// reads still come from the old file, and commit_list_rewrite renames the new
// file over the old one, which the open list then is. A stop or a failure
// before that leaves the old file as it was; close_list abandons a rewrite
// that was not committed.
[[nodiscard]] bool begin_list_rewrite();
// The header and criteria of the old file (bytes 0-263) into the new one.
[[nodiscard]] bool copy_list_head();
// False (the old file kept, the list closed) when the new one could not be
// completed.
[[nodiscard]] bool commit_list_rewrite();
bool list_rewrite_active();

// A new list of this name, of no bytes yet, as the open list: written beside
// any file of that name, which stays until the list is complete.
[[nodiscard]] bool create_list_file(const std::string& path);
// Completes a new or rebuilt list: committed, or with no entries and
// drop_empty_lists on, abandoned and the file of that name erased. True
// when the list is there; a failed commit says "Disk is full".
bool close_new_list();
// Writes a complete empty list into the open list: a new header of the kind
// (owner db_name, stamp change_counter), ten blank criteria and a count of 0.
[[nodiscard]] bool start_new_list(ListKind kind);

// The file name without drive, directory and extension.
std::string bare_list_name(const std::string& path);
