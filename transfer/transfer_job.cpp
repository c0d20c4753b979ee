// The unattended import and export of today's formats.
#include "transfer/transfer_job.h"

#include <vector>

#include "db/address_operations.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/record_memory.h"
#include "db/records.h"
#include "lists/list_file.h"
#include "platform/dos_file.h"
#include "platform/replace_file.h"
#include "transfer/charset.h"
#include "transfer/column_memory.h"
#include "transfer/import_log.h"
#include "transfer/import_reader.h"
#include "transfer/list_export.h"

bool today_family_named(const std::string& name, TransferFamily& family) {
  for (const TodayFormat& f : k_today_format)
    if (name == f.setting) {
      family = f.family;
      return true;
    }
  return false;
}

TransferJobResult import_today_file(const std::string& path, TransferFamily family, DuplicatePolicy duplicates,
                                    const TransferProgress& progress) {
  TransferJobResult result;
  if (!db_open) {
    result.error = "No database open";
    return result;
  }
  if (db_access_mode != AccessMode::read_write) {
    result.error = "Database has read only access";
    return result;
  }
  const DosHandle h = dos_open(path, DosMode::read);
  if (h == k_no_handle) {
    result.error = "Cannot open IMPORT file";
    return result;
  }
  const RowFormat format = family == TransferFamily::vcard ? RowFormat::vcard : RowFormat::csv;
  const auto rewind = [h] {
    dos_seek(h, 0);
    return input_from_handle(h);
  };
  const RowSurvey survey = survey_rows(format, rewind);
  if (!survey.error.empty()) {
    dos_close(h);
    result.error = survey.error;
    return result;
  }
  std::vector<int> map = remembered_column_map(survey.columns);
  if (map.empty()) map = default_column_map(survey.columns);
  ImportReader reader;
  start_row_import(reader, format, survey, std::move(map), rewind());

  last_import_start = control_record.next_address_number;
  last_import_end = last_import_start;
  struct Cut {
    uint16_t number;
    ImportLogEntry entry;
  };
  std::vector<Cut> cut;
  AddressForm form;
  StoreBatch batch;
  StoreRules rules;
  rules.check_duplicates = settings.import_duplicate_checking != 0;
  rules.keep_duplicate = duplicates == DuplicatePolicy::add ? +[](void*) { return true; } : +[](void*) { return false; };
  rules.batch = &batch;
  result.ok = true;
  const RecordLayout unused = default_layout();
  {
  const RecordMemoryScope memory;
  for (;;) {
    const ReadOutcome got = read_import_address(reader, unused, form);
    if (got == ReadOutcome::error) {
      result.ok = false;
      result.error = reader.rows.error;
    }
    if (got != ReadOutcome::address) break;
    if (batch_next_number(batch) > k_max_address_number) {
      result.ok = false;
      result.error = "Database limit reached - 65,000 addresses";
      break;
    }
    uint16_t number = 0;
    const AddressResult stored = store_new_address(form, &number, rules);
    if (progress) progress(reader.rows.record, survey.rows);
    if (stored == AddressResult::duplicate_refused) continue;
    if (stored != AddressResult::stored) {
      result.ok = false;
      result.error = "Disk is full";
      break;
    }
    for (const CutValue& c : reader.cuts)
      cut.push_back({number, {reader.rows.record, reader.rows.line, reader.columns[c.column], c.value}});
  }
  if (!flush_store_batch(batch) && result.ok) {
    result.ok = false;
    result.error = "Disk is full";
  }
  }
  // What reached the file: a batch that could not be written is not there.
  last_import_end = control_record.next_address_number;
  result.addresses = static_cast<unsigned>(last_import_end - last_import_start);
  std::vector<ImportLogEntry> written;
  for (const Cut& c : cut)
    if (c.number < last_import_end) written.push_back(c.entry);
  dos_close(h);
  commit_database();
  result.cut_values = written.size();
  if (!written.empty()) {
    result.log_path = import_log_path(path);
    if (!write_import_log(result.log_path, path, written) && result.ok) {
      result.ok = false;
      result.error = "Cannot write IMPORT.LOG";
    }
  }
  return result;
}

TransferJobResult export_today_file(const std::string& path, TransferFamily family, const RecordLayout& layout,
                                    const TransferProgress& progress) {
  TransferJobResult result;
  ReplaceFile file;
  if (!file.begin(path)) {
    result.error = "Cannot create export file";
    return result;
  }
  ListExport job;
  job.family = family;
  job.layout = layout;
  job.write = [&file](const std::string& bytes) { return file.write(bytes.data(), bytes.size()); };
  const uint16_t count = list_count();
  job.after_record = [&progress, count](uint16_t position, unsigned) {
    if (progress) progress(position, count);
    return false;
  };
  const std::string preamble = export_preamble(family, layout, !export_as_utf8());
  if (!preamble.empty() && !file.write(preamble.data(), preamble.size())) {
    result.error = "Disk is full";
    return result;
  }
  const ListExportResult done = export_list_records(job);
  if (done.write_failed) {
    result.error = "Disk is full";
    return result;
  }
  if (!file.commit()) {
    result.error = "Cannot write the EXPORT file";
    return result;
  }
  result.ok = true;
  result.addresses = done.written;
  return result;
}
