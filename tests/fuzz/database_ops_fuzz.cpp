// libFuzzer target: a database of 2,000 addresses, damaged at a few places
// the input chooses, opened and then worked on as the Address Manager does:
// Find on every kind of field (short, long, last name through the index,
// sound), browsing both ways, adding, modify, delete, undo and Disk Usage;
// the last-name index must stay whole throughout. Built and run by
// tools/fuzz.sh.
//
// Input: a byte n, then n damages of 5 bytes (file, 24-bit offset, xor
// mask), then operations of 4 bytes each (kind, address or field, two bytes
// of text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "address/address_state.h"
#include "address/find.h"
#include "db/address_codec.h"
#include "db/address_operations.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/lastname_check.h"
#include "db/lastname_index.h"
#include "db/record_io.h"
#include "platform/console.h"
#include "shell/qnb_program.h"
#include "shell/shell_state.h"

namespace {

namespace fs = std::filesystem;

constexpr int k_addresses = 2000;
const char* const k_last_names[] = {"SMITH", "JONES", "Lee", "O'BRIEN", "GARCIA", "MULLER", "NGUYEN", "SMYTHE"};
const char* const k_first_names[] = {"JOHN", "MARY", "ANA", "LI", "PETER", "ZOE"};

void put(AddressForm& form, int field, const std::string& text) {
  const AddressField& f = k_address_field[field];
  std::memset(form.data() + f.offset, ' ', static_cast<size_t>(f.width));
  std::memcpy(form.data() + f.offset, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(f.width)));
}

AddressForm sample_address(int i) {
  AddressForm form;
  form.fill(' ');
  put(form, 1, i % 3 ? "MR" : "");
  put(form, 2, k_first_names[i % 6]);
  put(form, 4, std::string(k_last_names[i % 8]) + (i % 5 == 0 ? std::to_string(i % 97) : ""));
  put(form, 5, std::to_string(i) + " MAIN ST");
  if (i % 2) put(form, 6, "APT " + std::to_string(i % 40));
  if (i % 7 == 0) put(form, 19, "COMMENT " + std::to_string(i % 13));
  put(form, 8, i % 4 ? "SPRINGFIELD" : "ALBANY");
  put(form, 9, i % 4 ? "IL" : "NY");
  put(form, 10, std::to_string(10000 + i % 500));
  put(form, 15, i % 3 ? "X" : "");
  return form;
}

// The pristine database, built once through the program's own operations.
void build_database(const fs::path& dir) {
  settings.db_path = "BASE";
  split_database_path();
  control_record = new_control_record(2500);
  max_addresses = key_table_size = 2500;
  if (!create_database_files() || !open_database_files()) std::abort();
  settings.duplicate_checking = 0;
  for (int i = 1; i <= k_addresses; ++i)
    if (store_new_address(sample_address(i)) != AddressResult::stored) std::abort();
  settings.duplicate_checking = 1;
  commit_database();
  close_database();
  (void)dir;
}

fs::path work_dir() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "qnb_db_ops_fuzz";
    fs::remove_all(d);
    fs::create_directories(d);
    fs::current_path(d);
    // Every message box and question is closed by an ESC.
    std::string keys;
    for (int i = 0; i < 4000; ++i) keys += "<ESC> ";
    std::ofstream(d / "keys", std::ios::binary | std::ios::trunc) << keys;
    setenv("QNB_KEYS", (d / "keys").c_str(), 1);
    unsetenv("QNB_SCREEN");
    int exit_code = 0;
    if (!console_start(&exit_code)) std::abort();
    settings = default_settings();
    build_database(d);
    return d;
  }();
  return dir;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void damage(std::string& bytes, uint32_t offset, uint8_t mask) {
  if (bytes.empty()) return;
  bytes[offset % bytes.size()] = static_cast<char>(bytes[offset % bytes.size()] ^ mask);
}

uint16_t pick_address(uint8_t b) {
  const uint32_t limit = control_record.next_address_number;
  return static_cast<uint16_t>(limit <= 1 ? 1 : 1 + (b * 37u) % (limit - 1));
}

