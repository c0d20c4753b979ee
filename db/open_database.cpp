// Opening a database by name or from the picker, the checks of its files,
// closing it and committing a batch of changes.
#include <string>

#include "db/database.h"
#include "db/database_lock.h"
#include "db/db_state.h"
#include "db/index_stamp.h"
#include "db/lastname_check.h"
#include "db/record_io.h"
#include "help/help_contexts.h"
#include "platform/ascii.h"
#include "platform/replace_file.h"
#include "shell/field_editor.h"
#include "shell/file_names.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

constexpr size_t k_max_name = 8;


// A "/" typed on Linux is a separator as good as "\".
bool wants_picker(const std::string& path) {
  return path.empty() || path[0] == ' ' || path.back() == '\\' || path.back() == '/' || path.back() == ':';
}

bool on_floppy(const std::string& path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char d = ascii_upcased(path.substr(0, 1))[0];
  return d == 'A' || d == 'B';
}

void close_handle(DosHandle& h) {
  if (h != k_no_handle) dos_close(h);
  h = k_no_handle;
}

// A next_address_number of 0 or past the last possible address cannot come
// from a database of ours; opening it would make every count wrong.
bool control_record_usable() {
  return control_record.format_mark == k_format_mark && control_record.next_address_number >= 1 &&
         control_record.next_address_number <= k_max_address_number + 1u;
}

// Long fields are appended at next_long_field. Set below the records the
// file holds, new texts would overwrite other addresses' lines; the file's
// end is the truth then. Far past it, the counter is damage: writing there
// would grow the file towards 4 GB. A little past it is a file whose length
// DOS never recorded after a crash.
constexpr uint32_t k_long_field_slack = 5u * k_max_address_number;

bool long_field_counter_usable() {
  const long size = dos_file_size(long_field_handle);
  if (size < 0) return false;
  const uint64_t records = (static_cast<uint64_t>(size) + k_long_field_size - 1) / k_long_field_size;
  if (records >= UINT32_MAX) return false;
  // A new database's blank record 1 waits to be overwritten by the first text.
  const bool as_installed = records <= 1 && control_record.next_long_field == 1;
  if (control_record.next_long_field <= records && !as_installed)
    control_record.next_long_field = static_cast<uint32_t>(records + 1);
  return control_record.next_long_field <= records + 1 + k_long_field_slack;
}

}  // namespace

DosHandle open_database_file(int k) {
  const std::string path = db_path + ".QN" + static_cast<char>('0' + k);
  return dos_open(path, db_access_mode == AccessMode::read_only ? DosMode::read : DosMode::read_write);
}

void split_database_path() {
  std::string& path = db_path;
  path.erase(path.find_last_not_of(' ') + 1);
  for (char& c : path)
    if (c == '/') c = '\\';
  const size_t slash = path.rfind('\\');
  if (slash != std::string::npos) {
    db_dir = path.substr(0, slash + 1);
  } else if (path.size() >= 2 && path[1] == ':') {
    db_dir = path.substr(0, 2);
  } else {
    db_dir.clear();
  }
  db_name = path.substr(db_dir.size());
  if (db_name.size() > k_max_name) {
    show_error("WARNING: Database name too long - truncated to 8 characters");
    db_name.resize(k_max_name);
    path = db_dir + db_name;
  }
}

OpenResult open_database(bool ask) {
  help_context = help_screen::open_database;
  const std::string before = ascii_upcased(db_path);
  current_list_name.clear();
  current_form_name.clear();
  if (ask) {
    show_prompt_line("Enter name of QNB Database (including drive and path):");
    if (edit_path_line(db_path, false) == 0) return OpenResult::escaped;
  }
  if (wants_picker(db_path)) {
    // A name that starts with a blank names no directory: the current one is taken.
    const std::string dir = !db_path.empty() && db_path[0] == ' ' ? std::string() : db_path;
    std::string target;
    if (ask_file_name(dir, target, ".QN1", k_pick_existing, 12, " DATABASE you wish to open") != 1)
      return OpenResult::escaped;
    const size_t dot = target.rfind('.');
    db_path = dot == std::string::npos ? target : target.substr(0, dot);
  }
  db_path = ascii_upcased(db_path);
  split_database_path();
  if (db_path != before) settings_changed = true;
  db_open = open_database_files();
  return db_open ? OpenResult::opened : OpenResult::not_opened;
}

