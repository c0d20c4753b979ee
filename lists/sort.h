// Sorting the entries of a list by up to four keys taken from their
// addresses: the sort records, the work area's capacity, and the two ways of
// sorting, in memory or in runs merged through two work files on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/address_form.h"

constexpr int k_sort_keys = 4;
// The DOS work area: whether a list counts as sorted in memory or on disk
// (what the status line says), and the runs of a disk sort held to it.
constexpr size_t k_sort_area_bytes = 32000;
// What a sort holds at once on today's machines: every list up to 65,000
// entries of the longest keys in one run.
constexpr size_t k_sort_run_bytes = 16u << 20;
constexpr int k_sort_key_max = 15;

struct SortKey {
  char code = ' ';       // a sort field code; ' ' is no key
  char direction = 'A';  // 'A' or 'D'
};

using SortKeys = SortKey[k_sort_keys];

// The characters a key takes from its field, 0 for a space or a code that is
// not a sort code.
int sort_key_width(char code);
// A sort code or a space (upper case only).
bool sort_code_valid(char code);
// The form field a code takes its key from (0 for none).
int sort_key_field(char code);
// Keys after the first blank one are ignored.
int sort_keys_in_force(const SortKeys keys);
// 2 (the address number) plus the key texts in force.
size_t sort_record_size(const SortKeys keys);
// How many records the work area sorts at once: a multiple of 256. A list of
// this many entries or more is sorted on disk.
uint32_t sort_capacity(size_t record_size);

// The key texts of the form, one after the other (sort_record_size - 2 bytes):
// upper-cased unless case_sensitive, each byte b of a descending key 255 - b.
void make_sort_keys(const SortKeys keys, const AddressForm& form, bool case_sensitive, uint8_t* out);

// Where a sort reads and writes. All are plain functions over the job's
// context so that the sort can run over a list file or over a table in a
// test, with no state outside the job.
struct SortJob {
  SortKeys keys;
  bool case_sensitive = false;
  uint16_t count = 0;  // entries, holes included
  void* context = nullptr;  // passed to every function below
  // The 256 entries of block b (from 0); entries past count are not looked at.
  void (*read_block)(void* context, uint16_t block, uint16_t* entries) = nullptr;
  // The address's fields into form: spaces for a deleted address.
  void (*fetch)(void* context, uint16_t address, AddressForm& form) = nullptr;
  // The sorted addresses, holes dropped: index 0, 1, 2, ...; false when the
  // entry could not be written.
  bool (*emit)(void* context, uint16_t index, uint16_t address) = nullptr;
  // Asked after each run; true stops a disk sort while runs remain.
  bool (*stop)(void* context) = nullptr;
  // Shown once the work area is taken, before the first entry is read.
  void (*started)(void* context, bool on_disk) = nullptr;
  // Called once every entry has been read, before the first emit (also when
  // none follows); false ends the sort as emit_failed.
  bool (*begin_output)(void* context) = nullptr;
  // A disk sort's two work files go beside this file (a DOS path), under
  // names of their own: the directory of the list, not the current one.
  std::string work_beside;
  // The memory a run may take (at least the DOS work area): a disk sort
  // whose list fits it is one run, sorted and written back from memory.
  size_t run_bytes = k_sort_run_bytes;
};

enum class SortOutcome {
  sorted,         // every live entry emitted
  no_area,        // the work area could not be had
  no_buffer,      // the merge's record buffer could not be had
  disk_full,      // a work file could not be created or written
  stopped,        // stopped between runs of a disk sort; nothing emitted
  emit_failed,    // an emit returned false
};

struct SortResult {
  SortOutcome outcome = SortOutcome::sorted;
  bool on_disk = false;
  uint32_t runs = 0;
  uint16_t emitted = 0;
};

bool sort_goes_to_disk(const SortKeys keys, uint16_t count);

// Reads every entry, sorts, and emits the result. A disk sort of several
// runs sorts each and writes it to the first work file, then merges all the
// runs at once into the second, which is read back in order: every record
// moves through the work files a fixed number of times, however many runs
// there are. The work files are created empty and are closed and removed on
// every way out; a disk sort of one run needs none. Nothing is emitted
// unless the outcome is sorted or emit_failed.
SortResult sort_entries(const SortJob& job);
