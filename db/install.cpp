// Installing a new database: the installation screen with its checks, and
// the creation of the three files.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/database_lock.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "help/help_contexts.h"
#include "platform/ascii.h"
#include "shell/command_line.h"
#include "shell/field_editor.h"
#include "shell/macro.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_path_width = 65;
constexpr int k_number_width = 5;
constexpr unsigned k_min_addresses = 10;
constexpr size_t k_slots_per_write = 1024;

void draw_title() {
  clear_screen();
  center_text(2, "Quenby Plus");
  center_text(3, "DATABASE INSTALLATION");
  draw_box(1, 26, 4, 55);
}

void draw_installation_screen() {
  draw_title();
  put_text(7, 21, "Name of QNB Database (including path):");
  put_text(8, 10, "{" + std::string(k_path_width, ' ') + "}");
  put_text(10, 20, "Maximum number of addresses ------> {     }");
  show_edit_footer();
}

bool has_control_character(const std::string& name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
  return false;
}

bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The number field: 0 after a message (back to editing), else the count.
unsigned read_address_count(const char* field) {
  int i = 0;
  while (i < k_number_width && is_white(field[i])) ++i;
  unsigned long value = 0;
  while (i < k_number_width && field[i] >= '0' && field[i] <= '9')
    value = value * 10 + static_cast<unsigned>(field[i++] - '0');
  bool refused = false;
  if (value > k_max_address_number) {
    show_error("Maximum number of addresses is 65000");
    refused = true;
  }
  for (int k = 0; k < k_number_width; ++k) {
    if (!is_white(field[k]) && (field[k] < '0' || field[k] > '9')) {
      show_error("Invalid number of addresses");
      refused = true;
      break;
    }
  }
  if (refused) return 0;
  if (value < k_min_addresses) {
    show_error("Minimum number of addresses is 10");
    return 0;
  }
  return static_cast<unsigned>(value);
}

bool replacing_agreed() {
  // Deleting the files of a database another session has open would take
  // its addresses from under it.
  if (database_in_use(db_path)) {
    show_error(format_text(k_database_in_use, db_name.c_str()));
    return false;
  }
  // A macro must run the same whatever the disk holds, so it replaces.
  if (macro_active() || !file_exists(db_path + ".QN1")) return true;
  signal_error();
  if (ask_yes_no("An QNB Database by this name already exists", "Do you want to overwrite it (N/y)?", "NY") != 'Y')
    return false;
  return ask_yes_no("All existing addresses in this QNB Database will be destroyed", "Do you want to continue (N/y)?",
                    "NY") == 'Y';
}


// Deletes any file of that name and creates it afresh.
DosHandle fresh_file(int k) {
  const std::string path = db_path + ".QN" + static_cast<char>('0' + k);
  dos_delete(path);
  return dos_create(path);
}

bool write_all(DosHandle h, const void* data, size_t size) {
  return dos_write(h, data, size) == static_cast<long>(size);
}

bool write_empty_key_table(DosHandle h, uint16_t slots) {
  const LastnameKeyBlock slot = encode_lastname_key(empty_lastname_key());
  std::vector<uint8_t> chunk;
  chunk.reserve(k_slots_per_write * slot.size());
  for (size_t i = 0; i < k_slots_per_write; ++i) chunk.insert(chunk.end(), slot.begin(), slot.end());
  for (size_t done = 0; done < slots;) {
    const size_t n = std::min(k_slots_per_write, static_cast<size_t>(slots) - done);
    if (!write_all(h, chunk.data(), n * slot.size())) return false;
    done += n;
  }
  return true;
}

}  // namespace

uint32_t install_space_needed(uint16_t addresses) {
  return static_cast<uint32_t>(k_control_record_size) +
         static_cast<uint32_t>(k_lastname_key_size + k_address_record_size) * addresses;
}

bool drive_free_space(const std::string& dir, uint64_t* free_bytes) {
  uint64_t total = 0;
  if (!dos_disk_space(dir, free_bytes, &total)) {
    show_error("Cannot read the designated drive");
    return false;
  }
  return true;
}

