// A file rewritten whole: its new bytes go to a file of their own beside the
// old one, which is renamed over the old one only when complete. A stop or a
// failure at any moment leaves either the old file or the new one, never a cut
// one. A symlink at the final name is replaced by the file, never followed.
#pragma once

#include <cstddef>
#include <string>

#include "platform/dos_file.h"

class ReplaceFile {
 public:
  ReplaceFile() = default;
  ~ReplaceFile();  // abandons unless committed
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Creates the new file (a unique name, created exclusively) in the
  // directory of dos_path, which need not exist yet. False: dos_error().
  [[nodiscard]] bool begin(const std::string& dos_path);
  // The same for a host path, taken as it stands (the command line's files).
  [[nodiscard]] bool begin_host(const std::string& host_path);
  // For dos_write, dos_write_at and dos_read_at; k_no_handle before begin.
  DosHandle handle() const { return handle_; }
  // All bytes or false (a full disk, dos_error()).
  [[nodiscard]] bool write(const void* data, size_t count);
  // Flushes the new file to the disk, renames it over the old one (keeping the
  // old one's permissions) and flushes the directory. False leaves the old file.
  [[nodiscard]] bool commit();
  // Removes the new file; the old one stays as it was.
  void abandon();
  // The final file's host path.
  const std::string& host_path() const { return final_path_; }

 private:
  DosHandle handle_ = k_no_handle;
  std::string final_path_;
  std::string temp_path_;
};

// A work file of the program's own in the directory of dos_path (which names
// the file it serves): created exclusively under a unique hidden name, never
// an existing file or a symlink's target, and removed when this goes.
class WorkFile {
 public:
  WorkFile() = default;
  ~WorkFile() { remove(); }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // False: dos_error().
  [[nodiscard]] bool create(const std::string& dos_path);
  DosHandle handle() const { return handle_; }
  void remove();

 private:
  DosHandle handle_ = k_no_handle;
  std::string path_;
};

// Removes the file and flushes its directory, so that a stop after this
// cannot bring it back. True when the file is gone (or was never there).
[[nodiscard]] bool remove_file_durably(const std::string& dos_path);

// New files of sessions that were stopped before they finished are named so
// that this finds them: it removes those in host_dir whose session is gone.
void remove_stale_replace_files(const std::string& host_dir);
// The same for a DOS directory ("" is the current one).
void remove_stale_work_files(const std::string& dos_dir);
