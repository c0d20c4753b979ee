#include "db/database_lock.h"

#include "db/db_state.h"
#include "platform/dos_file.h"

namespace {

// Its own handle, so that the commit's reopening of the address file keeps it.
DosHandle open_lock_handle(const std::string& path) { return dos_open(path + ".QN1", DosMode::read); }

}  // namespace

LockOutcome lock_database(const std::string& path) {
  unlock_database();
  const DosHandle h = open_lock_handle(path);
  if (h == k_no_handle) return LockOutcome::none;
  if (dos_lock(h)) {
    lock_handle = h;
    return LockOutcome::held;
  }
  const bool in_use = dos_error() == k_dos_lock_violation;
  dos_close(h);
  return in_use ? LockOutcome::in_use : LockOutcome::none;
}

void unlock_database() {
  if (lock_handle != k_no_handle) dos_close(lock_handle);
  lock_handle = k_no_handle;
}

bool database_locked() { return lock_handle != k_no_handle; }

bool database_in_use(const std::string& path) {
  const DosHandle h = open_lock_handle(path);
  if (h == k_no_handle) return false;
  // This session's own lock, on another handle of the same file, refuses
  // this one too; it is not another session's.
  const bool ours = lock_handle != k_no_handle && dos_same_file(h, lock_handle);
  const bool in_use = !ours && !dos_lock(h) && dos_error() == k_dos_lock_violation;
  dos_close(h);
  return in_use;
}