bool open_database_files(AccessMode wanted) {
  reset_index_stamp_state();
  // One database at a time: whatever was open is closed, also when this
  // open fails.
  close_database();
  db_access_mode = wanted;
  db_in_use_elsewhere = false;
  address_handle = open_database_file(1);
  // A directory or FIFO in its place would not open read-only either.
  if (address_handle == k_no_handle && dos_error_not_a_file()) {
    show_error("Cannot open database file #1");
    return false;
  }
  if (address_handle == k_no_handle && dos_error() == k_dos_access_denied) {
    if (ask_yes_no(format_text("QNB Database %s has read only access", db_name.c_str()),
                   "Do you want to open it (Y/n)?", "YN") != 'Y')
      return false;
    db_access_mode = AccessMode::read_only;
    address_handle = open_database_file(1);
    if (address_handle == k_no_handle) {
      // Not even readable: installing over it is not what the user asked.
      show_error("Cannot open database file #1");
      return false;
    }
  }
  if (address_handle == k_no_handle) {
    if (ask_yes_no(format_text("QNB Database %s not found", db_name.c_str()), "Do you want to install it (Y/n)?",
                   "YN") != 'Y')
      return false;
    install_database();
    return db_open;
  }
  // Two sessions writing one database would each write back a control record
  // the other has moved past, and lose addresses.
  if (db_access_mode == AccessMode::read_write && lock_database(db_path) == LockOutcome::in_use) {
    close_handle(address_handle);
    if (ask_yes_no(format_text(k_database_in_use, db_name.c_str()), k_open_read_only_question, "YN") != 'Y')
      return false;
    db_access_mode = AccessMode::read_only;
    db_in_use_elsewhere = true;
    address_handle = open_database_file(1);
    if (address_handle == k_no_handle) {
      show_error("Cannot open database file #1");
      return false;
    }
  }

  show_status("Opening QNB database ....");
  if (!read_control_record()) {
    show_status("");
    close_database();
    return false;
  }
  if (!control_record_usable()) {
    show_status("");
    show_error("DATABASE is not compatible with QNB Plus");
    close_database();
    return false;
  }
  last_import_start = 0;
  address_count = static_cast<uint16_t>(control_record.next_address_number - 1);
  max_addresses = control_record.max_addresses;
  key_table_size = control_record.key_table_size;

  key_handle = open_database_file(2);
  if (key_handle == k_no_handle) {
    show_info("No keys file found for this QNB Plus Database");
    show_info("Duplicate checking and fast search on lastname are disabled");
    settings.duplicate_checking = 0;
    settings.import_duplicate_checking = 0;
  }
  long_field_handle = open_database_file(3);
  if (long_field_handle == k_no_handle) {
    show_status("");
    show_error("Cannot open database file #3");
    close_database();
    return false;
  }
  const uint32_t long_field_counter = control_record.next_long_field;
  if (!long_field_counter_usable()) {
    show_status("");
    show_error("DATABASE is not compatible with QNB Plus");
    close_database();
    return false;
  }
  // Raised in memory only, the counter would fall back at the next reading of
  // the control record (every manager's entry) and new lines would overwrite
  // old ones again.
  if (control_record.next_long_field != long_field_counter && db_access_mode == AccessMode::read_write &&
      !write_control_record()) {
    show_status("");
    report_disk_full();
    close_database();
    return false;
  }
  // New lists, forms and work files a stopped session left half written.
  if (db_access_mode == AccessMode::read_write) remove_stale_work_files(db_dir);
  // A stop in the middle of a change can leave a key naming an address the
  // file does not hold as that name's.
  // Files as a clean close left them need no check.
  const bool keys_whole = index_stamp_matches() || lastname_index_whole();
  show_status("");
  if (!keys_whole) repair_lastname_index();
  if (key_handle != k_no_handle) index_known_whole();
  if (on_floppy(db_path)) show_info("DO NOT REMOVE FLOPPY DISKETTE UNTIL YOU EXIT FROM QNB");
  return true;
}

void close_database() {
  leave_index_stamp();
  close_handle(address_handle);
  close_handle(key_handle);
  close_handle(long_field_handle);
  unlock_database();
  db_open = false;
}

bool commit_database() {
  if (address_handle == k_no_handle) return true;
  ++control_record.change_counter;
  // On the disk before the handles close: a power cut after the commit
  // must not take back what it reported done.
  bool durable = write_control_record() && dos_fsync(address_handle) && dos_fsync(long_field_handle);
  if (key_handle != k_no_handle) durable = dos_fsync(key_handle) && durable;
  if (!durable) report_disk_full();
  // Closing makes the host record the files' lengths, as DOS did.
  close_handle(address_handle);
  address_handle = open_database_file(1);
  if (address_handle == k_no_handle) fatal_error("Cannot reopen database file #1");
  close_handle(long_field_handle);
  long_field_handle = open_database_file(3);
  if (long_field_handle == k_no_handle) fatal_error("Cannot reopen database file #3");
  return durable;
}
