#include "db/lastname_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "db/address_scan.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "db/record_io.h"
#include "platform/ascii.h"
#include "shell/messages.h"

namespace {

constexpr int k_name_length = 20;

// What the check needs of one address.
struct Link {
  bool present = false;
  uint16_t key_slot = 0;
  uint16_t next = 0;
  std::array<char, k_name_length> name{};  // upper case, as keys hold it
};

template <typename T>
std::unique_ptr<T[]> take(size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n == 0 ? 1 : n]);
}

bool blank(const char* name) {
  for (int i = 0; i < k_name_length; ++i)
    if (name[i] != ' ') return false;
  return true;
}

// links[1..count] from the address file through the cursor, without
// messages: the addresses end where the file does.
bool read_links(Link* links, uint16_t* count) {
  AddressScan scan;
  if (!scan.begin()) return false;
  uint16_t done = 0;
  const int last_name = 4;
  for (uint32_t n = 1; n < scan.end(); ++n) {
    if (!scan.at(static_cast<uint16_t>(n))) break;
    Link& l = links[n];
    l.present = !scan.deleted();
    l.key_slot = scan.key_slot();
    l.next = scan.next_same_name();
    const char* name = scan.field(last_name);
    for (int c = 0; c < k_name_length; ++c) l.name[c] = ascii_upcase(name[c]);
    done = static_cast<uint16_t>(n);
  }
  *count = done;
  return true;
}

// The whole key file; false when it is shorter than its table.
bool read_keys(LastnameKey* keys) {
  const size_t bytes = static_cast<size_t>(key_table_size) * k_lastname_key_size;
  auto buffer = take<uint8_t>(bytes);
  if (!buffer) return false;
  if (bytes > 0 && (!dos_seek(key_handle, 0) || dos_read(key_handle, buffer.get(), bytes) != static_cast<long>(bytes)))
    return false;
  for (size_t s = 0; s < key_table_size; ++s) {
    LastnameKeyBlock b;
    std::memcpy(b.data(), buffer.get() + s * k_lastname_key_size, b.size());
    keys[s + 1] = decode_lastname_key(b);
  }
  return true;
}

// The slot a probe for name starts at, as find_lastname_key walks.
uint16_t first_probe(const char* name) {
  const auto h = static_cast<uint16_t>(static_cast<uint32_t>(lastname_hash(name)) % key_table_size);
  return h >= key_table_size ? 1 : static_cast<uint16_t>(h + 1);
}

// A name the program could have made a key of.
bool keyable(const char* name) {
  if (blank(name) || name[0] == k_key_empty || name[0] == k_key_freed) return false;
  for (int i = 0; i < k_name_length; ++i)
    if (name[i] >= 'a' && name[i] <= 'z') return false;
  return true;
}

bool index_whole(const Link* links, uint16_t count, const LastnameKey* keys) {
  const uint16_t size = key_table_size;
  // run[s]: how many slots in use end at s, counting back; a key is found
  // only when no empty slot lies between its probe's start and itself.
  auto run = take<uint32_t>(size + 1u);
  auto in_chain = take<bool>(count + 1u);
  auto used = take<uint16_t>(size + 1u);
  if (!run || !in_chain || !used) return true;  // cannot tell: leave it as it is
  std::fill(in_chain.get(), in_chain.get() + count + 1, false);
  uint16_t first_empty = 0;
  for (uint16_t s = 1; s <= size && first_empty == 0; ++s)
    if (keys[s].name[0] == k_key_empty) first_empty = s;
  if (first_empty != 0) {
    uint32_t length = 0;
    for (uint32_t i = 1; i <= size; ++i) {
      const uint16_t s = static_cast<uint16_t>((first_empty - 1 + i) % size + 1);
      length = keys[s].name[0] == k_key_empty ? 0 : length + 1;
      run[s] = length;
    }
  }

  uint16_t in_use = 0;
  for (uint16_t s = 1; s <= size; ++s) {
    const LastnameKey& k = keys[s];
    if (!key_in_use(k)) continue;
    used[in_use++] = s;
    if (!keyable(k.name.data()) || k.head == 0) return false;
    const uint16_t start = first_probe(k.name.data());
    const uint32_t distance = (static_cast<uint32_t>(s) + size - start) % size;
    if (first_empty != 0 && distance >= run[s]) return false;
    for (uint16_t p = k.head; p != 0; p = links[p].next) {
      if (p > count || !links[p].present || in_chain[p] || links[p].key_slot != s) return false;
      if (std::memcmp(links[p].name.data(), k.name.data(), k_name_length) != 0) return false;
      in_chain[p] = true;
    }
  }
  for (uint16_t n = 1; n <= count; ++n)
    if (links[n].present && links[n].key_slot != 0 && !in_chain[n]) return false;
  // One key for each name.
  std::sort(used.get(), used.get() + in_use, [&](uint16_t a, uint16_t b) {
    return std::memcmp(keys[a].name.data(), keys[b].name.data(), k_name_length) < 0;
  });
  for (uint16_t i = 1; i < in_use; ++i)
    if (keys[used[i - 1]].name == keys[used[i]].name) return false;
  return true;
}

