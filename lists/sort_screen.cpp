#include "lists/sort_screen.h"

#include <cstring>
#include <string>

#include "db/database.h"
#include "db/db_state.h"
#include "help/help_contexts.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "lists/sort_source.h"
#include "platform/ascii.h"
#include "shell/field_editor.h"
#include "shell/local_settings.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr const char* k_legend[] = {
    "T - Title             C - City",
    "F - First             S - State",
    "L - Last              Z - Zip code",
    "1 - Street line #1    A - Area code",
    "2 - Street line #2    V - List indicator #1",
    "3 - Street line #3    W - List indicator #2",
    "4 - Comment line #1   X - List indicator #3",
    "5 - Comment line #2   Y - List indicator #4",
    "6 - Comment line #3",
};

void draw_sort_screen() {
  clear_screen();
  draw_box(1, 21, 4, 61);
  center_text(2, "Quenby Plus");
  put_text(3, 35, "SORT A LIST");
  for (int n = 1; n <= k_sort_keys; ++n) {
    put_text(6 + n, 20, format_text("Sort field #%c [ ]  Ascending/Descending [ ]", static_cast<char>('0' + n)));
  }
  put_text(12, 35, "SORT FIELDS");
  put_text(13, 20, std::string(43, static_cast<char>(0xCD)));
  for (int i = 0; i < 9; ++i) put_text(14 + i, 20, k_legend[i]);
}

void set_sort_fields() {
  FieldTable& t = field_table;
  t = FieldTable{};
  t.field_count = 2 * k_sort_keys;
  t.total_length = 2 * k_sort_keys;
  for (int n = 1; n <= k_sort_keys; ++n) {
    t.field[2 * n - 1] = FieldSpec{6 + n, 35, 1, 2 * n - 2};
    t.field[2 * n] = FieldSpec{6 + n, 61, 1, 2 * n - 1};
  }
  t.current_field = 1;
  t.cursor_offset = 0;
}

// What the sort of the open list works with, handed to each of its steps.
struct ListSort {
  SortSource source;
  bool (*stop)(void* context) = nullptr;
  void (*started)(void* context, bool on_disk) = nullptr;
  void* watch = nullptr;  // the context of stop and started
};

ListSort& list_sort(void* context) { return *static_cast<ListSort*>(context); }

// The list on the status line while it sorts.
struct SortWords {
  std::string name;  // without its extension
  uint16_t count = 0;
};

void show_sorting(void* context, bool on_disk) {
  const SortWords& sort = *static_cast<const SortWords*>(context);
  show_status(format_text(on_disk ? "Sorting %u addresses in LIST %s on disk" : "Sorting %u addresses in LIST %s in memory",
                          static_cast<unsigned>(sort.count), sort.name.c_str()));
}

bool stop_sorting(void*) { return check_interrupt("sort"); }

// Copies of the open list's block for the sort: the block buffer is also
// what the sorted entries are written through. An entry naming no address
// of the database is a hole here as everywhere else, and goes with them.
void read_sort_block(void*, uint16_t block, uint16_t* entries) {
  read_list_block(block);
  for (int i = 0; i < k_block_entries; ++i) {
    const uint16_t e = open_list_file.block[static_cast<size_t>(i)];
    entries[i] = is_list_address(e) ? e : 0;
  }
}

void fetch_sort_fields(void* context, uint16_t address, AddressForm& form) { list_sort(context).source.fetch(address, form); }

bool emit_sorted(void*, uint16_t index, uint16_t address) { return append_list_entry(index, address); }

// Once every entry has been read: the sorted list goes to a new file beside
// the old one, which stays whole until the new one is complete.
bool begin_sorted_output(void*) { return begin_list_rewrite() && copy_list_head(); }

bool ask_stop(void* context) {
  const ListSort& sort = list_sort(context);
  return sort.stop != nullptr && sort.stop(sort.watch);
}

void tell_started(void* context, bool on_disk) {
  const ListSort& sort = list_sort(context);
  if (sort.started) sort.started(sort.watch, on_disk);
}

// Where the disk sort keeps its file handles low: the key file is closed
// meanwhile. False when it could not be opened again.
bool reopen_key_file() {
  key_handle = open_database_file(2);
  if (key_handle != k_no_handle) return true;
  show_error("Cannot open database file #2");
  close_database();
  return false;
}

// sort.area in QNBPLUS.CFG: the bytes a sort holds at once, from the DOS
// work area's 32,000 up; anything else means today's default.
size_t sort_run_bytes() {
  const std::string text = local_setting("sort.area");
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return k_sort_run_bytes;
  const size_t bytes = std::stoul(text);
  return bytes >= k_sort_area_bytes ? bytes : k_sort_run_bytes;
}

}  // namespace

