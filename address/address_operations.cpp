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
  unlink_lastname(n, false);
  current_record.status = k_status_deleted;
  write_address(current_record, n);
  write_control_record();
  if (address_count > 0) --address_count;
}

bool update_address(uint16_t n, const AddressForm& form) {
  const UndoMemory previous_undo = undo_memory;
  const AddressRecord old = current_record;
  undo_memory = UndoMemory{UndoKind::changed, n, old};
  pack_address(form);

  const bool relinked = std::memcmp(lastname_text.data(), old.last_name.data(), 20) != 0;
  if (relinked) {
    unlink_lastname(n, false);
    current_record.key_slot = link_lastname(lastname_text.data(), n);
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
    // The stored record was not touched, but its chain was: put it back in
    // the chain of its old last name, or that chain would skip it while the
    // new one ran on into it.
    if (relinked) {
      unlink_lastname(n, false);
      current_record = old;
      char name[20];
      std::memcpy(name, old.last_name.data(), sizeof name);
      current_record.key_slot = link_lastname(name, n);
      write_address(current_record, n);
    } else {
      current_record = old;
    }
    undo_memory = previous_undo;
    return false;
  }
  write_address(current_record, n);
  write_control_record();
  show_info("Address updated");
  return true;
}

uint16_t undo_last(UndoKind kind, uint16_t n) {
  if (kind == UndoKind::none) {
    show_error("Nothing to UNDO");
    return 0;
  }
  current_record = undo_memory.record;
  std::memcpy(lastname_text.data(), current_record.last_name.data(), lastname_text.size());
  if (kind == UndoKind::deleted) {
    current_record.key_slot = link_lastname(lastname_text.data(), n);
    current_record.status = k_status_new;
    write_address(current_record, n);
    ++address_count;
    show_info("Previous delete undone");
    return n;
  }
  AddressRecord stored;
  if (read_address(stored, n) && std::memcmp(stored.last_name.data(), current_record.last_name.data(), 20) != 0) {
    unlink_lastname(n, true);
    current_record.key_slot = link_lastname(lastname_text.data(), n);
  }
  write_address(current_record, n);
  show_info("Previous change undone");
  return n;
}
