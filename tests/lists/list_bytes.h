// List files built byte by byte from their layout, independently of the
// program's writer: header, ten criteria, count, entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace list_bytes {

inline std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }

inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// Kind, owner (NUL-padded to 9), stamp, sort codes and directions, mark, reserved.
inline std::string header(unsigned kind, const std::string& owner, uint32_t stamp, const std::string& codes = "    ",
                          const std::string& directions = "    ", unsigned mark = 20, unsigned reserved = 0) {
  std::string b(1, static_cast<char>(kind));
  b += owner + std::string(9 - owner.size(), '\0');
  b += le32(stamp) + codes + directions;
  b += static_cast<char>(mark);
  b += static_cast<char>(reserved);
  return b;
}

// One criterion record: code, condition, value padded to 20, continuation, reserved.
inline std::string criterion(char code, unsigned condition, const std::string& value, char continuation,
                             char reserved = ' ') {
  std::string b(1, code);
  b += static_cast<char>(condition);
  b += value + std::string(20 - value.size(), ' ');
  b += continuation;
  b += reserved;
  return b;
}

inline std::string blank_criteria(int count = 10) { return std::string(24 * static_cast<size_t>(count), ' '); }

// Count and entries; whole blocks are padded with holes when blocks is set.
inline std::string entries(const std::vector<unsigned>& numbers, bool whole_blocks = true) {
  std::string b = le16(static_cast<unsigned>(numbers.size()));
  for (unsigned n : numbers) b += le16(n);
  if (whole_blocks)
    while ((b.size() - 2) % 512 != 0) b += '\0';
  return b;
}

}  // namespace list_bytes
