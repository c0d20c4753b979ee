#include "db/address_operations.h"

#include <algorithm>
#include <cstring>

#include "db/address_codec.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "db/record_io.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

UndoMemory undo_memory;

void reset_address_operations_state() { undo_memory = UndoMemory{}; }

namespace {

bool claims_slot(const StoreBatch& batch, uint16_t slot) {
  if (slot == 0) return false;
  for (const LinkPlan& l : batch.links)
    if (l.slot == slot) return true;
  return false;
}

void empty_batch(StoreBatch& batch) {
  batch.long_fields.clear();
  batch.records.clear();
  batch.links.clear();
}

}  // namespace

uint32_t batch_next_number(const StoreBatch& batch) {
  return control_record.next_address_number + static_cast<uint32_t>(batch.records.size());
}

bool flush_store_batch(StoreBatch& batch) {
  if (batch.records.empty() && batch.long_fields.empty()) return true;
  const uint16_t first = control_record.next_address_number;
  const auto count = static_cast<uint16_t>(batch.records.size());
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * sizeof(AddressBlock));
  uint16_t new_keys = 0;
  for (size_t i = 0; i < count; ++i) {
    const AddressBlock b = encode_address_record(batch.records[i]);
    std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * b.size()));
    if (batch.links[i].new_key) ++new_keys;
  }
  const bool long_fields_written =
      batch.long_fields.empty() ||
      write_long_fields(batch.long_fields.data(), batch.first_long_field, batch.long_fields.size());
  bool given_out = false;
  if (long_fields_written && (count == 0 || write_addresses(bytes.data(), first, count))) {
    control_record.next_address_number = static_cast<uint16_t>(first + count);
    control_record.unique_lastnames = static_cast<uint16_t>(control_record.unique_lastnames + new_keys);
    given_out = write_control_record();
    if (!given_out) {
      control_record.next_address_number = first;
      control_record.unique_lastnames = static_cast<uint16_t>(control_record.unique_lastnames - new_keys);
    }
  }
  if (!given_out) {
    // The long fields numbered for the batch are numbered again.
    if (!batch.long_fields.empty()) control_record.next_long_field = batch.first_long_field;
    address_count = static_cast<uint16_t>(address_count - count);
    empty_batch(batch);
    report_disk_full();
    return false;
  }
  // Linking works in current_record; the caller's address in it stays.
  const AddressRecord caller = current_record;
  for (size_t i = 0; i < count; ++i) {
    current_record = batch.records[i];
    link_stored_address(static_cast<uint16_t>(first + i), batch.links[i]);
  }
  current_record = caller;
  empty_batch(batch);
  return true;
}

AddressResult store_new_address(const AddressForm& form, uint16_t* number) {
  StoreRules rules;
  rules.check_duplicates = settings.duplicate_checking != 0;
  return store_new_address(form, number, rules);
}

AddressResult store_new_address(const AddressForm& form, uint16_t* number, const StoreRules& rules) {
  StoreBatch* batch = rules.batch;
  pack_address(form);
  uint32_t n = batch ? batch_next_number(*batch) : control_record.next_address_number;
  if (n > k_max_address_number) return AddressResult::limit_reached;
  // The key is written last, once n is stored and given out: stopped at any
  // moment, no key names an address the file does not hold.
  LinkPlan link = plan_lastname_link(lastname_text.data());
  if (batch && claims_slot(*batch, link.slot)) {
    // The key on disk is not yet the one the batch will write.
    if (!flush_store_batch(*batch)) return AddressResult::disk_full;
    n = control_record.next_address_number;
    link = plan_lastname_link(lastname_text.data());
  }
  current_record.key_slot = link.slot;
  if (batch && batch->long_fields.empty()) batch->first_long_field = control_record.next_long_field;
  store_long_fields(batch ? &batch->long_fields : nullptr);
  current_record.status = k_status_new;
  if (rules.check_duplicates) {
    const bool ask = rules.keep_duplicate == nullptr;
    if (!duplicate_check(ask) && (ask || !rules.keep_duplicate(rules.context))) return AddressResult::duplicate_refused;
  }
  if (batch) {
    batch->records.push_back(current_record);
    batch->links.push_back(link);
  } else if (!store_new_linked_address(static_cast<uint16_t>(n), link)) {
    return AddressResult::disk_full;
  }
  ++address_count;
  if (number != nullptr) *number = static_cast<uint16_t>(n);
  if (batch && batch->records.size() >= StoreBatch::k_addresses && !flush_store_batch(*batch))
    return AddressResult::disk_full;
  return AddressResult::stored;
}

