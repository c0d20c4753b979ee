// libFuzzer target: a fuzzed list file opened, every entry walked both ways,
// every criterion read, shown again, checked, compiled and tested against a
// blank address, and the file's blocks read as a merge reads them. Built and
// run by tools/fuzz.sh.
//
// Input: a 16-bit next address number, one byte of choices (bit 0 the update
// offer, bits 1-2 the kind required), then the list file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/db_state.h"
#include "lists/criteria.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "platform/console.h"
#include "shell/shell_state.h"

namespace {

std::filesystem::path work_dir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d = std::filesystem::temp_directory_path() / "qnb_list_fuzz";
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    // Every box and picker is left with ESC; far more than one run needs.
    std::string keys;
    for (int i = 0; i < 3000; ++i) keys += "<ESC> ";
    std::ofstream(d / "keys", std::ios::binary | std::ios::trunc) << keys;
    setenv("QNB_KEYS", (d / "keys").c_str(), 1);
    unsetenv("QNB_SCREEN");
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::filesystem::path dir = work_dir();
  std::ofstream(dir / "FUZZ.LST", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 3), static_cast<std::streamsize>(size - 3));

  int exit_code = 0;
  if (!console_start(&exit_code)) std::abort();
  reset_list_state();
  settings = default_settings();
  db_dir.clear();
  db_name = "MAIL";
  control_record = ControlRecord{};
  control_record.next_address_number = static_cast<uint16_t>(data[0] | data[1] << 8);
  control_record.change_counter = 1;
  const bool offer = data[2] & 1;
  const auto required = static_cast<ListRequirement>((data[2] >> 1) % 3);
  if (!open_list("", required, offer, "FUZZ.LST")) return 0;

  for (uint16_t p = 1; p <= list_count() && p != 0; ++p)
    if (list_address_at(p, 1) == 0) break;
  for (uint16_t p = list_count(); p >= 1; --p)
    if (list_address_at(p, -1) == 0) break;

  CriteriaRecords records;
  for (int k = 1; k <= k_criteria_records; ++k) {
    read_list_criterion(k);
    records[static_cast<size_t>(k - 1)] = open_list_file.criterion;
  }
  CriteriaBuffer rows = criteria_rows(records);
  const CheckedCriteria checked = check_criteria(rows);
  const Selection selection = compile_selection(ListKind::by_criteria, records, data[2] & 8);
  const uint8_t blank[148] = {};
  address_selected(selection, ScannedAddress{blank, 1, {}});
  if (checked.result == CriteriaCheck::ok)
    address_selected(compile_selection(checked.kind, checked.records, false), ScannedAddress{blank, 2, {}});

  EntryBlock entries;
  for (unsigned b = 0; b * k_block_entries < list_count(); ++b)
    read_entry_block(open_list_file.handle, static_cast<uint16_t>(b), entries);
  close_list();
  return 0;
}
