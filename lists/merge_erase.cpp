// Merge Lists and Erase List.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "db/db_state.h"
#include "help/help_contexts.h"
#include "lists/list_file.h"
#include "lists/list_manager.h"
#include "lists/list_state.h"
#include "platform/ascii.h"
#include "platform/little_endian.h"
#include "platform/replace_file.h"
#include "shell/file_names.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr size_t k_seen_bytes = 65536 / 8;

struct Source {
  std::string file_name;
  uint16_t count = 0;
};

bool choose_source(const char* prompt, Source& source) {
  if (!open_list(prompt, ListRequirement::any, true, "", ListAccess::read)) return false;
  source.file_name = open_list_file.file_name;
  source.count = list_count();
  close_list();
  return true;
}

void draw_title(const char* title) {
  clear_screen();
  draw_box(1, 21, 4, 61);
  center_text(2, "Quenby Plus");
  center_text(3, title);
}

bool same_file(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_upcase(a[i]) != ascii_upcase(b[i])) return false;
  return true;
}

// The new list written in one pass: its entries go out a block at a time.
struct MergeOutput {
  DosHandle handle = k_no_handle;
  uint16_t written = 0;  // entries on disk
  uint16_t pending = 0;  // entries in the buffer
  uint8_t buffer[k_block_bytes] = {};
  bool full = false;

  bool flush() {
    if (pending == 0) return true;
    const long bytes = static_cast<long>(pending) * 2;
    if (dos_write(handle, buffer, static_cast<size_t>(bytes)) != bytes) {
      full = true;
      return false;
    }
    written = static_cast<uint16_t>(written + pending);
    pending = 0;
    return true;
  }

  bool add(uint16_t address) {
    put16(buffer + 2 * pending, address);
    ++pending;
    return pending < k_block_entries || flush();
  }
};

// The entries of one source not seen before; false when it cannot be opened.
bool merge_source(const Source& source, uint8_t* seen, MergeOutput& out) {
  const DosHandle h = dos_open(source.file_name, DosMode::read);
  if (h == k_no_handle) return false;
  EntryBlock entries;
  const unsigned blocks = (source.count + k_block_entries - 1u) / k_block_entries;
  for (unsigned b = 0; b < blocks && !out.full; ++b) {
    read_entry_block(h, static_cast<uint16_t>(b), entries);
    const unsigned in_block = b + 1 < blocks || source.count % k_block_entries == 0
                                  ? k_block_entries
                                  : source.count % k_block_entries;
    for (unsigned i = 0; i < in_block && !out.full; ++i) {
      const uint16_t n = entries[i];
      if (!is_list_address(n) || (seen[n / 8] & (1u << (n % 8)))) continue;
      seen[n / 8] = static_cast<uint8_t>(seen[n / 8] | 1u << (n % 8));
      out.add(n);
    }
  }
  dos_close(h);
  return true;
}

// Header, ten blank criteria and a count of 0: a complete empty manual list.
bool write_empty_manual_list(DosHandle h) {
  uint8_t bytes[k_list_entries_offset] = {};
  const ListHeaderBlock header = encode_list_header(new_list_header(ListKind::manual, db_name, control_record.change_counter));
  std::memcpy(bytes, header.data(), header.size());
  const CriterionBlock blank = encode_criterion(blank_criterion());
  for (int k = 1; k <= k_criteria_records; ++k) std::memcpy(bytes + criterion_offset(k), blank.data(), blank.size());
  return dos_write(h, bytes, sizeof bytes) == static_cast<long>(sizeof bytes);
}

}  // namespace

void merge_lists() {
  help_context = help_screen::merge_lists;
  std::unique_ptr<uint8_t[]> seen(new (std::nothrow) uint8_t[k_seen_bytes]());
  if (!seen) {
    show_error("Out of memory");
    return;
  }
  Source first, second;
  if (!choose_source(" the FIRST LIST you want to merge:", first)) return;
  if (!choose_source(" the SECOND LIST you want to merge:", second)) return;

  help_context = help_screen::merge_lists;
  draw_title("MERGING LISTS");
  center_text(15, format_text("Merging %5u addresses from LIST %-8s", static_cast<unsigned>(first.count),
                              bare_list_name(first.file_name).c_str()));
  center_text(16, format_text("Merging %5u addresses from LIST %-8s", static_cast<unsigned>(second.count),
                              bare_list_name(second.file_name).c_str()));
  // Overwriting a source would erase it before it is read.
  const RefuseName refuse_source = [&](const std::string& path) {
    if (!same_file(path, first.file_name) && !same_file(path, second.file_name)) return false;
    show_error(format_text("%s is a LIST being merged", bare_list_name(path).c_str()));
    return true;
  };
  std::string target;
  if (!ask_file_name(db_dir, target, ".LST", k_type_new, 18, " the name of the LIST you wish to create:", nullptr,
                     refuse_source))
    return;
  center_text(20, "Merging the 2 lists together ....");

  // The new list is written beside any file of its name, which it replaces
  // only when complete: a stop, a full disk or a source that cannot be read
  // leaves that file as it was and no part of the new one.
  ReplaceFile file;
  MergeOutput out;
  if (!file.begin(target)) {
    show_error("Cannot create new LIST");
    return;
  }
  out.handle = file.handle();
  if (!write_empty_manual_list(out.handle)) out.full = true;
  for (const Source* s : {&first, &second}) {
    if (out.full) break;
    if (!merge_source(*s, seen.get(), out)) {
      show_error("Cannot open LIST");
      return;
    }
  }
  const bool flushed = out.flush() && !out.full;
  uint8_t count[2];
  put16(count, out.written);
  if (!flushed || dos_write_at(out.handle, count, 2, k_list_count_offset) != 2 || !file.commit()) {
    report_disk_full();
    return;
  }
  clear_row(20);
  show_info(format_text("The merge is complete - there are %u addresses in LIST %s", static_cast<unsigned>(out.written),
                        bare_list_name(target).c_str()));
}

void erase_list() {
  help_context = help_screen::list_manager;
  if (!open_list(" the LIST you want to erase:", ListRequirement::any, false, "", ListAccess::read)) return;
  const std::string name = open_list_file.file_name;
  close_list();
  draw_title("ERASE A LIST");
  erase_file(name);
  current_list_name.clear();
}
