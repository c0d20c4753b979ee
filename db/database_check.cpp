#include "db/database_check.h"

#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "db/records.h"
#include "shell/messages.h"

namespace {

long size_of(DosHandle h) { return h == k_no_handle ? -1 : dos_file_size(h); }

}  // namespace

std::vector<std::string> database_counter_faults() {
  std::vector<std::string> faults;
  if (!read_control_record()) {
    faults.push_back("the control record cannot be read");
    return faults;
  }
  const unsigned addresses = control_record.next_address_number - 1u;
  const long address_bytes = size_of(address_handle);
  const long held = address_bytes > static_cast<long>(k_control_record_size)
                        ? (address_bytes - static_cast<long>(k_control_record_size)) /
                              static_cast<long>(k_address_record_size)
                        : 0;
  if (held < static_cast<long>(addresses))
    faults.push_back(format_text("the address file holds %ld of the %u addresses its counter names", held, addresses));
  if (addresses > control_record.max_addresses)
    faults.push_back(format_text("the address counter (%u) is past the database's size (%u)", addresses,
                                 static_cast<unsigned>(control_record.max_addresses)));
  const long long_bytes = size_of(long_field_handle);
  const long long_records =
      long_bytes > 0 ? (long_bytes + static_cast<long>(k_long_field_size) - 1) / static_cast<long>(k_long_field_size)
                     : 0;
  // A new database's blank record 1 waits to be overwritten by the first text.
  const bool as_installed = long_records <= 1 && control_record.next_long_field == 1;
  if (!as_installed && control_record.next_long_field <= static_cast<unsigned long>(long_records))
    faults.push_back(format_text("the long-field counter (%lu) is behind its file's %ld records",
                                 static_cast<unsigned long>(control_record.next_long_field), long_records));
  // The open closes a key file it found damaged; its length is looked at all the same.
  const DosHandle keys = key_handle != k_no_handle ? key_handle : dos_open(db_path + ".QN2", DosMode::read);
  if (keys != k_no_handle) {
    const long key_bytes = size_of(keys);
    const long table = static_cast<long>(control_record.key_table_size) * static_cast<long>(k_lastname_key_size);
    if (key_bytes != table)
      faults.push_back(format_text("the key file holds %ld bytes, not the %ld of its table", key_bytes, table));
    if (keys != key_handle) dos_close(keys);
  }
  return faults;
}