bool write_link(uint16_t n, const Link& l) { return write_address_links(n, l.key_slot, l.next); }

}  // namespace

bool lastname_index_whole() {
  if (key_handle == k_no_handle || address_handle == k_no_handle) return true;
  const uint16_t given = static_cast<uint16_t>(control_record.next_address_number - 1);
  auto links = take<Link>(given + 1u);
  auto keys = take<LastnameKey>(key_table_size + 1u);
  if (!links || !keys) return true;
  uint16_t count = 0;
  if (!read_links(links.get(), &count)) return true;
  if (!read_keys(keys.get())) return false;
  return index_whole(links.get(), count, keys.get());
}

bool rebuild_lastname_index() {
  if (key_handle == k_no_handle || address_handle == k_no_handle) return false;
  const uint16_t size = key_table_size;
  const uint16_t given = static_cast<uint16_t>(control_record.next_address_number - 1);
  auto links = take<Link>(given + 1u);
  auto keys = take<LastnameKey>(size + 1u);
  if (!links || !keys) return false;
  uint16_t count = 0;
  if (!read_links(links.get(), &count)) return false;
  for (uint16_t s = 1; s <= size; ++s) keys[s] = empty_lastname_key();

  uint16_t unique = 0;
  bool ok = true;
  for (uint16_t n = 1; n <= count; ++n) {
    Link& l = links[n];
    if (!l.present) continue;
    Link now = l;
    now.key_slot = 0;
    now.next = 0;
    if (size != 0 && keyable(l.name.data())) {
      // The probe of find_lastname_key over a table without freed slots.
      uint16_t s = first_probe(l.name.data());
      for (uint32_t examined = 0; examined < size; ++examined) {
        if (keys[s].name[0] == k_key_empty || keys[s].name == l.name) break;
        s = s >= size ? 1 : static_cast<uint16_t>(s + 1);
      }
      if (keys[s].name[0] == k_key_empty) {
        keys[s].name = l.name;
        keys[s].head = n;
        now.key_slot = s;
        ++unique;
      } else if (keys[s].name == l.name) {
        now.next = keys[s].head;
        keys[s].head = n;
        now.key_slot = s;
      }
    }
    if (now.key_slot != l.key_slot || now.next != l.next) ok = write_link(n, now) && ok;
    l = now;
  }

  const size_t bytes = static_cast<size_t>(size) * k_lastname_key_size;
  auto buffer = take<uint8_t>(bytes);
  if (!buffer) return false;
  for (size_t s = 0; s < size; ++s) {
    const LastnameKeyBlock b = encode_lastname_key(keys[s + 1]);
    std::memcpy(buffer.get() + s * k_lastname_key_size, b.data(), b.size());
  }
  ok = ok && (bytes == 0 || (dos_seek(key_handle, 0) && dos_write(key_handle, buffer.get(), bytes) ==
                                                           static_cast<long>(bytes)));
  control_record.unique_lastnames = unique;
  return write_control_record() && ok;
}

void repair_lastname_index() {
  if (db_access_mode == AccessMode::read_only) {
    // Nothing may be written: Find on the last name scans the addresses instead.
    show_info("Lastname keys are damaged and cannot be rebuilt (read only)");
    dos_close(key_handle);
    key_handle = k_no_handle;
    return;
  }
  rebuild_lastname_index();
  show_info("Lastname keys were damaged and have been rebuilt");
}