void run_operation(const uint8_t* op) {
  AddressForm form;
  const uint16_t n = pick_address(op[1]);
  switch (op[0] % 9) {
    case 0: {  // Find on a field with the text of a stored address, then Next twice
      const int field = 1 + op[1] % k_address_fields;
      fetch_address(pick_address(op[2]), form);
      char text[k_search_text_size] = {};
      std::memcpy(text, form.data() + k_address_field[field].offset,
                  static_cast<size_t>(k_address_field[field].width));
      if (op[3] & 1) text[0] = static_cast<char>(op[3]);
      uint16_t r = find_first_match(field, text, form);
      for (int i = 0; i < 2 && r != 0; ++i) r = step_next(r, field, text, form);
      break;
    }
    case 1: {  // sound search on a last name
      char text[k_search_text_size] = {};
      text[0] = '@';
      std::memcpy(text + 1, k_last_names[op[2] % 8], std::strlen(k_last_names[op[2] % 8]));
      std::memset(text + 1 + std::strlen(text + 1), ' ', 20 - std::strlen(text + 1));
      const uint16_t r = find_first_match(4, text, form);
      if (r != 0) step_next(r, 4, text, form);
      break;
    }
    case 2: {  // browse
      uint16_t r = n;
      for (int i = 0; i < 3 && r != 0; ++i)
        r = (op[2] & 1) ? step_next(r, k_browse, "", form) : step_previous(r, k_browse, "", form);
      break;
    }
    case 3:
    case 4: {  // modify a field, maybe the last name
      fetch_address(n, form);
      if (current_record.status == k_status_deleted) break;
      const int field = op[0] % 9 == 3 ? 4 : 1 + op[2] % k_address_fields;
      std::string text = op[3] & 1 ? k_last_names[op[3] % 8] : std::string(1, static_cast<char>('A' + op[3] % 26));
      put(form, field, text);
      update_address(n, form);
      break;
    }
    case 5:  // delete
      delete_address(n);
      break;
    case 6:  // undo the last delete or change
      if (undo_memory.kind != UndoKind::none) {
        undo_last(undo_memory.kind, undo_memory.number);
        undo_memory = UndoMemory{};
      }
      break;
    case 7:
      disk_usage_status();
      break;
    case 8:  // a new address, perhaps a duplicate of a stored one
      form = sample_address(op[1] | op[2] << 8);
      if (op[3] & 1) put(form, 2, k_first_names[op[3] % 6]);
      store_new_address(form);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path dir = work_dir();
  if (size < 1) return 0;
  std::string files[3] = {read_all(dir / "BASE.QN1"), read_all(dir / "BASE.QN2"), read_all(dir / "BASE.QN3")};
  size_t at = 1;
  for (int i = 0; i < data[0] % 16 && at + 5 <= size; ++i, at += 5) {
    const uint32_t offset = data[at + 1] | data[at + 2] << 8 | static_cast<uint32_t>(data[at + 3]) << 16;
    damage(files[data[at] % 3], offset, data[at + 4]);
  }
  const char* const ext[3] = {"QN1", "QN2", "QN3"};
  for (int k = 0; k < 3; ++k)
    std::ofstream(dir / ("MAIL." + std::string(ext[k])), std::ios::binary | std::ios::trunc) << files[k];

  reset_all_state();
  int exit_code = 0;
  if (!console_start(&exit_code)) std::abort();
  settings = default_settings();
  settings.db_path = "MAIL";
  split_database_path();
  db_open = open_database_files();
  if (!db_open) return 0;
  // The index is whole after the open (checked, rebuilt if need be); the
  // operations must keep it so while the file holds every address.
  const long held = (dos_file_size(address_handle) - 64) / 148;
  const bool all_held = held + 1 >= static_cast<long>(control_record.next_address_number);
  for (int i = 0; i < 12 && at + 4 <= size; ++i, at += 4) run_operation(data + at);
  if (all_held && !lastname_index_whole()) std::abort();
  close_database();
  return 0;
}