const char* check_sort_fields(SortFields fields, SortKeys keys) {
  for (int n = 0; n < k_sort_keys; ++n) {
    char& code = fields[2 * n];
    char& direction = fields[2 * n + 1];
    code = ascii_upcase(code);
    if (!sort_code_valid(code)) return "Invalid field code";
    direction = ascii_upcase(direction);
    if (direction != ' ' && direction != 'A' && direction != 'D') return "Invalid direction - use A or D";
    keys[n].code = code;
    // A blank key has no direction: its header byte is "A" whatever was typed.
    keys[n].direction = direction == 'D' && code != ' ' ? 'D' : 'A';
  }
  if (keys[0].code == ' ') return "Specify at least 1 sort key";
  return nullptr;
}

SortResult sort_open_list(const SortKeys keys, bool (*stop)(void* context),
                          void (*started)(void* context, bool on_disk), void* context, size_t run_bytes) {
  ListSort sort;
  sort.stop = stop;
  sort.started = started;
  sort.watch = context;
  SortJob job;
  for (int i = 0; i < k_sort_keys; ++i) job.keys[i] = keys[i];
  job.case_sensitive = settings.case_sensitive != 0;
  job.count = list_count();
  job.context = &sort;
  job.read_block = read_sort_block;
  job.fetch = fetch_sort_fields;
  job.emit = emit_sorted;
  job.stop = ask_stop;
  job.started = tell_started;
  job.begin_output = begin_sorted_output;
  job.work_beside = open_list_file.file_name;
  job.run_bytes = run_bytes;
  SortResult result;
  if (!sort.source.begin(keys)) {
    result.outcome = SortOutcome::no_area;
    return result;
  }
  result = sort_entries(job);
  if (result.outcome == SortOutcome::sorted) {
    // The header of the old file, with the new keys, written last.
    const bool header_read = read_list_header();
    for (int i = 0; i < k_sort_keys; ++i) {
      open_list_file.header.sort_codes[static_cast<size_t>(i)] = keys[i].code;
      open_list_file.header.sort_directions[static_cast<size_t>(i)] = keys[i].direction;
    }
    if (!finish_list_entries(result.emitted) || !header_read || !write_list_header() || !commit_list_rewrite())
      result.outcome = SortOutcome::emit_failed;
  }
  // Whatever did not complete leaves the old file.
  if (result.outcome != SortOutcome::sorted && list_rewrite_active()) close_list();
  return result;
}

void sort_list() {
  help_context = help_screen::sort_list;
  if (!open_list(" the LIST you want to sort:", ListRequirement::any, true)) return;
  help_context = help_screen::sort_list;

  SortFields fields;
  for (int i = 0; i < k_sort_keys; ++i) {
    fields[2 * i] = open_list_file.header.sort_codes[static_cast<size_t>(i)];
    fields[2 * i + 1] = open_list_file.header.sort_directions[static_cast<size_t>(i)];
  }
  draw_sort_screen();
  set_sort_fields();
  draw_fields(fields, sizeof fields);
  KeySet end_only;
  end_only += key_byte(key::end);
  SortKeys keys;
  for (;;) {
    if (edit_fields(fields, sizeof fields, end_only) == key::esc) {
      close_list();
      return;
    }
    const char* fault = check_sort_fields(fields, keys);
    draw_fields(fields, sizeof fields);
    if (!fault) break;
    show_error(fault);
  }

  sort_list_with_messages(keys);
}

SortResult sort_list_with_messages(const SortKeys keys) {
  const bool on_disk = sort_goes_to_disk(keys, list_count());
  const bool had_key_file = key_handle != k_no_handle;
  if (on_disk && had_key_file) {
    dos_close(key_handle);
    key_handle = k_no_handle;
  }
  // The status line's words, for the sort to show once it has its area.
  SortWords words;
  words.name = bare_list_name(open_list_file.file_name);
  words.count = list_count();
  const SortResult r = sort_open_list(keys, stop_sorting, show_sorting, &words, sort_run_bytes());
  show_status("");
  switch (r.outcome) {
    case SortOutcome::sorted:
    case SortOutcome::stopped: break;
    case SortOutcome::no_area: show_error("Cannot sort list - out of memory"); break;
    case SortOutcome::no_buffer: show_error("Out of memory"); break;
    case SortOutcome::disk_full: show_error("Out of disk space"); break;
    case SortOutcome::emit_failed: report_disk_full(); break;
  }
  close_list();
  if (on_disk && had_key_file) reopen_key_file();
  if (r.outcome == SortOutcome::sorted) show_info("Finished sorting list");
  return r;
}
