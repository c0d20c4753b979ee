// The batch session of a job: messages to standard error, progress on one
// redrawn line when that is a terminal, and the database, list and form
// named on the command line resolved and opened as the screens open them.
#pragma once

#include <string>

#include "cli/job.h"

// Settings loaded, messages routed to the job's standard error.
void begin_session(Job& job, const char* progress_what);
// Ends the batch; the exit code: failed when an error was reported.
int end_session(const Job& job, int code);
// While a job's own operation runs, the screens' result notices are not
// repeated: the job writes its own summary.
void hold_notices(bool held);
// The progress line's label ("exporting", "selecting" ...).
void set_progress_label(const char* what);
// Clears the progress line if one is on show.
void clear_progress();

// checks: opened read only, so that nothing of it is changed or rebuilt.
enum class DatabaseUse { reads, writes, checks };

// DATABASE as typed: a path without extension, or ending in .QN1. The name
// is upper-cased as the program stores it. Returns 0 when open, else the
// exit code after the message (2: not a database name; 1: cannot be opened,
// in use by another session for a job that writes, or read only).
int open_named_database(const Job& job, const std::string& typed, DatabaseUse use);
// The list file of the open database for a name as typed ("NY" or "NY.LST");
// false (after a usage error) when it is no list name.
bool list_path(const Job& job, const std::string& typed, std::string& path, int& code);
// A form by name: in the database's directory, the current directory, or
// among the bundled forms. False (after the message, code set) when none.
bool form_path(const Job& job, const std::string& typed, std::string& path, int& code);
// NAME as a DOS base name (8.3, no directory), upper-cased; "" when it is none.
std::string dos_base_name(const std::string& typed, const char* extension);
