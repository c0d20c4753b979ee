// import and export: the Transfer Manager's Import Addresses (with the
// review screen's END at once) and Export Addresses, on files named on the
// command line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/output_file.h"
#include "cli/session.h"
#include "db/database.h"
#include "db/db_state.h"
#include "lists/list_file.h"
#include "platform/ascii.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "transfer/charset.h"
#include "transfer/list_export.h"
#include "transfer/field_layout.h"
#include "transfer/import.h"
#include "transfer/transfer_format.h"
#include "transfer/import_log.h"
#include "transfer/import_reader.h"
#include "transfer/transfer_input.h"
#include "transfer/transfer_job.h"
#include "transfer/transfer_state.h"

namespace {

struct FormatName {
  const char* name;
  char key;  // on the TRANSFER FILE FORMAT menu
};

constexpr FormatName k_format_names[] = {
    {"wordperfect", 'A'}, {"word", 'B'},      {"multimate", 'C'}, {"wordstar", 'D'},
    {"lotus", 'E'},       {"symphony", 'F'},  {"dbase", 'G'},     {"framework", 'H'},
    {"fixed", 'I'},       {"comma", 'J'},     {"quenby1", 'K'},
};

std::string extension_of(const std::string& file) {
  const size_t slash = file.rfind('/');
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return ascii_upcased(file.substr(dot));
}

// The format from --format or the file's extension, else the one chosen on
// the TRANSFER FILE FORMAT menu; the DOS ones are set in the settings (in
// memory only). today: the format of today's programs, or nullptr.
int choose_format(const Job& job, const std::string& file, const TodayFormat*& today) {
  today = current_today_format();
  std::string name = job.option("format");
  if (name.empty()) {
    const std::string ext = extension_of(file);
    if (ext == ".WK1") name = "lotus";
    else if (ext == ".TXT") name = "fixed";
    else if (ext == ".CSV") name = "csv";
    else if (ext == ".VCF") name = "vcard";
    else return k_exit_ok;
  }
  for (const TodayFormat& f : k_today_format)
    if (name == f.setting) {
      today = &f;
      return k_exit_ok;
    }
  for (const FormatName& f : k_format_names)
    if (name == f.name) {
      set_transfer_format(settings, f.key);
      today = nullptr;
      return k_exit_ok;
    }
  return usage_error(job, "unknown format '" + name +
                              "' (wordperfect, word, multimate, wordstar, lotus, symphony, dbase, framework, "
                              "fixed, comma, quenby1, csv, vcard)");
}

// --fields into the layout screen's boxes: the box of each field holds its
// place in the record (for a worksheet import, its column letter).
int layout_from_option(const Job& job, LayoutKind kind, TransferFamily family, RecordLayout& layout) {
  LayoutScreen boxes = layout_screen("");
  const bool quenby1 = is_quenby1_format(settings);
  std::string text = job.option("fields");
  if (job.has("fields") && quenby1) return usage_error(job, "quenby1 records have a fixed field order");
  if (!job.has("fields") && kind == LayoutKind::worksheet_import) text = "A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U";
  if (!text.empty()) {
    std::vector<std::string> items;
    size_t from = 0;
    for (;;) {
      const size_t comma = text.find(',', from);
      items.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    if (items.size() > static_cast<size_t>(k_address_fields))
      return usage_error(job, "--fields names more than 21 fields");
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string& item = items[i];
      if (kind == LayoutKind::worksheet_import) {
        // The column of field i + 1.
        if (item.size() > 2) return usage_error(job, "Invalid column letter");
        std::memcpy(boxes.data() + i * 3, item.data(), item.size());
        continue;
      }
      if (item.empty() || item.size() > 2 || item.find_first_not_of("0123456789") != std::string::npos)
        return usage_error(job, "Invalid field number");
      const int field = std::stoi(item);
      if (field < 1 || field > k_address_fields) return usage_error(job, "Invalid field number");
      char place[4];
      std::snprintf(place, sizeof place, "%2d", static_cast<int>(i + 1));
      std::memcpy(boxes.data() + (field - 1) * 3, place, 2);
    }
  }
  const char* error = nullptr;
  if (!layout_from_boxes(kind, family, quenby1, boxes, layout, &error)) return usage_error(job, error);
  if (layout.count == 0) return usage_error(job, "--fields names no field");
  return k_exit_ok;
}

// The whole of standard input: the import reads its file twice.
bool read_all(int fd, std::string& bytes) {
  char block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(block, static_cast<size_t>(n));
  }
}

