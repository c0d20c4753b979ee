// One session at a time writes a database: a lock on its address file, held
// while the database is open. A session that finds it held may open the
// database read only.
#pragma once

#include <string>

// The question's first line and the command line's refusal, with db_name.
constexpr const char* k_database_in_use = "QNB Database %s is in use by another session";
constexpr const char* k_open_read_only_question = "Do you want to open it read only (Y/n)?";

enum class LockOutcome {
  held,    // this session holds the lock
  in_use,  // another session holds it
  none,    // the file cannot be opened, or its file system keeps no locks
};

// Locks the address file of path (a database path without extension, as
// db_path) for this session, releasing any lock held before.
LockOutcome lock_database(const std::string& path);
// Releases the lock; close_database does this.
void unlock_database();
bool database_locked();
// Whether another session holds the lock of path's database, without
// keeping a lock of this session's.
bool database_in_use(const std::string& path);
