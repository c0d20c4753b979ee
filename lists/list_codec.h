// The list file's records and their byte layouts: the 24-byte header, the
// ten 24-byte selection criteria, the count and the entries in blocks of 256.
// All numbers little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum class ListKind : uint8_t { all_addresses = 0, by_criteria = 1, manual = 255 };

constexpr uint32_t k_list_header_size = 24;
constexpr uint32_t k_criterion_size = 24;
constexpr int k_criteria_records = 10;
constexpr uint32_t k_list_count_offset = 264;
constexpr uint32_t k_list_entries_offset = 266;
constexpr int k_block_entries = 256;
constexpr uint32_t k_block_bytes = 512;
constexpr size_t k_owner_size = 9;  // 8 characters and a NUL

using ListHeaderBlock = std::array<uint8_t, k_list_header_size>;
using CriterionBlock = std::array<uint8_t, k_criterion_size>;
using EntryBlock = std::array<uint16_t, k_block_entries>;

struct ListHeader {
  uint8_t kind = 0;
  std::array<char, k_owner_size> owner{};
  uint32_t change_stamp = 0;
  std::array<char, 4> sort_codes{};
  std::array<char, 4> sort_directions{};
  uint8_t mark = 0;
  uint8_t reserved = 0;
};

ListHeader decode_list_header(const ListHeaderBlock& b);
ListHeaderBlock encode_list_header(const ListHeader& h);
// A new list's header: no sort order, the compatibility mark, owner cut to 8.
ListHeader new_list_header(ListKind kind, const std::string& owner, uint32_t stamp);
// The owner up to its NUL; nine characters without a NUL come back whole and
// so match no database name.
std::string list_owner(const ListHeader& h);
bool is_known_kind(uint8_t kind);
inline bool is_automatic(const ListHeader& h) { return h.kind != static_cast<uint8_t>(ListKind::manual); }

struct SelectionCriterion {
  char field_code = ' ';
  uint8_t condition = ' ';  // 1-6, or a blank when not in use
  std::array<char, 20> value{};
  char continuation = ' ';
  uint8_t reserved = ' ';
};

SelectionCriterion decode_criterion(const CriterionBlock& b);
CriterionBlock encode_criterion(const SelectionCriterion& c);
// All 24 bytes blank: what an unused row and every row of a kind-0 list hold.
SelectionCriterion blank_criterion();

// The block's entries from up to 512 bytes; entries the bytes do not reach
// are holes (0).
void decode_entry_block(const uint8_t* bytes, size_t length, EntryBlock& entries);
void encode_entry_block(const EntryBlock& entries, uint8_t* bytes);

// File offsets.
constexpr uint32_t criterion_offset(int k) { return k_criterion_size * static_cast<uint32_t>(k); }
constexpr uint32_t block_offset(uint32_t b) { return k_list_entries_offset + k_block_bytes * b; }
