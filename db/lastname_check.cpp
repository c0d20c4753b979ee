#include "db/lastname_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "db/address_scan.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/index_stamp.h"
#include "db/lastname_index.h"
#include "db/record_io.h"
#include "platform/ascii.h"
#include "platform/little_endian.h"
#include "platform/replace_file.h"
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

// What the check needs of the key file, read a block at a time: the first
// character of every slot's name, and the names and heads of the keys in
// use, which are few beside the table.
struct KeyFile {
  std::unique_ptr<uint8_t[]> first;  // by slot, from 1
  std::unique_ptr<uint16_t[]> key;   // by slot: 1 + the key's place in names, or 0 for a slot not in use
  std::vector<std::array<char, k_name_length>> names;
  std::vector<uint16_t> heads;

  bool in_use(uint16_t s) const { return key[s] != 0; }
  const char* name(uint16_t s) const { return names[key[s] - 1u].data(); }
  uint16_t head(uint16_t s) const { return heads[key[s] - 1u]; }
};

enum class KeysRead { read, short_file, no_memory };

// Slots read a transfer: about 64 KB.
constexpr size_t k_key_block_slots = 2978;

KeysRead read_key_file(KeyFile& keys, uint16_t size) {
  keys.first = take<uint8_t>(size + 1u);
  keys.key = take<uint16_t>(size + 1u);
  auto block = take<uint8_t>(k_key_block_slots * k_lastname_key_size);
  if (!keys.first || !keys.key || !block) return KeysRead::no_memory;
  for (uint32_t s = 1; s <= size;) {
    const size_t slots = std::min<size_t>(k_key_block_slots, size + 1u - s);
    const size_t bytes = slots * k_lastname_key_size;
    if (dos_read_at(key_handle, block.get(), bytes, static_cast<uint32_t>((s - 1u) * k_lastname_key_size)) !=
        static_cast<long>(bytes))
      return KeysRead::short_file;
    for (size_t i = 0; i < slots; ++i, ++s) {
      const uint8_t* slot = block.get() + i * k_lastname_key_size;
      const char c = static_cast<char>(slot[0]);
      keys.first[s] = slot[0];
      keys.key[s] = 0;
      if (c == k_key_empty || c == k_key_freed) continue;
      keys.names.emplace_back();
      std::memcpy(keys.names.back().data(), slot, k_name_length);
      keys.heads.push_back(get16(slot + k_name_length));
      keys.key[s] = static_cast<uint16_t>(keys.names.size());
    }
  }
  return KeysRead::read;
}

// A hash of a 20-character name, to find names kept twice without comparing
// every pair.
uint32_t name_hash(const char* name) {
  uint32_t h = 2166136261u;
  for (int i = 0; i < k_name_length; ++i) h = (h ^ static_cast<uint8_t>(name[i])) * 16777619u;
  return h;
}

// The slot a probe for name starts at, as find_lastname_key walks.
uint16_t first_probe(const char* name) {
  const auto h = static_cast<uint16_t>(static_cast<uint32_t>(lastname_hash(name)) % key_table_size);
  return h >= key_table_size ? 1 : static_cast<uint16_t>(h + 1);
}

// Eight characters with a to z made upper case, the rest (code page 437's
// upper half included) as they are.
uint64_t upcase8(uint64_t x) {
  constexpr uint64_t ones = 0x0101010101010101u;
  constexpr uint64_t high = 0x8080808080808080u;
  const uint64_t low7 = x & ~high;  // no byte carries into the next below
  const uint64_t from_a = low7 + (0x80 - 'a') * ones;
  const uint64_t past_z = low7 + (0x80 - 'z' - 1) * ones;
  const uint64_t lower = from_a & ~past_z & ~x & high;
  return x ^ (lower >> 2);  // 0x80 >> 2 is the case bit
}

uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether name, upper-cased, is key: 8 characters at a time, the last 8
// overlapping the middle ones.
bool upcased_is(const char* name, const char* key) {
  static_assert(k_name_length > 16 && k_name_length <= 24);
  constexpr int tail = k_name_length - 8;
  return ((upcase8(load8(name)) ^ load8(key)) | (upcase8(load8(name + 8)) ^ load8(key + 8)) |
          (upcase8(load8(name + tail)) ^ load8(key + tail))) == 0;
}

// A name the program could have made a key of.
bool keyable(const char* name) {
  if (blank(name) || name[0] == k_key_empty || name[0] == k_key_freed) return false;
  for (int i = 0; i < k_name_length; ++i)
    if (name[i] >= 'a' && name[i] <= 'z') return false;
  return true;
}

bool write_link(uint16_t n, const Link& l) { return write_address_links(n, l.key_slot, l.next); }

}  // namespace

