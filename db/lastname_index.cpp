#include "db/lastname_index.h"

#include <cstring>

#include "db/db_state.h"
#include "db/record_io.h"
#include "db/record_memory.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "platform/ascii.h"

namespace {

constexpr int k_name_length = 20;

int s8(char c) { return static_cast<signed char>(c); }

// A chain holds at most one entry per address, so a walk longer than this
// has met a loop in a damaged file.
uint32_t chain_limit() { return control_record.next_address_number; }

// A link to an address that was never given out ends the chain.
bool address_given_out(uint16_t p) { return p != 0 && p < control_record.next_address_number; }

}  // namespace

int32_t lastname_hash(const char* name) {
  int last = 0;
  for (int i = k_name_length - 1; i >= 1; --i) {
    if (s8(name[i]) > 32) {
      last = i;
      break;
    }
  }
  // The products are of signed bytes, so names with codes of 128 and more
  // hash as they always have.
  uint32_t h = 0;
  for (int i = 0; i < last; ++i) h += static_cast<uint32_t>(s8(name[i]) * s8(name[i + 1]));
  return static_cast<int32_t>(h);
}

uint16_t find_lastname_key(char* name, bool& found) {
  found = false;
  bool blank = true;
  for (int i = 0; i < k_name_length; ++i) blank = blank && name[i] == ' ';
  if (blank || key_handle == k_no_handle || key_table_size == 0) return 0;
  for (int i = 0; i < k_name_length; ++i) name[i] = ascii_upcase(name[i]);
  // Such a first byte would read back as an empty or freed slot.
  if (name[0] == k_key_empty || name[0] == k_key_freed) return 0;

  uint16_t slot = static_cast<uint16_t>(static_cast<uint32_t>(lastname_hash(name)) % key_table_size);
  uint16_t freed = 0;
  uint32_t examined = 0;
  bool last_was_empty = false;
  while (!found && !last_was_empty && examined <= key_table_size) {
    slot = slot >= key_table_size ? 1 : static_cast<uint16_t>(slot + 1);
    if (!read_lastname_key(slot)) break;
    found = std::memcmp(key_buffer.name.data(), name, k_name_length) == 0;
    // The last freed slot met on the way is the one reused.
    if (key_buffer.name[0] == k_key_freed) freed = slot;
    last_was_empty = key_buffer.name[0] == k_key_empty;
    ++examined;
  }
  if (found) return slot;
  if (freed != 0) return freed;
  if (examined > key_table_size) {
    show_error("Database has reached the maximum number of last names");
    return 0;
  }
  return slot;
}

uint16_t link_lastname(char* name, uint16_t n) {
  bool found = false;
  const uint16_t slot = find_lastname_key(name, found);
  current_record.next_same_name = 0;
  if (slot == 0) return 0;
  if (found) {
    const uint16_t old_head = key_buffer.head;
    key_buffer.head = n;
    if (!write_lastname_key(slot)) return 0;
    current_record.next_same_name = old_head;
    return slot;
  }
  std::memcpy(key_buffer.name.data(), name, k_name_length);
  key_buffer.head = n;
  // A key that did not reach the file would leave the address in no chain.
  if (!write_lastname_key(slot)) return 0;
  ++control_record.unique_lastnames;
  return slot;
}

LinkPlan plan_lastname_link(char* name) {
  LinkPlan plan;
  bool found = false;
  plan.slot = find_lastname_key(name, found);
  current_record.next_same_name = 0;
  if (plan.slot == 0) return plan;
  if (found) current_record.next_same_name = key_buffer.head;
  plan.new_key = !found;
  std::memcpy(plan.name.data(), name, k_name_length);
  return plan;
}

bool finish_lastname_link(const LinkPlan& plan, uint16_t n) {
  if (plan.slot == 0) return true;
  // Written whole: other reads since the plan may have used key_buffer.
  key_buffer.name = plan.name;
  key_buffer.head = n;
  return write_lastname_key(plan.slot);
}

namespace {

// The key could not be written: n stays stored, in no chain.
void store_without_key(uint16_t n, const LinkPlan& plan) {
  current_record.key_slot = 0;
  current_record.next_same_name = 0;
  // Unwritten, the record still names the slot; the check at open finds it.
  (void)write_address(current_record, n);
  if (plan.new_key && control_record.unique_lastnames > 0) --control_record.unique_lastnames;
}

}  // namespace

