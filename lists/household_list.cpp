#include "lists/household_list.h"

#include <cstring>

#include "db/db_state.h"
#include "db/duplicate_groups.h"
#include "db/duplicate_scan.h"
#include "help/help_contexts.h"
#include "lists/list_codec.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "platform/ascii.h"
#include "platform/little_endian.h"
#include "platform/replace_file.h"
#include "shell/file_names.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

std::vector<uint16_t> open_list_addresses() {
  std::vector<uint16_t> addresses;
  const uint16_t count = list_count();
  addresses.reserve(count);
  for (uint32_t p = 1; p <= count; ++p) {
    auto position = static_cast<uint16_t>(p);
    const uint16_t n = list_address_at(position, 1);
    if (n == 0) break;
    addresses.push_back(n);
    p = position;
  }
  return addresses;
}

bool one_address_per_household(const std::vector<uint16_t>& entries, std::vector<uint16_t>* kept, size_t* present) {
  std::vector<DuplicateKey> keys;
  if (read_duplicate_keys_of(entries, keys) != KeyScan::read) return false;
  if (present != nullptr) *present = keys.size();
  *kept = one_per_household(keys);
  return true;
}

bool write_manual_list(const std::string& path, const std::vector<uint16_t>& entries) {
  std::vector<uint8_t> bytes(k_list_entries_offset + 2 * entries.size(), 0);
  const ListHeaderBlock header =
      encode_list_header(new_list_header(ListKind::manual, db_name, control_record.change_counter));
  std::memcpy(bytes.data(), header.data(), header.size());
  const CriterionBlock blank = encode_criterion(blank_criterion());
  for (int k = 1; k <= k_criteria_records; ++k) std::memcpy(bytes.data() + criterion_offset(k), blank.data(), blank.size());
  put16(bytes.data() + k_list_count_offset, static_cast<uint16_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) put16(bytes.data() + k_list_entries_offset + 2 * i, entries[i]);
  ReplaceFile file;
  return file.begin(path) && file.write(bytes.data(), bytes.size()) && file.commit();
}

namespace {

bool same_file(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_upcase(a[i]) != ascii_upcase(b[i])) return false;
  return true;
}

}  // namespace

void one_address_a_household() {
  help_context = help_screen::one_per_household;
  if (!open_list(" the LIST to send once to each household:", ListRequirement::any, true)) return;
  const std::string source = open_list_file.file_name;
  const std::vector<uint16_t> entries = open_list_addresses();
  close_list();
  std::vector<uint16_t> kept;
  size_t present = 0;
  if (!one_address_per_household(entries, &kept, &present)) {
    show_error("Out of memory");
    return;
  }

  help_context = help_screen::one_per_household;
  clear_screen();
  draw_box(1, 21, 4, 61);
  center_text(2, "Quenby Plus");
  center_text(3, "ONE ADDRESS A HOUSEHOLD");
  center_text(8, format_text("%u addresses in LIST %s", static_cast<unsigned>(present), bare_list_name(source).c_str()));
  // Writing over the source would lose the addresses left out.
  const RefuseName refuse_source = [&](const std::string& path) {
    if (!same_file(path, source)) return false;
    show_error(format_text("%s is the LIST being read", bare_list_name(path).c_str()));
    return true;
  };
  std::string target;
  if (!ask_file_name(db_dir, target, ".LST", k_type_new, 12, " the name of the LIST you wish to create:", nullptr,
                     refuse_source))
    return;
  if (!write_manual_list(target, kept)) {
    report_disk_full();
    return;
  }
  current_list_name = bare_list_name(target);
  show_info(format_text("There are %u addresses in LIST %s, one a household", static_cast<unsigned>(kept.size()),
                        bare_list_name(target).c_str()));
}
