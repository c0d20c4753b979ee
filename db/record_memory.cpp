#include "db/record_memory.h"

#include <array>
#include <bitset>
#include <cstring>
#include <memory>

#include "db/db_state.h"
#include "platform/little_endian.h"

namespace {

// Blocks numbered 1 to 65535, in pages made when first used: an import
// touching a few addresses holds a few pages.
template <size_t Size>
class BlockMemory {
 public:
  bool get(uint16_t n, uint8_t* block) const {
    const Page* page = pages_[n >> 8].get();
    if (page == nullptr || !page->known[n & 0xFF]) return false;
    std::memcpy(block, page->bytes.data() + (n & 0xFF) * Size, Size);
    return true;
  }
  uint8_t* find(uint16_t n) {
    Page* page = pages_[n >> 8].get();
    return page != nullptr && page->known[n & 0xFF] ? page->bytes.data() + (n & 0xFF) * Size : nullptr;
  }
  void put(const uint8_t* blocks, uint16_t first, uint16_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t n = first + i;
      if (n == 0 || n > 0xFFFF) continue;
      std::unique_ptr<Page>& page = pages_[n >> 8];
      if (!page) page = std::make_unique<Page>();
      std::memcpy(page->bytes.data() + (n & 0xFF) * Size, blocks + i * Size, Size);
      page->known[n & 0xFF] = true;
    }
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
    std::array<uint8_t, 256 * Size> bytes;
    std::bitset<256> known;
  };
  std::array<std::unique_ptr<Page>, 256> pages_;
};

struct RecordMemory {
  int scopes = 0;
  // The files it holds blocks of: another database open means none.
  DosHandle addresses = k_no_handle;
  DosHandle keys = k_no_handle;
  BlockMemory<k_address_record_size> address_blocks;
  BlockMemory<k_lastname_key_size> key_blocks;
};

RecordMemory& memory() {
  static RecordMemory m;
  return m;
}

}  // namespace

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

bool remembered_address(uint16_t n, uint8_t* block) {
  return record_memory_on() && memory().address_blocks.get(n, block);
}

void remember_addresses(const uint8_t* blocks, uint16_t first, uint16_t count) {
  if (record_memory_on()) memory().address_blocks.put(blocks, first, count);
}

void remember_address_links(uint16_t n, uint16_t key_slot, uint16_t next_same_name) {
  if (!record_memory_on()) return;
  if (uint8_t* block = memory().address_blocks.find(n)) {
    put16(block + k_record_key_slot, key_slot);
    put16(block + k_record_next_same_name, next_same_name);
  }
}

void forget_addresses(uint16_t first, uint16_t count) {
  if (memory().scopes > 0) memory().address_blocks.forget(first, count);
}

bool remembered_key(uint16_t slot, uint8_t* block) { return record_memory_on() && memory().key_blocks.get(slot, block); }

void remember_keys(const uint8_t* blocks, uint16_t first, uint16_t count) {
  if (record_memory_on() && key_handle != k_no_handle) memory().key_blocks.put(blocks, first, count);
}

void forget_keys(uint16_t first, uint16_t count) {
  if (memory().scopes > 0) memory().key_blocks.forget(first, count);
}

void reset_record_memory_state() {
  RecordMemory& m = memory();
  m.address_blocks.clear();
  m.key_blocks.clear();
  m.addresses = k_no_handle;
  m.keys = k_no_handle;
  // A reset between tests ends every scope; a scope still alive then only
  // finds the memory off.
  m.scopes = 0;
}
