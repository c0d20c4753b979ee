// Changing, deleting and undoing stored addresses: shared by the Modify
// screen, the list display and the undo of an import.
#include <cstring>

#include "address/address_manager.h"
#include "db/address_codec.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "db/record_io.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

void delete_address(uint16_t n) {
  if (current_record.status == k_status_deleted) return;
  undo_memory = UndoMemory{UndoKind::deleted, n, current_record};
  // Out of its chain first, so no chain ever names a deleted address; the
  // count of names is on disk before the record says deleted.
  unlink_lastname(n, false);
  current_record.status = k_status_deleted;
  write_control_record();
  write_address(current_record, n);
  if (address_count > 0) --address_count;
}

bool update_address(uint16_t n, const AddressForm& form) {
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
    show_info("Address NOT updated");
    current_record = old;
    if (same_key) {
      // Back at the head of its chain, with its old contents.
      std::memcpy(lastname_text.data(), old.last_name.data(), lastname_text.size());
      const LinkPlan back = plan_lastname_link(lastname_text.data());
      current_record.key_slot = back.slot;
      store_linked_in_place(n, back);
    }
    undo_memory = previous_undo;
    return false;
  }
  if (same_key) {
    store_linked_in_place(n, link);
  } else if (relinked) {
    store_relinked_address(n, link);
  } else {
    write_address(current_record, n);
    write_control_record();
  }
  show_info("Address updated");
  return true;
}

uint16_t undo_last(UndoKind kind, uint16_t n) {
  if (kind == UndoKind::none) {
    show_error("Nothing to UNDO");
    return 0;
  }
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
    store_linked_in_place(n, link);
    ++address_count;
    show_info("Previous delete undone");
    return n;
  }
  if (readable && !same_lastname_key(stored.last_name.data(), current_record.last_name.data())) {
    const LinkPlan link = plan_lastname_link(lastname_text.data());
    current_record.key_slot = link.slot;
    store_relinked_address(n, link);
  } else {
    current_record.key_slot = stored.key_slot;
    current_record.next_same_name = stored.next_same_name;
    write_address(current_record, n);
  }
  show_info("Previous change undone");
  return n;
}
