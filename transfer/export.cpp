// Export Addresses: the addresses of a list, in list order, to a new file
// in the current transfer format.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

#include "db/address_codec.h"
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
// gave up.
DosHandle create_export_file(std::string& path) {
  for (;;) {
    show_prompt_line("Enter name of EXPORT file you want to create:");
    std::string name = db_dir;
    if (edit_path_line(name, true) == 0) return k_no_handle;
    while (!name.empty() && name.back() == '\\') name.pop_back();
    if (!name.empty() && !has_extension(name)) name += settings.transfer_extension;
    if (!name.empty() && dos_file_exists(name)) {
      if (!macro_active()) {
        signal_error();
        if (ask_yes_no("File already exists", "Do you want to overwrite it (N/y)?", "NY") != 'Y') continue;
      }
      dos_delete(name);
    }
    const DosHandle h = name.empty() ? k_no_handle : dos_create(name);
    if (h != k_no_handle) {
      path = name;
      return h;
    }
    show_error("Cannot create export file");
  }
}

void show_position(uint16_t p) { put_text(5, 32, format_text("%5u", static_cast<unsigned>(p))); }

// As fetch_address, through the cursor: a deleted address, or one that
// cannot be read, gives a form of spaces.
void fetch_listed(AddressScan& scan, uint16_t n, AddressForm& form) {
  if (scan.at(n)) {
    scan.fetch(form);
  } else {
    current_record = blank_address_record();
    form = blank_form();
  }
}

// Records go out in writes of up to k_out_block bytes; false when one fails.
constexpr size_t k_out_block = 64 * 1024;

bool flush_records(DosHandle out, std::string& pending) {
  const bool ok = pending.empty() || dos_write(out, pending.data(), pending.size()) == static_cast<long>(pending.size());
  pending.clear();
  return ok;
}

}  // namespace

void export_addresses() {
  if (is_lotus_format(settings)) {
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
  const DosHandle out = create_export_file(path);
  if (out == k_no_handle) return;
  if (!open_list(" the LIST you want to export:", ListRequirement::any, true, "", ListAccess::read)) {
    dos_close(out);
    return;
  }
  const bool key_file_closed = key_handle != k_no_handle;
  if (key_file_closed) {
    dos_close(key_handle);
    key_handle = k_no_handle;
  }

  draw_field_layout_screen(LayoutKind::export_records, "EXPORT ADDRESSES");
  const TransferFamily family = write_family(settings);
  RecordLayout layout = default_layout();
  if (field_layout_dialog(LayoutKind::export_records, family, is_quenby1_format(settings), layout) == 0) {
    dos_close(out);
    dos_delete(path);
  } else {
    const bool utf8 = export_as_utf8();
    AddressForm form = blank_form();
    const uint16_t count = list_count();
    put_text(5, 16, format_text("Export status:      0 out of %5u addresses exported", static_cast<unsigned>(count)));
    AddressScan scan;
    const bool scanning = scan.begin(true);
    std::string pending;
    uint16_t reached = 0;
    unsigned written = 0;
    bool disk_full = false;
    for (uint32_t p = 1; p <= count; ++p) {
      uint16_t position = static_cast<uint16_t>(p);
      const uint16_t n = list_address_at(position, 1);
      if (n == 0) break;
      p = position;
      if (scanning)
        fetch_listed(scan, n, form);
      else
        fetch_address(n, form);
      area.clear();
      write_record(family, form, layout, settings.field_delimiter, area);
      if (utf8) area = cp437_to_utf8(area);
      if (pending.size() + area.size() > k_out_block && !flush_records(out, pending)) {
        disk_full = true;
        break;
      }
      pending += area;
      reached = position;
      if (++written % 10 == 0) show_position(reached);
      if (check_interrupt("export")) break;
    }
    if (!disk_full && !flush_records(out, pending)) disk_full = true;
    if (disk_full) report_disk_full();
    show_position(reached);
    const char end_of_file = static_cast<char>(k_ctrl_z);
    if (dos_write(out, &end_of_file, 1) != 1 && !disk_full) report_disk_full();
    dos_close(out);
    show_info("Finished exporting list", box_line_for(dos_display_path(path)));
  }

  close_list();
  if (key_file_closed) {
    key_handle = open_database_file(2);
    if (key_handle == k_no_handle) fatal_error("Cannot reopen database file #2");
  }
}
