// A small empty database written byte by byte from the file layouts, so that
// tests of other screens need not go through the installation.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

inline void write_empty_database(const std::filesystem::path& dir, const std::string& name, int slots = 10) {
  std::string control(64, '\0');
  control[0] = static_cast<char>(slots & 0xFF);  // max_addresses
  control[1] = static_cast<char>(slots >> 8);
  control[2] = control[0];  // key_table_size
  control[3] = control[1];
  control[10] = 1;  // next_long_field
  control[14] = 1;  // next_address_number
  control[19] = 20;  // format_mark
  std::ofstream(dir / (name + ".QN1"), std::ios::binary) << control;
  std::string keys;
  for (int i = 0; i < slots; ++i) keys += std::string(1, '\0') + std::string(19, ' ') + std::string(2, '\0');
  std::ofstream(dir / (name + ".QN2"), std::ios::binary) << keys;
  std::ofstream(dir / (name + ".QN3"), std::ios::binary) << std::string(30, ' ');
}
