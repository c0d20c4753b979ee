#include "lists/list_codec.h"

#include <cstring>

#include "platform/little_endian.h"
#include "shell/settings.h"

namespace {

// Header offsets, kept by old files.
constexpr size_t k_kind_at = 0;
constexpr size_t k_owner_at = 1;
constexpr size_t k_stamp_at = 10;
constexpr size_t k_sort_codes_at = 14;
constexpr size_t k_sort_directions_at = 18;
constexpr size_t k_mark_at = 22;
constexpr size_t k_reserved_at = 23;

// Criterion offsets.
constexpr size_t k_code_at = 0;
constexpr size_t k_condition_at = 1;
constexpr size_t k_value_at = 2;
constexpr size_t k_continuation_at = 22;
constexpr size_t k_criterion_reserved_at = 23;

}  // namespace

ListHeader decode_list_header(const ListHeaderBlock& b) {
  ListHeader h;
  h.kind = b[k_kind_at];
  std::memcpy(h.owner.data(), &b[k_owner_at], k_owner_size);
  h.change_stamp = get32(&b[k_stamp_at]);
  std::memcpy(h.sort_codes.data(), &b[k_sort_codes_at], 4);
  std::memcpy(h.sort_directions.data(), &b[k_sort_directions_at], 4);
  h.mark = b[k_mark_at];
  h.reserved = b[k_reserved_at];
  return h;
}

ListHeaderBlock encode_list_header(const ListHeader& h) {
  ListHeaderBlock b{};
  b[k_kind_at] = h.kind;
  std::memcpy(&b[k_owner_at], h.owner.data(), k_owner_size);
  put32(&b[k_stamp_at], h.change_stamp);
  std::memcpy(&b[k_sort_codes_at], h.sort_codes.data(), 4);
  std::memcpy(&b[k_sort_directions_at], h.sort_directions.data(), 4);
  b[k_mark_at] = h.mark;
  b[k_reserved_at] = h.reserved;
  return b;
}

ListHeader new_list_header(ListKind kind, const std::string& owner, uint32_t stamp) {
  ListHeader h;
  h.kind = static_cast<uint8_t>(kind);
  owner.copy(h.owner.data(), k_owner_size - 1);
  h.change_stamp = stamp;
  h.sort_codes.fill(' ');
  h.sort_directions.fill(' ');
  h.mark = k_compat_mark;
  return h;
}

std::string list_owner(const ListHeader& h) {
  size_t n = 0;
  while (n < k_owner_size && h.owner[n] != 0) ++n;
  return std::string(h.owner.data(), n);
}

bool is_known_kind(uint8_t kind) {
  return kind == static_cast<uint8_t>(ListKind::all_addresses) ||
         kind == static_cast<uint8_t>(ListKind::by_criteria) || kind == static_cast<uint8_t>(ListKind::manual);
}

SelectionCriterion decode_criterion(const CriterionBlock& b) {
  SelectionCriterion c;
  c.field_code = static_cast<char>(b[k_code_at]);
  c.condition = b[k_condition_at];
  std::memcpy(c.value.data(), &b[k_value_at], c.value.size());
  c.continuation = static_cast<char>(b[k_continuation_at]);
  c.reserved = b[k_criterion_reserved_at];
  return c;
}

CriterionBlock encode_criterion(const SelectionCriterion& c) {
  CriterionBlock b{};
  b[k_code_at] = static_cast<uint8_t>(c.field_code);
  b[k_condition_at] = c.condition;
  std::memcpy(&b[k_value_at], c.value.data(), c.value.size());
  b[k_continuation_at] = static_cast<uint8_t>(c.continuation);
  b[k_criterion_reserved_at] = c.reserved;
  return b;
}

SelectionCriterion blank_criterion() {
  SelectionCriterion c;
  c.value.fill(' ');
  return c;
}

void decode_entry_block(const uint8_t* bytes, size_t length, EntryBlock& entries) {
  entries.fill(0);
  const size_t whole = (length < k_block_bytes ? length : k_block_bytes) / 2;
  for (size_t i = 0; i < whole; ++i) entries[i] = get16(bytes + 2 * i);
}

void encode_entry_block(const EntryBlock& entries, uint8_t* bytes) {
  for (size_t i = 0; i < entries.size(); ++i) put16(bytes + 2 * i, entries[i]);
}
