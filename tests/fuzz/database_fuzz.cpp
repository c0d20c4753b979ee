// libFuzzer target: a fuzzed database (address, key and long-field files)
// opened, every address fetched, its last-name chain looked up, checked for
// duplicates and unlinked and linked again. Built and run by tools/fuzz.sh.
//
// Input: two 16-bit lengths (the .QN1 and .QN2 parts), then the bytes of the
// three files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/address_codec.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "db/record_io.h"
#include "platform/console.h"
#include "shell/shell_state.h"

namespace {

std::filesystem::path work_dir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d = std::filesystem::temp_directory_path() / "qnb_db_fuzz";
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    // Every message box is closed by an ESC; there are far more than one run can show.
    std::string keys;
    for (int i = 0; i < 3000; ++i) keys += "<ESC> ";
    std::ofstream(d / "keys", std::ios::binary | std::ios::trunc) << keys;
    setenv("QNB_KEYS", (d / "keys").c_str(), 1);
    unsetenv("QNB_SCREEN");
    return d;
  }();
  return dir;
}

void write_part(const std::filesystem::path& p, const uint8_t* data, size_t n) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                            static_cast<std::streamsize>(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::filesystem::path dir = work_dir();
  size_t n1 = data[0] | (data[1] << 8);
  size_t n2 = data[2] | (data[3] << 8);
  data += 4;
  size -= 4;
  if (n1 > size) n1 = size;
  if (n2 > size - n1) n2 = size - n1;
  write_part(dir / "MAIL.QN1", data, n1);
  write_part(dir / "MAIL.QN2", data + n1, n2);
  write_part(dir / "MAIL.QN3", data + n1 + n2, size - n1 - n2);

  int exit_code = 0;
  if (!console_start(&exit_code)) std::abort();
  settings = default_settings();
  settings.db_path = "MAIL";
  split_database_path();
  if (!open_database_files()) return 0;
  const uint16_t last = static_cast<uint16_t>(control_record.next_address_number > 64 ? 64 : control_record.next_address_number);
  AddressForm form;
  for (uint16_t n = 1; n < last; ++n) {
    fetch_address(n, form);
    if (current_record.status == 2) continue;
    char name[20];
    for (int i = 0; i < 20; ++i) name[i] = form[26 + i];
    lastname_chain_head(name);
    duplicate_check(false);
    unlink_lastname(n, true);
    pack_address(form);
    current_record.key_slot = link_lastname(lastname_text.data(), n);
    (void)write_address(current_record, n);  // a hostile file may refuse it; the walk goes on
  }
  close_database();
  return 0;
}