AddressResult update_address(uint16_t n, const AddressForm& form) {
  if (!read_address(current_record, n) || current_record.status == k_status_deleted) return AddressResult::not_present;
  const UndoMemory previous_undo = undo_memory;
  const AddressRecord old = current_record;
  undo_memory = UndoMemory{UndoKind::changed, n, old};
  pack_address(form);

  const bool relinked = std::memcmp(lastname_text.data(), old.last_name.data(), lastname_text.size()) != 0;
  // Only in case: the same key, where n itself must leave the chain before
  // the duplicate check walks it. Under another name n stays in its old
  // chain until the new contents are stored.
  const bool same_key = relinked && same_lastname_key(lastname_text.data(), old.last_name.data());
  if (same_key) unlink_lastname(n, false);
  LinkPlan link;
  if (relinked) {
    link = plan_lastname_link(lastname_text.data());
    current_record.key_slot = link.slot;
  }
  for (int i = 0; i < k_long_fields; ++i) {
    // A number 0 never matches, not even a blank text: the stored text is
    // only what a readable long-field record holds.
    const uint32_t number = old.long_field[i];
    const bool same = number != 0 && read_long_field(number) &&
                      std::memcmp(long_field_buffer.text.data(), long_field_texts[i].data(), k_long_field_size) == 0;
    if (!same) current_record.long_field[i] = store_long_field(long_field_texts[i].data());
  }
  current_record.status = k_status_changed;

  if (settings.duplicate_checking && !duplicate_check(true)) {
    current_record = old;
    if (same_key) {
      // Back at the head of its chain, with its old contents.
      std::memcpy(lastname_text.data(), old.last_name.data(), lastname_text.size());
      const LinkPlan back = plan_lastname_link(lastname_text.data());
      current_record.key_slot = back.slot;
      // Unwritten, n is in no chain: the check at open links it again.
      (void)store_linked_in_place(n, back);
    }
    undo_memory = previous_undo;
    return AddressResult::duplicate_refused;
  }
  bool written;
  if (same_key) {
    written = store_linked_in_place(n, link);
  } else if (relinked) {
    written = store_relinked_address(n, link);
  } else {
    written = write_address(current_record, n) && write_control_record();
  }
  if (!written) {
    undo_memory = previous_undo;
    return AddressResult::disk_full;
  }
  return AddressResult::updated;
}

AddressResult delete_address(uint16_t n) {
  if (!read_address(current_record, n) || current_record.status == k_status_deleted) return AddressResult::not_present;
  undo_memory = UndoMemory{UndoKind::deleted, n, current_record};
  // Out of its chain first, so no chain ever names a deleted address; the
  // count of names is on disk before the record says deleted.
  unlink_lastname(n, false);
  current_record.status = k_status_deleted;
  // Out of its chain but not marked deleted, the address stays present and
  // the check at open links it again.
  if (!write_control_record() || !write_address(current_record, n)) {
    undo_memory = UndoMemory{};
    return AddressResult::disk_full;
  }
  if (address_count > 0) --address_count;
  return AddressResult::deleted;
}

AddressResult undo_last(UndoKind kind, uint16_t n) {
  if (kind == UndoKind::none) return AddressResult::nothing_to_undo;
  AddressRecord stored;
  const bool readable = read_address(stored, n);
  current_record = undo_memory.record;
  std::memcpy(lastname_text.data(), current_record.last_name.data(), lastname_text.size());
  // The links kept with the old contents may be stale by now: they come
  // from the index as it stands.
  if (kind == UndoKind::deleted) {
    const LinkPlan link = plan_lastname_link(lastname_text.data());
    current_record.key_slot = link.slot;
    current_record.status = k_status_new;
    if (!store_linked_in_place(n, link)) return AddressResult::disk_full;
    ++address_count;
    return AddressResult::delete_undone;
  }
  if (readable && !same_lastname_key(stored.last_name.data(), current_record.last_name.data())) {
    const LinkPlan link = plan_lastname_link(lastname_text.data());
    current_record.key_slot = link.slot;
    if (!store_relinked_address(n, link)) return AddressResult::disk_full;
  } else {
    current_record.key_slot = stored.key_slot;
    current_record.next_same_name = stored.next_same_name;
    if (!write_address(current_record, n)) return AddressResult::disk_full;
  }
  return AddressResult::change_undone;
}