void install_database() {
  help_context = help_screen::install_database;
  const std::string old_path = db_path;
  const std::string old_dir = db_dir;
  const std::string old_name = db_name;
  auto give_up = [&] {
    db_path = old_path;
    db_dir = old_dir;
    db_name = old_name;
  };

  draw_installation_screen();
  char buffer[k_path_width + k_number_width];
  fill_blanks(buffer, sizeof buffer);
  std::memcpy(buffer, db_path.data(), std::min(db_path.size(), static_cast<size_t>(k_path_width)));
  FieldTable& t = field_table;
  t.field_count = 2;
  t.field[1] = FieldSpec{8, 11, k_path_width, 0};
  t.field[2] = FieldSpec{10, 57, k_number_width, k_path_width};
  t.total_length = k_path_width + k_number_width;
  t.current_field = 1;
  t.cursor_offset = 0;
  draw_fields(buffer, sizeof buffer);

  unsigned count = 0;
  for (;;) {
    if (edit_fields(buffer, sizeof buffer, KeySet(1, key_byte(key::end))) == key::esc) {
      give_up();
      return;
    }
    if (buffer[0] == ' ') {
      show_error("Name of QNB Database is invalid");
      continue;
    }
    std::string name(buffer, k_path_width);
    name.erase(name.find_last_not_of(' ') + 1);
    // Cut at its blank, the name would install another database in another
    // directory than the one typed.
    if (name.find(' ') != std::string::npos) {
      show_error("Name of QNB Database is invalid", blank_name_hint(name, 74));
      continue;
    }
    // A control character would make a file name no listing shows as typed.
    if (has_control_character(name)) {
      show_error("Name of QNB Database is invalid");
      continue;
    }
    db_path = ascii_upcased(name);
    split_database_path();
    // A directory alone would make files of the extensions only, which no
    // picker shows.
    if (db_name.empty()) {
      show_error("Name of QNB Database is invalid");
      continue;
    }
    count = read_address_count(buffer + k_path_width);
    if (count == 0 || !replacing_agreed()) continue;

    show_info("Make sure the drive is ready");
    if (start_options.check_disk_space) {
      uint64_t free_bytes = 0;
      if (!drive_free_space(db_dir, &free_bytes)) {
        give_up();
        return;
      }
      if (free_bytes < install_space_needed(static_cast<uint16_t>(count))) {
        show_error("Insufficient disk space available for QNB Database of this size");
        continue;
      }
    }
    break;
  }

  draw_title();
  center_text(12, "Installing QNB Database ....");
  if (ascii_upcased(old_path) != db_path) settings_changed = true;
  max_addresses = static_cast<uint16_t>(count);
  key_table_size = max_addresses;
  if (!create_database_files()) {
    // The commonest cause, a directory mistyped, is named, so the user
    // knows what to make or correct.
    const std::string missing =
        dos_directory_exists(db_dir) ? std::string() : box_line_for(dos_display_path(db_dir), "Directory not found: ");
    show_error("Unable to install QNB Database", missing);
    db_open = false;
    return;
  }
  db_open = open_database_files();
  show_info("QNB Database installed");
}

bool create_database_files() {
  close_database();

  DosHandle h = fresh_file(1);
  if (h == k_no_handle) return false;
  control_record = new_control_record(max_addresses);
  control_record.key_table_size = key_table_size;
  const ControlBlock control = encode_control_record(control_record);
  bool ok = write_all(h, control.data(), control.size());
  dos_close(h);
  if (!ok) return false;

  h = fresh_file(2);
  if (h == k_no_handle) return false;
  ok = write_empty_key_table(h, key_table_size);
  dos_close(h);
  if (!ok) return false;

  h = fresh_file(3);
  if (h == k_no_handle) return false;
  LongFieldRecord blank;
  blank.text.fill(' ');
  const LongFieldBlock first = encode_long_field(blank);
  ok = write_all(h, first.data(), first.size());
  dos_close(h);
  return ok;
}