// Standard input into a file of its own in the current directory, for the
// readers of today's formats, which open a file by name (IMPORT.LOG then
// goes to the current directory). Removed when the job ends.
struct SpooledInput {
  std::string path;
  ~SpooledInput() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

bool spool(const std::string& bytes, const char* extension, SpooledInput& spooled) {
  spooled.path = ".qnb-input-" + std::to_string(::getpid()) + extension;
  const int fd = ::open(spooled.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    spooled.path.clear();
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0 && done == bytes.size();
}

int import_today(Job& job, const TodayFormat& today, const std::string& file, const std::string& input) {
  SpooledInput spooled;
  std::string path = file;
  if (file == "-") {
    if (!spool(input, today.extension, spooled)) return job_error(job, k_exit_failed, "cannot keep standard input");
    path = spooled.path;
  }
  const std::string duplicates = job.option("duplicates");
  if (duplicates == "skip") settings.import_duplicate_checking = 1;
  if (duplicates == "add") settings.import_duplicate_checking = 0;
  const TransferJobResult r = import_today_file(path, today.family, DuplicatePolicy::skip,
                                                [](uint64_t done, uint64_t total) { report_progress(done, total); });
  clear_progress();
  if (!r.error.empty()) show_error(r.error);
  std::string summary = "imported " + counted(r.addresses, "address", "addresses");
  job_summary(job, summary);
  if (r.cut_values > 0) job_summary(job, cut_values_text(r.cut_values));
  return r.ok ? k_exit_ok : k_exit_failed;
}

}  // namespace

int run_import(Job& job) {
  const std::string file = job.operands[1];
  const std::string duplicates = job.option("duplicates");
  if (job.has("duplicates") && duplicates != "skip" && duplicates != "add")
    return usage_error(job, "--duplicates takes skip or add");
  begin_session(job, "importing");
  const TodayFormat* today = nullptr;
  if (const int code = choose_format(job, file, today); code != k_exit_ok) return end_session(job, code);
  if (today && job.has("fields")) return end_session(job, usage_error(job, "the columns of csv and vcard files are mapped by their names"));
  const bool worksheet = !today && is_lotus_format(settings);
  const LayoutKind kind = worksheet ? LayoutKind::worksheet_import : LayoutKind::import_records;
  const TransferFamily family = worksheet ? TransferFamily::worksheet : write_family(settings);
  RecordLayout layout = default_layout();
  if (!today) {
    if (const int code = layout_from_option(job, kind, family, layout); code != k_exit_ok) return end_session(job, code);
  }

  std::string input;
  int fd = -1;
  if (file == "-") {
    if (!read_all(0, input)) return end_session(job, job_error(job, k_exit_failed, "cannot read standard input"));
  } else {
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return end_session(job, job_error(job, k_exit_failed, "cannot open " + file + ": " + std::strerror(errno)));
  }
  int code = open_named_database(job, job.operands[0], DatabaseUse::writes);
  if (code == k_exit_ok && db_access_mode != AccessMode::read_write) {
    show_error("Database has read only access");
    code = k_exit_failed;
  }
  ImportHooks hooks;
  hooks.duplicates = duplicates == "skip" || (duplicates.empty() && settings.import_duplicate_checking != 0);
  hooks.skip_duplicates = true;
  if (code == k_exit_ok && hooks.duplicates && key_handle == k_no_handle) {
    show_error("Duplicate checking is disabled");
    code = k_exit_failed;
  }
  if (code != k_exit_ok) {
    if (fd >= 0) ::close(fd);
    return end_session(job, code);
  }
  if (today) {
    if (fd >= 0) ::close(fd);
    return end_session(job, import_today(job, *today, file, input));
  }
  ImportReader reader;
  start_import(reader, family, settings.field_delimiter, settings.record_delimiter, [fd, &input] {
    if (fd < 0) return input_from_bytes(input);
    ::lseek(fd, 0, SEEK_SET);
    return input_from_handle(fd);
  });
  std::vector<ImportCut> no_cuts;
  const ImportCounts counts = import_records(reader, layout, hooks, no_cuts);
  if (fd >= 0) ::close(fd);
  commit_database();
  clear_progress();
  std::string summary = "imported " + counted(counts.imported, "address", "addresses");
  if (counts.duplicates > 0) summary += ", " + counted(counts.duplicates, "duplicate", "duplicates") + " skipped";
  job_summary(job, summary);
  return end_session(job, counts.failed ? k_exit_failed : k_exit_ok);
}

int run_export(Job& job) {
  const std::string file = job.operands[2];
  begin_session(job, "exporting");
  const TodayFormat* today = nullptr;
  if (const int code = choose_format(job, file, today); code != k_exit_ok) return end_session(job, code);
  if (!today && is_lotus_format(settings)) settings.field_delimiter = ',';
  ListExport job_of_list;
  job_of_list.family = today ? today->family : write_family(settings);
  job_of_list.delimiter = settings.field_delimiter;
  job_of_list.utf8 = export_as_utf8();
  job_of_list.layout = default_layout();
  if (job_of_list.family == TransferFamily::vcard && job.has("fields"))
    return end_session(job, usage_error(job, "a vCard holds every field"));
  if (job_of_list.family != TransferFamily::vcard) {
    const TransferFamily layout_family = today ? TransferFamily::comma : job_of_list.family;
    if (const int code = layout_from_option(job, LayoutKind::export_records, layout_family, job_of_list.layout);
        code != k_exit_ok)
      return end_session(job, code);
  }
  int code = open_named_database(job, job.operands[0], DatabaseUse::reads);
  std::string path;
  if (code != k_exit_ok || !list_path(job, job.operands[1], path, code)) return end_session(job, code);
  if (!dos_file_exists(path))
    return end_session(job, job_error(job, k_exit_failed, "no list " + bare_list_name(path) + " in " + db_dir));
  if (!open_list("", ListRequirement::any, true, path, ListAccess::read)) return end_session(job, k_exit_failed);
  OutputFile out;
  if (!out.open(job, file)) return end_session(job, k_exit_failed);
  const DosHandle h = out.handle();
  job_of_list.write = [h](const std::string& bytes) {
    return dos_write(h, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
  };
  const uint16_t count = list_count();
  job_of_list.after_record = [count](uint16_t position, unsigned) {
    report_progress(position, count);
    return false;
  };
  // The comma file with a header is UTF-8 with a byte-order mark for the
  // spreadsheets, as the screen writes it.
  const std::string preamble = export_preamble(job_of_list.family, job_of_list.layout, !job_of_list.utf8);
  bool written = preamble.empty() || job_of_list.write(preamble);
  const ListExportResult result = written ? export_list_records(job_of_list) : ListExportResult{0, 0, true};
  written = written && !result.write_failed && job_of_list.write(export_postamble(job_of_list.family));
  close_list();
  if (!written) report_disk_full();
  if (!written || batch_errors() > 0 || !out.finish(job)) return end_session(job, k_exit_failed);
  job_summary(job, "exported " + counted(result.written, "address", "addresses") + " of list " + bare_list_name(path) +
                       " to " + (out.to_standard_output() ? std::string("standard output") : file));
  return end_session(job, k_exit_ok);
}