// The check keeps what it needs in small arrays side by side rather than a
// record per address, and looks at the key file where it lies.
bool lastname_index_whole() {
  if (key_handle == k_no_handle || address_handle == k_no_handle) return true;
  const uint16_t size = key_table_size;
  KeyFile keys;
  const KeysRead read = read_key_file(keys, size);
  if (read != KeysRead::read) return read == KeysRead::no_memory;

  // The keys in use: each can be found by its name's probe (no empty slot
  // between where the probe starts and the key), heads a chain, and is
  // kept with its name's hash and slot for the test of one key a name.
  auto empty_before = take<uint16_t>(size + 1u);  // the nearest empty slot at or before s, 0 for none
  auto found = take<uint16_t>(size + 1u);  // the slots in use
  if (!empty_before || !found) return true;
  uint16_t last_empty = 0;
  for (uint16_t s = 1; s <= size; ++s) {
    if (keys.first[s] == static_cast<uint8_t>(k_key_empty)) last_empty = s;
    empty_before[s] = last_empty;
  }
  // Empty slots before slot 1 are the last ones of the table.
  const uint16_t wrapped_empty = last_empty;
  uint16_t in_use = 0;
  for (uint16_t s = 1; s <= size; ++s) {
    if (!keys.in_use(s)) continue;
    const char* name = keys.name(s);
    if (!keyable(name) || keys.head(s) == 0) return false;
    const uint16_t start = first_probe(name);
    // The probe runs from start up to s, wrapping past the table's end.
    const bool blocked = start <= s ? empty_before[s] >= start
                                    : empty_before[s] != 0 || wrapped_empty >= start;
    if (blocked) return false;
    found[in_use++] = s;
  }
  // One key for each name: the names go into a hash table of slot numbers
  // (twice as many places as keys), and only names that land on the same
  // hash are compared.
  size_t places = 1;
  while (places < 2u * in_use) places <<= 1;
  auto table = take<uint16_t>(places);
  if (!table) return true;
  std::fill(table.get(), table.get() + places, uint16_t{0});
  for (uint16_t u = 0; u < in_use; ++u) {
    const auto s = static_cast<uint16_t>(found[u]);
    const char* name = keys.name(s);
    for (size_t at = name_hash(name) & (places - 1);; at = (at + 1) & (places - 1)) {
      if (table[at] == 0) {
        table[at] = s;
        break;
      }
      if (std::memcmp(keys.name(table[at]), name, k_name_length) == 0) return false;
    }
  }

  // The addresses, in one pass: each present one with a key names a key in
  // use and has its name. next[n] and slot[n] for the chain walk below.
  AddressScan scan;
  if (!scan.begin()) return true;
  const uint16_t count = static_cast<uint16_t>(scan.end() - 1u);
  auto next = take<uint16_t>(count + 1u);
  auto slot = take<uint16_t>(count + 1u);
  auto state = take<uint8_t>(count + 1u);  // 0 absent, 1 present, 2 present and met in a chain
  if (!next || !slot || !state) return true;
  const int last_name = 4;
  for (uint16_t n = 1; n <= count; ++n) {
    if (!scan.at(n)) return true;
    next[n] = scan.next_same_name();
    slot[n] = scan.key_slot();
    state[n] = scan.deleted() ? 0 : 1;
    if (state[n] == 0 || slot[n] == 0) continue;
    if (slot[n] > size || !keys.in_use(slot[n])) return false;
    if (!upcased_is(scan.field(last_name), keys.name(slot[n]))) return false;
  }

  // Each chain from its head: present addresses of its slot, none met twice.
  for (uint16_t u = 0; u < in_use; ++u) {
    const uint16_t s = found[u];
    for (uint16_t p = keys.head(s); p != 0; p = next[p]) {
      if (p > count || state[p] != 1 || slot[p] != s) return false;
      state[p] = 2;
    }
  }
  for (uint16_t n = 1; n <= count; ++n)
    if (state[n] == 1 && slot[n] != 0) return false;
  return true;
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
  // The key file is written whole beside the old one and renamed over it: a
  // stop leaves the old table, which the next open checks and rebuilds again.
  if (ok) {
    note_database_write();
    ReplaceFile file;
    ok = file.begin(db_path + ".QN2") && file.write(buffer.get(), bytes) && file.commit();
    if (ok) {
      dos_close(key_handle);
      key_handle = open_database_file(2);
      ok = key_handle != k_no_handle;
    }
  }
  if (!ok) return false;
  control_record.unique_lastnames = unique;
  return write_control_record();
}

void repair_lastname_index() {
  if (db_access_mode == AccessMode::read_only) {
    // Nothing may be written: Find on the last name scans the addresses instead.
    show_info("Lastname keys are damaged and cannot be rebuilt (read only)");
    dos_close(key_handle);
    key_handle = k_no_handle;
    return;
  }
  if (!rebuild_lastname_index()) {
    // A table that could not be rebuilt would show Find the wrong people.
    report_disk_full();
    if (key_handle != k_no_handle) dos_close(key_handle);
    key_handle = k_no_handle;
    return;
  }
  show_info("Lastname keys were damaged and have been rebuilt");
}
