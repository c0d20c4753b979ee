#include "db/record_memory.h"

#include <bitset>
#include <cstring>
#include <memory>

#include "db/address_fields.h"
#include "db/db_state.h"
#include "platform/little_endian.h"

namespace {

// Items numbered 1 to 65535, in pages made when first used: an import
// touching a few addresses holds a few pages.
template <typename Item>
class NumberedMemory {
 public:
  const Item* find(uint16_t n) const {
    const Page* page = pages_[n >> 8].get();
    return page != nullptr && page->known[n & 0xFF] ? &page->items[n & 0xFF] : nullptr;
  }
  Item* find(uint16_t n) {
    Page* page = pages_[n >> 8].get();
    return page != nullptr && page->known[n & 0xFF] ? &page->items[n & 0xFF] : nullptr;
  }
  Item& put(uint16_t n) {
    std::unique_ptr<Page>& page = pages_[n >> 8];
    if (!page) page = std::make_unique<Page>();
    page->known[n & 0xFF] = true;
    return page->items[n & 0xFF];
  }
  void forget(uint16_t first, uint16_t count) {
    for (uint32_t n = first; n < static_cast<uint32_t>(first) + count && n <= 0xFFFF; ++n) {
      Page* page = pages_[n >> 8].get();
      if (page != nullptr) page->known[n & 0xFF] = false;
    }
  }
  void clear() {
    for (auto& page : pages_) page.reset();
  }

 private:
  struct Page {
    std::array<Item, 256> items;
    std::bitset<256> known;
  };
  std::array<std::unique_ptr<Page>, 256> pages_;
};

struct RecordMemory {
  int scopes = 0;
  // The files it holds blocks of: another database open means none.
  DosHandle addresses = k_no_handle;
  DosHandle keys = k_no_handle;
  NumberedMemory<ChainEntry> chain_entries;
  NumberedMemory<LastnameKeyBlock> key_blocks;
};

RecordMemory& memory() {
  static RecordMemory m;
  return m;
}

template <size_t N>
void copy_text(std::array<char, N>& to, const uint8_t* record, int field) {
  std::memcpy(to.data(), record + k_address_field[field].record_offset, N);
}

// Fields 2, 10, 11 and 5: First name, Zip code, Zip extension, Street line 1.
ChainEntry chain_entry_of_block(const uint8_t* b) {
  ChainEntry e;
  e.next_same_name = get16(b + k_record_next_same_name);
  copy_text(e.first_name, b, 2);
  copy_text(e.zip, b, 10);
  copy_text(e.zip_ext, b, 11);
  e.street1_first = static_cast<char>(b[k_address_field[5].record_offset]);
  return e;
}

}  // namespace

ChainEntry chain_entry_of(const AddressRecord& r) {
  ChainEntry e;
  e.next_same_name = r.next_same_name;
  e.first_name = r.first_name;
  e.zip = r.zip;
  e.zip_ext = r.zip_ext;
  e.street1_first = r.street1[0];
  return e;
}

RecordMemoryScope::RecordMemoryScope() {
  RecordMemory& m = memory();
  if (m.scopes++ == 0) {
    m.addresses = address_handle;
    m.keys = key_handle;
  }
}

RecordMemoryScope::~RecordMemoryScope() {
  RecordMemory& m = memory();
  if (m.scopes > 0 && --m.scopes == 0) reset_record_memory_state();
}

bool record_memory_on() {
  const RecordMemory& m = memory();
  return m.scopes > 0 && m.addresses != k_no_handle && m.addresses == address_handle && m.keys == key_handle;
}

bool remembered_chain_entry(uint16_t n, ChainEntry& entry) {
  if (!record_memory_on()) return false;
  const ChainEntry* e = memory().chain_entries.find(n);
  if (e == nullptr) return false;
  entry = *e;
  return true;
}

void remember_addresses(const uint8_t* blocks, uint16_t first, uint16_t count) {
  if (!record_memory_on()) return;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t n = first + i;
    if (n == 0 || n > 0xFFFF) continue;
    memory().chain_entries.put(static_cast<uint16_t>(n)) = chain_entry_of_block(blocks + i * k_address_record_size);
  }
}

void remember_address(const AddressRecord& record, uint16_t n) {
  if (record_memory_on() && n != 0) memory().chain_entries.put(n) = chain_entry_of(record);
}

void remember_address_link(uint16_t n, uint16_t next_same_name) {
  if (!record_memory_on()) return;
  if (ChainEntry* e = memory().chain_entries.find(n)) e->next_same_name = next_same_name;
}

void forget_addresses(uint16_t first, uint16_t count) {
  if (memory().scopes > 0) memory().chain_entries.forget(first, count);
}

bool remembered_key(uint16_t slot, uint8_t* block) {
  if (!record_memory_on()) return false;
  const LastnameKeyBlock* b = memory().key_blocks.find(slot);
  if (b == nullptr) return false;
  std::memcpy(block, b->data(), b->size());
  return true;
}

void remember_keys(const uint8_t* blocks, uint16_t first, uint16_t count) {
  if (!record_memory_on() || key_handle == k_no_handle) return;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t slot = first + i;
    if (slot == 0 || slot > 0xFFFF) continue;
    std::memcpy(memory().key_blocks.put(static_cast<uint16_t>(slot)).data(), blocks + i * k_lastname_key_size,
                k_lastname_key_size);
  }
}

void forget_keys(uint16_t first, uint16_t count) {
  if (memory().scopes > 0) memory().key_blocks.forget(first, count);
}

void reset_record_memory_state() {
  RecordMemory& m = memory();
  m.chain_entries.clear();
  m.key_blocks.clear();
  m.addresses = k_no_handle;
  m.keys = k_no_handle;
  // A reset between tests ends every scope; a scope still alive then only
  // finds the memory off.
  m.scopes = 0;
}
