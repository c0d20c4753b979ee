// Little-endian numbers in byte buffers: the one reader and writer every
// file codec uses. Header-only, so that the help file reader, which qnbman
// links without the rest of the program, can use it too.
#pragma once

#include <cstdint>
#include <string>

inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Appending forms, for writers that build a file in a string.
inline void append16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

inline void append32(std::string& out, uint32_t v) {
  append16(out, static_cast<uint16_t>(v & 0xFFFF));
  append16(out, static_cast<uint16_t>(v >> 16));
}