bool store_new_linked_address(uint16_t n, const LinkPlan& plan) {
  if (!write_address(current_record, n)) return false;
  ++control_record.next_address_number;
  if (plan.new_key) ++control_record.unique_lastnames;
  if (!write_control_record()) {
    --control_record.next_address_number;
    if (plan.new_key) --control_record.unique_lastnames;
    return false;
  }
  link_stored_address(n, plan);
  return true;
}

void link_stored_address(uint16_t n, const LinkPlan& plan) {
  if (!finish_lastname_link(plan, n)) store_without_key(n, plan);
}

bool store_linked_in_place(uint16_t n, const LinkPlan& plan) {
  // Not written: n stays out of every chain (the check at open links it
  // again), and no key is made to name contents the file does not hold.
  if (!write_address(current_record, n)) return false;
  if (plan.new_key) ++control_record.unique_lastnames;
  const bool counted = write_control_record();
  if (!finish_lastname_link(plan, n)) store_without_key(n, plan);
  return counted;
}

bool store_relinked_address(uint16_t n, const LinkPlan& plan) {
  const AddressRecord changed = current_record;
  unlink_lastname(n, true);
  current_record = changed;
  return store_linked_in_place(n, plan);
}

bool same_lastname_key(const char* a, const char* b) {
  for (int i = 0; i < k_name_length; ++i)
    if (ascii_upcase(a[i]) != ascii_upcase(b[i])) return false;
  return true;
}

void unlink_lastname(uint16_t n, bool from_disk) {
  if (key_handle == k_no_handle) return;
  AddressRecord a = current_record;
  if (from_disk && n < control_record.next_address_number && !read_address(a, n)) return;
  if (a.key_slot == 0 || a.key_slot > key_table_size) return;
  if (!read_lastname_key(a.key_slot) || !key_in_use(key_buffer)) return;
  // A record naming itself as its successor would keep the chain looping.
  const uint16_t successor = a.next_same_name == n ? 0 : a.next_same_name;

  uint16_t before = 0;
  AddressRecord before_record{};
  uint16_t p = key_buffer.head;
  bool met = false;
  for (uint32_t steps = 0; p != 0 && steps < chain_limit(); ++steps) {
    if (p == n) {
      met = true;
      break;
    }
    if (!address_given_out(p)) break;
    AddressRecord r;
    if (!read_address(r, p)) break;
    before = p;
    before_record = r;
    p = r.next_same_name;
  }
  if (!met) return;

  if (before == 0) {
    if (successor == 0) {
      key_buffer.name[0] = k_key_freed;
      if (control_record.unique_lastnames > 0) --control_record.unique_lastnames;
    } else {
      key_buffer.head = successor;
    }
    // Unwritten, the chain still holds n: the check at open repairs it.
    (void)write_lastname_key(a.key_slot);
    return;
  }
  before_record.next_same_name = successor;
  (void)write_address(before_record, before);
}

uint16_t lastname_chain_head(char* name) {
  bool found = false;
  find_lastname_key(name, found);
  return found ? key_buffer.head : 0;
}

bool duplicate_check(bool ask) {
  if (current_record.next_same_name == 0 || key_handle == k_no_handle) return true;
  const bool exact = settings.case_sensitive != 0;
  auto first_name_of = [exact](const std::array<char, 15>& name) {
    std::array<char, 15> f = name;
    if (!exact) {
      for (char& c : f) c = ascii_upcase(c);
    }
    return f;
  };
  const ChainEntry current = chain_entry_of(current_record);
  const std::array<char, 15> first = first_name_of(current.first_name);

  bool duplicate = false;
  uint16_t p = current_record.next_same_name;
  for (uint32_t steps = 0; p != 0 && !duplicate && steps < chain_limit(); ++steps) {
    if (!address_given_out(p)) break;
    // During an import, what it wrote or read before is not read again.
    ChainEntry e;
    if (!remembered_chain_entry(p, e)) {
      AddressRecord r;
      if (!read_address(r, p)) break;
      e = chain_entry_of(r);
    }
    p = e.next_same_name;
    duplicate = e.zip == current.zip && e.zip_ext == current.zip_ext && first_name_of(e.first_name) == first &&
                (!start_options.extra_duplicate_test || e.street1_first == current.street1_first);
  }
  if (!duplicate) return true;
  if (!ask) return false;
  signal_error();
  return ask_yes_no("Detected as a duplicate address", "Do you want it added to the database (N/y)?", "NY") == 'Y';
}
