// Import Addresses and Undo Import: the records of a file added as new
// addresses at the end of the database, shown one by one until the user
// lets the rest go through unattended.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "address/address_screen.h"
#include "db/address_codec.h"
#include "db/address_operations.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "db/record_memory.h"
#include "db/record_io.h"
#include "help/help_contexts.h"
#include "shell/field_editor.h"
#include "shell/file_names.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"
#include "transfer/column_map_screen.h"
#include "transfer/column_memory.h"
#include "transfer/field_layout.h"
#include "transfer/import_log.h"
#include "transfer/import.h"
#include "transfer/import_reader.h"
#include "transfer/transfer_format.h"
#include "transfer/transfer_manager.h"
#include "transfer/transfer_state.h"

namespace {

constexpr size_t k_work_area = 1000;

bool has_extension(const std::string& path) {
  const size_t last = path.find_last_of("\\/:");
  return path.find('.', last == std::string::npos ? 0 : last + 1) != std::string::npos;
}

// The import file, typed or picked, and its path; k_no_handle when the user
// gave up.
DosHandle open_import_file(std::string& path) {
  show_prompt_line("Enter location of the IMPORT file:");
  if (edit_path_line(import_location, false) == 0) return k_no_handle;
  const std::string extension = current_extension(settings);
  path = import_location;
  if (!has_extension(path)) path += extension;
  DosHandle h = dos_open(path, DosMode::read);
  if (h != k_no_handle) return h;
  std::string dir = import_location;
  if (!dir.empty() && dir[0] != ' ' && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  if (ask_file_name(dir, path, extension, k_pick_existing, 0, " the IMPORT file you wish to import:") != 1)
    return k_no_handle;
  h = dos_open(path, DosMode::read);
  if (h == k_no_handle) show_error("Cannot open IMPORT file");
  return h;
}

void show_duplicate_state() { put_text(22, 64, settings.import_duplicate_checking ? "ON " : "OFF"); }

void show_import_number() {
  // Shown after every address: the text is built without a format.
  std::string text = "Importing Address #";
  text += std::to_string(static_cast<unsigned>(address_count) + 1);
  center_text(3, text);
}

void draw_review_screen() {
  draw_address_screen(true);
  center_text(2, "IMPORT ADDRESSES");
  show_import_number();
  draw_box(19, 1, 24, 80);
  put_text(20, 9, "END - Import Addresses              F1 - Add Current Address");
  put_text(21, 9, "ESC - Stop Import                   F2 - Skip Current Address");
  put_text(22, 9, "F10 - Help                          F3 - Dup Checking:");
  show_duplicate_state();
}

Review review_address(const AddressForm& form) {
  draw_fields(form.data(), k_form_size);
  const std::string keys = {key_byte(key::f1), key_byte(key::f2), key_byte(key::f3), key_byte(key::end)};
  for (;;) {
    const KeyCode k = read_choice_keys(keys);
    if (k == key::f1) return Review::add;
    if (k == key::f2) return Review::skip;
    if (k == key::end) return Review::add_rest;
    if (k == key::esc) return Review::stop;
    if (k == key::f3) {
      import_duplicate_switch("Duplicate checking");
      show_duplicate_state();
    }
  }
}

Review review_on_screen(const AddressForm& form) {
  const Review r = review_address(form);
  if (r == Review::add_rest) {
    const AddressForm blank = blank_form();
    draw_fields(blank.data(), k_form_size);
  }
  return r;
}

// The import's own question about a duplicate.
bool keep_duplicate_on_screen(const AddressForm& form) {
  draw_fields(form.data(), k_form_size);
  signal_error();
  const bool keep =
      ask_yes_no("Detected as a duplicate address", "Do you want it added to the database (N/y)?", "NY") == 'Y';
  const AddressForm blank = blank_form();
  draw_fields(blank.data(), k_form_size);
  return keep;
}

// What the duplicate rule needs: the hooks, the address to show, and the
// review mode the question switches back on.
struct DuplicateQuestion {
  const ImportHooks* hooks = nullptr;
  const AddressForm* form = nullptr;
  bool* review = nullptr;
};

bool keep_imported_duplicate(void* context) {
  const DuplicateQuestion& q = *static_cast<const DuplicateQuestion*>(context);
  if (q.hooks->skip_duplicates || q.hooks->keep_duplicate == nullptr) return false;
  *q.review = true;
  return q.hooks->keep_duplicate(*q.form);
}

enum class Added { yes, skipped, failed };

// Stores a new address as the Address Manager does, with the import's
// duplicate rule; unattended, through the batch.
Added add_imported(const AddressForm& form, const ImportHooks& hooks, bool& review, StoreBatch& batch,
                   uint16_t& number) {
  DuplicateQuestion question{&hooks, &form, &review};
  StoreRules rules;
  rules.check_duplicates = hooks.duplicates;
  rules.keep_duplicate = keep_imported_duplicate;
  rules.context = &question;
  rules.batch = review ? nullptr : &batch;
  switch (store_new_address(form, &number, rules)) {
    case AddressResult::stored: return Added::yes;
    case AddressResult::duplicate_refused: return Added::skipped;
    case AddressResult::disk_full:
      // A batch that could not be written has said so itself.
      if (rules.batch == nullptr) report_disk_full();
      return Added::failed;
    default: return Added::failed;
  }
}

// A file of today's formats: looked over whole, then its columns mapped on
// the mapping screen (as last time for the same header). False: nothing to
// import, the reason shown.
bool start_today_import(const TodayFormat& today, DosHandle h, ImportReader& reader) {
  const RowFormat format = today.family == TransferFamily::vcard ? RowFormat::vcard : RowFormat::csv;
  const auto rewind = [h] {
    dos_seek(h, 0);
    return input_from_handle(h);
  };
  const RowSurvey survey = survey_rows(format, rewind);
  if (!survey.error.empty()) {
    show_error(survey.error);
    return false;
  }
  std::vector<int> map = remembered_column_map(survey.columns);
  if (map.empty()) map = default_column_map(survey.columns);
  if (!column_map_dialog("IMPORT ADDRESSES", survey.columns, survey.first_values, map)) return false;
  if (!remember_column_map(survey.columns, map)) show_error("Cannot write QNBPLUS.MAP");
  start_row_import(reader, format, survey, std::move(map), rewind());
  return true;
}

void run_import() {
  const TodayFormat* today = current_today_format();
  const bool worksheet = !today && is_lotus_format(settings);
  if (worksheet) std::memcpy(settings.transfer_extension, ".WK1", 5);
  std::string path;
  const DosHandle h = open_import_file(path);
  if (h == k_no_handle) return;

  const LayoutKind kind = worksheet ? LayoutKind::worksheet_import : LayoutKind::import_records;
  const TransferFamily family = worksheet ? TransferFamily::worksheet : write_family(settings);
  RecordLayout layout = default_layout();
  ImportReader reader;
  try {
    reader.record.reserve(k_work_area);
  } catch (const std::bad_alloc&) {
    show_error("Out of memory");
    dos_close(h);
    return;
  }
  if (today) {
    if (!start_today_import(*today, h, reader)) {
      dos_close(h);
      return;
    }
  } else {
    draw_field_layout_screen(kind, "IMPORT ADDRESSES");
    if (field_layout_dialog(kind, family, is_quenby1_format(settings), layout) == 0) {
      dos_close(h);
      return;
    }
    start_import(reader, family, settings.field_delimiter, settings.record_delimiter, [h] {
      dos_seek(h, 0);
      return input_from_handle(h);
    });
  }

  draw_review_screen();
  ImportHooks hooks;
  hooks.review = review_on_screen;
  hooks.keep_duplicate = keep_duplicate_on_screen;
  hooks.duplicates = settings.import_duplicate_checking != 0;
  hooks.skip_duplicates = start_options.extra_duplicate_test;
  hooks.added = show_import_number;
  std::vector<ImportCut> cut;
  const ImportCounts counts = import_records(reader, layout, hooks, cut);
  dos_close(h);
  if (counts.stopped) return;
  clear_row(5);
  show_info(format_text("Imported %u addresses into database", counts.imported));
  std::vector<ImportLogEntry> written;
  for (const ImportCut& c : cut)
    if (c.number < last_import_end) written.push_back(c.entry);
  if (written.empty()) return;
  if (write_import_log(import_log_path(path), path, written)) show_info(cut_values_text(written.size()));
  else show_error("Cannot write IMPORT.LOG");
}

}  // namespace

ImportCounts import_records(ImportReader& reader, const RecordLayout& layout, const ImportHooks& hooks,
                            std::vector<ImportCut>& cut) {
  ImportCounts counts;
  // The duplicate check and the key probes read what the import wrote.
  const RecordMemoryScope memory;
  last_import_start = control_record.next_address_number;
  last_import_end = last_import_start;
  bool review = hooks.review != nullptr;
  StoreBatch batch;
  AddressForm form;
  for (;;) {
    const ReadOutcome got = read_import_address(reader, layout, form);
    if (got == ReadOutcome::bad_fields) show_error("Incorrect field specifications");
    if (got == ReadOutcome::error) show_error(reader.rows.error);
    if (got == ReadOutcome::bad_fields || got == ReadOutcome::error) counts.failed = true;
    if (got != ReadOutcome::address) break;
    if (hooks.review && key_waiting() && read_key() == key::esc) review = true;
    // What the user is shown next is stored at once, and what went before
    // it is on disk by then.
    if (review && !flush_store_batch(batch)) {
      counts.failed = true;
      break;
    }
    if (batch_next_number(batch) > k_max_address_number) {
      show_error("Database limit reached - 65,000 addresses");
      counts.failed = true;
      break;
    }
    if (review) {
      const Review r = hooks.review(form);
      if (r == Review::stop) {
        last_import_end = control_record.next_address_number;
        counts.imported = static_cast<unsigned>(last_import_end - last_import_start);
        counts.stopped = true;
        return counts;
      }
      if (r == Review::skip) continue;
      if (r == Review::add_rest) review = false;
    }
    uint16_t number = 0;
    const Added a = add_imported(form, hooks, review, batch, number);
    if (a == Added::failed) {
      counts.failed = true;
      break;
    }
    if (a == Added::skipped) {
      ++counts.duplicates;
      continue;
    }
    for (const CutValue& c : reader.cuts)
      cut.push_back({number, {reader.rows.record, reader.rows.line, reader.columns[c.column], c.value}});
    if (hooks.added) hooks.added();
    report_progress(batch_next_number(batch) - last_import_start, 0);
  }
  if (!flush_store_batch(batch)) counts.failed = true;
  // What reached the file: a batch that could not be written is not there.
  last_import_end = control_record.next_address_number;
  counts.imported = static_cast<unsigned>(last_import_end - last_import_start);
  // A read error is no end of the file: the rest was never read.
  if (reader.input.read_failed) {
    show_error("Cannot read IMPORT file");
    counts.failed = true;
  }
  return counts;
}

void import_addresses() {
  if (db_access_mode != AccessMode::read_write) {
    show_error("Database has read only access");
    return;
  }
  run_import();
  commit_database();
}

// Only the addresses the import added go, and the numbers are given out
// again only when no address was added after them.
void undo_import() {
  if (last_import_start == 0) {
    show_error("Nothing to UNDO");
    return;
  }
  if (ask_yes_no("Do you want to UNDO the previous IMPORT (N/y)?", "", "NY") != 'Y') {
    show_info("Previous IMPORT NOT undone");
    return;
  }
  show_status("Deleting imported addresses from Database ...");
  // The Address Manager's undo keeps what it held: these deletes are not its.
  const UndoMemory kept = undo_memory;
  bool written = true;
  for (uint16_t n = last_import_end; n > last_import_start && written;) {
    --n;
    // One deleted since is passed over; one that cannot be written stops
    // the undo, whose remaining addresses stay to be undone again.
    if (delete_address(n) == AddressResult::disk_full) {
      written = false;
      last_import_end = static_cast<uint16_t>(n + 1);
    }
  }
  if (written) {
    if (control_record.next_address_number == last_import_end)
      control_record.next_address_number = last_import_start;
    last_import_end = last_import_start;
  }
  undo_memory = kept;
  written = commit_database() && written;
  show_status("");
  if (!written) {
    report_disk_full();
    return;
  }
  show_info("Previous IMPORT undone");
}
