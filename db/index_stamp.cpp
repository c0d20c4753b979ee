#include "db/index_stamp.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "db/db_state.h"
#include "platform/dos_file.h"
#include "platform/replace_file.h"

namespace {

constexpr char k_extension[] = ".QNC";
constexpr char k_first_line[] = "QNB Plus index stamp 1";
// Three lines of six numbers and the first: far less than this.
constexpr size_t k_most_bytes = 512;

// The index was found whole at this open.
bool whole = false;
// The stamp beside the database is known gone since the last write began,
// or was found matching the files at open and nothing has been written.
bool stamp_removed = false;
bool stamp_matched = false;

std::string stamp_path() { return db_path + k_extension; }

bool identities(DosFileIdentity (&ids)[3]) {
  const DosHandle handles[3] = {address_handle, key_handle, long_field_handle};
  for (int k = 0; k < 3; ++k)
    if (handles[k] == k_no_handle || !dos_file_identity(handles[k], &ids[k])) return false;
  return true;
}

std::string stamp_text(const DosFileIdentity (&ids)[3]) {
  std::string text = std::string(k_first_line) + "\n";
  for (int k = 0; k < 3; ++k) {
    char line[200];
    std::snprintf(line, sizeof line, "%d %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 "\n", k + 1,
                  ids[k].device, ids[k].inode, ids[k].size, ids[k].modified_ns, ids[k].changed_ns);
    text += line;
  }
  return text;
}

// The file's text, or "" when it is missing, unreadable or too long.
std::string read_stamp() {
  const DosHandle h = dos_open(stamp_path(), DosMode::read);
  if (h == k_no_handle) return "";
  char bytes[k_most_bytes + 1];
  const long got = dos_read_at(h, bytes, sizeof bytes, 0);
  dos_close(h);
  if (got <= 0 || static_cast<size_t>(got) > k_most_bytes) return "";
  return std::string(bytes, static_cast<size_t>(got));
}

}  // namespace

bool index_stamp_matches() {
  stamp_matched = false;
  if (stamp_removed) return false;
  DosFileIdentity ids[3];
  if (!identities(ids)) return false;
  const std::string text = read_stamp();
  // The whole text is compared with what the files would be stamped with
  // now: a damaged stamp cannot match.
  stamp_matched = !text.empty() && text == stamp_text(ids);
  return stamp_matched;
}

void note_database_write() {
  if (stamp_removed) return;
  // A stamp that cannot be removed still names the files as they were
  // before this write, so it cannot match them after it.
  (void)remove_file_durably(stamp_path());
  stamp_removed = true;
  stamp_matched = false;
}

void index_known_whole() { whole = true; }

void leave_index_stamp() {
  const bool may_stamp = whole && db_access_mode == AccessMode::read_write && !db_in_use_elsewhere;
  const bool matched = stamp_matched;
  reset_index_stamp_state();
  if (!may_stamp || matched) return;
  // What the stamp names must be on the disk before the stamp is.
  DosFileIdentity ids[3];
  if (!dos_fsync(address_handle) || key_handle == k_no_handle || !dos_fsync(key_handle) ||
      !dos_fsync(long_field_handle) || !identities(ids))
    return;
  const std::string text = stamp_text(ids);
  ReplaceFile file;
  (void)(file.begin(stamp_path()) && file.write(text.data(), text.size()) && file.commit());
}

void reset_index_stamp_state() {
  whole = false;
  stamp_removed = false;
  stamp_matched = false;
}
