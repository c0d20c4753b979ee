// Export Addresses: the addresses of a list, in list order, to a new file
// in the current transfer format.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

#include "db/address_codec.h"
#include "platform/replace_file.h"
#include "db/address_scan.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "db/records.h"
#include "lists/list_file.h"
#include "shell/field_editor.h"
#include "shell/macro.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"
#include "transfer/charset.h"
#include "transfer/field_layout.h"
#include "transfer/list_export.h"
#include "transfer/text_records.h"
#include "transfer/transfer_format.h"
#include "transfer/transfer_manager.h"

namespace {

constexpr size_t k_record_area = 4000;

// The name of the file's last part, after its directory.
bool has_extension(const std::string& path) {
  const size_t last = path.find_last_of("\\/:");
  return path.find('.', last == std::string::npos ? 0 : last + 1) != std::string::npos;
}

// Asks for the export file until one is created; k_no_handle when the user
// gave up. The file is written beside an old one of that name, which stays
// until the export is complete; a symlink there is replaced, never followed.
DosHandle create_export_file(std::string& path, ReplaceFile& replace) {
  for (;;) {
    show_prompt_line("Enter name of EXPORT file you want to create:");
    std::string name = db_dir;
    if (edit_path_line(name, true) == 0) return k_no_handle;
    while (!name.empty() && name.back() == '\\') name.pop_back();
    if (!name.empty() && !has_extension(name)) name += current_extension(settings);
    if (!name.empty() && dos_file_exists(name)) {
      if (!macro_active()) {
        signal_error();
        if (ask_yes_no("File already exists", "Do you want to overwrite it (N/y)?", "NY") != 'Y') continue;
      }
    }
    if (!name.empty() && replace.begin(name)) {
      path = name;
      return replace.handle();
    }
    show_error("Cannot create export file");
  }
}

void show_position(uint16_t p) { put_text(5, 32, format_text("%5u", static_cast<unsigned>(p))); }

}  // namespace

void export_addresses() {
  const TodayFormat* today = current_today_format();
  if (!today && is_lotus_format(settings)) {
    settings.field_delimiter = ',';
    std::memcpy(settings.transfer_extension, ".prn", 5);
  }
  std::string area;
  try {
    area.reserve(k_record_area);
  } catch (const std::bad_alloc&) {
    show_error("Out of memory");
    return;
  }
  std::string path;
  // The file appears only once it is whole: a stop, ESC or a full disk
  // leaves the old one of that name, or none.
  ReplaceFile replace;
  if (create_export_file(path, replace) == k_no_handle) return;
  if (!open_list(" the LIST you want to export:", ListRequirement::any, true, "", ListAccess::read)) return;
  const bool key_file_closed = key_handle != k_no_handle;
  if (key_file_closed) {
    dos_close(key_handle);
    key_handle = k_no_handle;
  }

  ListExport job;
  job.family = today ? today->family : write_family(settings);
  job.layout = default_layout();
  job.delimiter = settings.field_delimiter;
  job.utf8 = export_as_utf8();
  bool laid_out = true;
  if (job.family != TransferFamily::vcard) {
    draw_field_layout_screen(LayoutKind::export_records, "EXPORT ADDRESSES");
    const TransferFamily layout_family = today ? TransferFamily::comma : job.family;
    laid_out = field_layout_dialog(LayoutKind::export_records, layout_family, !today && is_quenby1_format(settings),
                                   job.layout) != 0;
  }
  if (!laid_out) {
    replace.abandon();
  } else {
    const uint16_t count = list_count();
    put_text(5, 16, format_text("Export status:      0 out of %5u addresses exported", static_cast<unsigned>(count)));
    job.write = [&](const std::string& bytes) { return replace.write(bytes.data(), bytes.size()); };
    job.after_record = [](uint16_t position, unsigned written) {
      if (written % 10 == 0) show_position(position);
      return check_interrupt("export");
    };
    // The comma file with a header is UTF-8 with a byte-order mark for the
    // spreadsheets, without one when UTF-8 is asked for by name.
    const std::string preamble = export_preamble(job.family, job.layout, !job.utf8);
    const bool started = preamble.empty() || job.write(preamble);
    const ListExportResult result = started ? export_list_records(job) : ListExportResult{0, 0, true};
    show_position(result.reached);
    const std::string end = export_postamble(job.family);
    const bool written = !result.write_failed && (end.empty() || replace.write(end.data(), end.size()));
    if (!written) {
      report_disk_full();
      replace.abandon();
    } else if (!replace.commit()) {
      show_error("Cannot write the EXPORT file");
    } else {
      show_info("Finished exporting list", box_line_for(dos_display_path(path)));
    }
  }

  close_list();
  if (key_file_closed) {
    key_handle = open_database_file(2);
    if (key_handle == k_no_handle) fatal_error("Cannot reopen database file #2");
  }
}
