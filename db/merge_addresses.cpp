#include "db/merge_addresses.h"

#include <algorithm>
#include <new>

#include "db/address_codec.h"
#include "db/db_state.h"
#include "db/index_stamp.h"
#include "db/record_io.h"

namespace {

constexpr uint32_t k_chunk = 64 * 1024;

DosHandle file_handle(int k) {
  switch (k) {
    case 0: return address_handle;
    case 1: return key_handle;
    default: return long_field_handle;
  }
}

bool read_whole(DosHandle h, std::vector<uint8_t>& bytes) {
  const long size = dos_file_size(h);
  if (size < 0) return false;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t at = 0; at < bytes.size(); at += k_chunk) {
    const size_t count = std::min<size_t>(k_chunk, bytes.size() - at);
    if (dos_read_at(h, bytes.data() + at, count, at) != static_cast<long>(count)) return false;
  }
  return true;
}

// Only the blocks that differ are written: a merge touches a few records of
// files that may hold megabytes.
bool write_back(DosHandle h, const std::vector<uint8_t>& old) {
  note_database_write();
  const long size = dos_file_size(h);
  if (size < 0) return false;
  std::vector<uint8_t> now(k_chunk);
  for (uint32_t at = 0; at < old.size(); at += k_chunk) {
    const size_t count = std::min<size_t>(k_chunk, old.size() - at);
    const long got = at < static_cast<uint32_t>(size) ? dos_read_at(h, now.data(), count, at) : 0;
    if (got == static_cast<long>(count) && std::equal(now.begin(), now.begin() + static_cast<long>(count), old.begin() + at))
      continue;
    if (dos_write_at(h, old.data() + at, count, at) != static_cast<long>(count)) return false;
  }
  if (static_cast<size_t>(size) > old.size() && !dos_truncate(h, static_cast<uint32_t>(old.size()))) return false;
  return dos_fsync(h);
}

}  // namespace

bool take_database_snapshot(DatabaseSnapshot& snapshot) {
  snapshot = DatabaseSnapshot{};
  for (int k = 0; k < 3; ++k) {
    const DosHandle h = file_handle(k);
    snapshot.present[static_cast<size_t>(k)] = h != k_no_handle;
    if (h != k_no_handle && !read_whole(h, snapshot.bytes[static_cast<size_t>(k)])) {
      snapshot = DatabaseSnapshot{};
      return false;
    }
  }
  snapshot.address_count = address_count;
  snapshot.held = true;
  return true;
}

bool restore_database_snapshot(const DatabaseSnapshot& snapshot) {
  if (!snapshot.held) return false;
  bool ok = true;
  for (int k = 0; k < 3; ++k) {
    const DosHandle h = file_handle(k);
    if (!snapshot.present[static_cast<size_t>(k)] || h == k_no_handle) continue;
    if (!write_back(h, snapshot.bytes[static_cast<size_t>(k)])) ok = false;
  }
  // The control record in memory follows the file again, and the undo of
  // the Address Manager no longer names a record of the merge.
  read_control_record();
  address_count = snapshot.address_count;
  undo_memory = UndoMemory{};
  return ok;
}

MergeResult merge_addresses(uint16_t keep, const AddressForm& kept_form, const std::vector<uint16_t>& others) {
  AddressRecord kept;
  if (!read_address(kept, keep) || kept.status == k_status_deleted) return MergeResult::not_present;
  for (const uint16_t n : others) {
    if (n == keep) continue;
    const AddressResult r = delete_address(n);
    if (r != AddressResult::deleted && r != AddressResult::not_present) return MergeResult::disk_full;
  }
  AddressForm stored;
  fetch_address(keep, stored);
  if (!std::equal(stored.begin(), stored.begin() + k_form_used, kept_form.begin())) {
    switch (update_address(keep, kept_form)) {
      case AddressResult::updated: break;
      case AddressResult::duplicate_refused: return MergeResult::duplicate_refused;
      case AddressResult::not_present: return MergeResult::not_present;
      default: return MergeResult::disk_full;
    }
  }
  // What the files hold now is the proof: a long field that could not be
  // stored leaves the kept address stored without it, which is no merge the
  // user asked for.
  AddressRecord other;
  for (const uint16_t n : others)
    if (n != keep && (!read_address(other, n) || other.status != k_status_deleted)) return MergeResult::disk_full;
  fetch_address(keep, stored);
  if (current_record.status == k_status_deleted ||
      !std::equal(stored.begin(), stored.begin() + k_form_used, kept_form.begin()))
    return MergeResult::disk_full;
  return MergeResult::merged;
}
