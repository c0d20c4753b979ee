#include "lists/list_check.h"

#include <array>
#include <cstdint>

#include "db/db_state.h"
#include "db/record_io.h"
#include "platform/dos_file.h"
#include "shell/settings.h"

namespace {

constexpr uint32_t k_list_header_size = 24;
constexpr size_t k_owner_offset = 1;
constexpr size_t k_owner_size = 9;  // 8 characters and a NUL
constexpr size_t k_mark_offset = 22;

}  // namespace

bool list_belongs_to_database(const std::string& path) {
  // A list that refuses writing still prints and exports.
  const DosHandle h = dos_open(path, DosMode::read);
  if (h == k_no_handle) return false;
  std::array<uint8_t, k_list_header_size> header{};
  const bool read = read_records(h, header.data(), 1, 1, k_list_header_size);
  dos_close(h);
  if (!read || header[k_mark_offset] != k_compat_mark) return false;
  // An owner without its NUL is nine characters long and matches no name.
  std::string owner;
  for (size_t i = 0; i < k_owner_size && header[k_owner_offset + i] != 0; ++i)
    owner += static_cast<char>(header[k_owner_offset + i]);
  return owner == db_name;
}

bool list_belongs_to_database(const std::string& directory, const std::string& file_name) {
  return list_belongs_to_database(directory + file_name);
}
