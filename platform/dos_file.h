// DOS file services on a Linux file system: DOS paths (drive letters, "\"),
// names looked up without regard to case, upper-case names for new files,
// unbuffered handles, 8.3 wildcard searches and free space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using DosHandle = int;
constexpr DosHandle k_no_handle = -1;

enum class DosMode { read, write, read_write };

// DOS error codes the program tells apart.
constexpr int k_dos_file_not_found = 2;
constexpr int k_dos_path_not_found = 3;
constexpr int k_dos_too_many_files = 4;
constexpr int k_dos_access_denied = 5;
constexpr int k_dos_invalid_handle = 6;
constexpr int k_dos_invalid_drive = 15;
constexpr int k_dos_no_more_files = 18;
constexpr int k_dos_lock_violation = 33;

// The error of the last failed call.
int dos_error();
// Whether the last failed open met a directory, FIFO, socket or device: DOS calls
// that access denied, but no permission would help.
bool dos_error_not_a_file();

// Records a host error (errno) as the DOS error of the last call.
void dos_record_errno(int e, const std::string& host);

// The host path of a DOS path, or false when its drive does not exist. Each
// name is matched without regard to case; a name not found keeps the case
// given (upper-cased when upcase_missing, as DOS stores new names).
bool dos_host_path(const std::string& dos_path, std::string* host, bool upcase_missing = false);

// The host path of a DOS path made absolute, as a message names a file for
// the user to find; the DOS path itself when its drive does not exist.
std::string dos_display_path(const std::string& dos_path);

DosHandle dos_open(const std::string& path, DosMode mode);
// Creates or truncates, for reading and writing.
DosHandle dos_create(const std::string& path);
// Bytes moved, or -1.
long dos_read(DosHandle h, void* buffer, size_t count);
[[nodiscard]] long dos_write(DosHandle h, const void* buffer, size_t count);
bool dos_seek(DosHandle h, uint32_t offset);
// Read or write at a byte position, in one system call and without moving
// the file position: what record transfers use.
long dos_read_at(DosHandle h, void* buffer, size_t count, uint32_t offset);
[[nodiscard]] long dos_write_at(DosHandle h, const void* buffer, size_t count, uint32_t offset);
// Waits until the file's bytes are on the disk. False: dos_error().
[[nodiscard]] bool dos_fsync(DosHandle h);
// Cuts the file to size bytes (what a DOS write of no bytes at that position
// does). False: dos_error().
[[nodiscard]] bool dos_truncate(DosHandle h, uint32_t size);
// The file's length in bytes, or -1.
long dos_file_size(DosHandle h);
void dos_close(DosHandle h);
// An exclusive lock on the whole file, taken without waiting and held for as
// long as this handle stays open, whatever other handles of the file are
// opened and closed meanwhile; it also goes when the program ends in any way.
// False with dos_error() lock violation when another session holds one; false
// with another error when the file system keeps no locks.
[[nodiscard]] bool dos_lock(DosHandle h);
// Whether two handles are open on the same file.
bool dos_same_file(DosHandle a, DosHandle b);
// What tells one state of an open file from another: the file itself, its
// length and the times of its last change of contents and of its inode.
struct DosFileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;
};
bool dos_file_identity(DosHandle h, DosFileIdentity* identity);
bool dos_delete(const std::string& path);
// True when the file can be opened for reading.
bool dos_file_exists(const std::string& path);
// Whether a DOS directory ("" is the current one) is there as a directory.
bool dos_directory_exists(const std::string& dir);

// Every name in one directory that matches a pattern such as
// "C:\DATA\*.LST", at once: upper-cased, in alphabetical order, only regular
// files with 8.3 names. False (dos_error: no more files, or path not found)
// when there is none.
bool dos_find_files(const std::string& pattern, std::vector<std::string>* names);
// DOS wildcard match of one 8.3 name against a pattern ("*.LST", "A?.*").
bool dos_wildcard_match(const std::string& pattern, const std::string& name);
// Base of 1-8 characters, extension of up to 3, at most one dot, no blanks
// and no character DOS refuses in a name.
bool dos_is_83_name(const std::string& name);

// Free and total bytes on the drive of dir ("" or no drive: the current
// drive). False when the drive does not exist.
bool dos_disk_space(const std::string& dir, uint64_t* free_bytes, uint64_t* total_bytes);
// The drive letter of dir, as typed, or the current drive's.
char dos_drive_letter(const std::string& dir);

// Bytes moved by dos_read and dos_write since the program started (benchmarks).
struct DosTraffic {
  uint64_t bytes_read = 0;
  uint64_t bytes_written = 0;
  uint64_t reads = 0;
  uint64_t writes = 0;
};
DosTraffic dos_traffic();

// Counts as a write for the kill tests (QNB_TEST_KILL_AT_WRITE): a rename
// that completes a file is a moment a stop can fall on too.
void dos_kill_point();

// No error recorded, the traffic counts at zero, no limit on the disk's room.
void reset_dos_file_state();

// Tests: a disk with this many bytes of room left; a write moves only what
// fits, as on a full disk. Negative: no limit (the start).
void dos_set_disk_room(long long bytes);
