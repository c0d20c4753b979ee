#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ".qnb-PID-N-NAME": hidden, never an 8.3 name, so no picker lists it, and
// the PID tells whether its session still runs.
constexpr char k_prefix[] = ".qnb-";

std::string dir_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sync_directory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int r;
  do {
    r = ::fsync(fd);
  } while (r != 0 && errno == EINTR);
  ::close(fd);
  // Some file systems cannot flush a directory; the rename itself is done.
  return r == 0 || errno == EINVAL || errno == EROFS;
}

// A new file beside final_path, of a name no other file has: false with the
// error recorded when none could be made.
bool create_beside(const std::string& final_path, DosHandle* handle, std::string* path) {
  static unsigned long counter = 0;
  const std::string dir = dir_of(final_path);
  int failure = EEXIST;
  for (int attempt = 0; attempt < 100 && failure == EEXIST; ++attempt) {
    char unique[64];
    std::snprintf(unique, sizeof unique, "%ld-%lu-", static_cast<long>(::getpid()), ++counter);
    *path = dir + "/" + k_prefix + unique + name_of(final_path);
    int fd;
    do {
      fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      *handle = fd;
      return true;
    }
    failure = errno;
  }
  dos_record_errno(failure, *path);
  path->clear();
  return false;
}

}  // namespace

bool WorkFile::create(const std::string& dos_path) {
  remove();
  std::string host;
  if (!dos_host_path(dos_path, &host, true)) return false;
  return create_beside(host, &handle_, &path_);
}

void WorkFile::remove() {
  if (handle_ != k_no_handle) ::close(handle_);
  handle_ = k_no_handle;
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

ReplaceFile::~ReplaceFile() { abandon(); }

bool ReplaceFile::begin(const std::string& dos_path) {
  abandon();
  std::string host;
  if (!dos_host_path(dos_path, &host, true)) return false;
  return begin_host(host);
}

bool ReplaceFile::begin_host(const std::string& host_path) {
  abandon();
  final_path_ = host_path;
  return create_beside(final_path_, &handle_, &temp_path_);
}

bool ReplaceFile::write(const void* data, size_t count) {
  if (handle_ == k_no_handle) return false;
  return dos_write(handle_, data, count) == static_cast<long>(count);
}

bool ReplaceFile::commit() {
  if (handle_ == k_no_handle) return false;
  struct stat old;
  if (::lstat(final_path_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // The replacement keeps what the user allowed of the old file.
    if (::fchmod(handle_, old.st_mode & 07777) != 0) {
      dos_record_errno(errno, final_path_);
      abandon();
      return false;
    }
  }
  if (!dos_fsync(handle_)) {
    abandon();
    return false;
  }
  ::close(handle_);
  handle_ = k_no_handle;
  dos_kill_point();
  if (::rename(temp_path_.c_str(), final_path_.c_str()) != 0) {
    dos_record_errno(errno, final_path_);
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
    return false;
  }
  temp_path_.clear();
  if (!sync_directory(dir_of(final_path_))) {
    dos_record_errno(errno, final_path_);
    return false;
  }
  return true;
}

bool remove_file_durably(const std::string& dos_path) {
  std::string host;
  if (!dos_host_path(dos_path, &host)) return false;
  if (::unlink(host.c_str()) != 0) {
    if (errno == ENOENT) return true;
    dos_record_errno(errno, host);
    return false;
  }
  return sync_directory(dir_of(host));
}

void ReplaceFile::abandon() {
  if (handle_ != k_no_handle) {
    ::close(handle_);
    handle_ = k_no_handle;
  }
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

void remove_stale_work_files(const std::string& dos_dir) {
  std::string host;
  if (dos_host_path(dos_dir, &host)) remove_stale_replace_files(host);
}

void remove_stale_replace_files(const std::string& host_dir) {
  DIR* d = ::opendir(host_dir.c_str());
  if (!d) return;
  const size_t prefix_len = std::strlen(k_prefix);
  while (const dirent* e = ::readdir(d)) {
    if (std::strncmp(e->d_name, k_prefix, prefix_len) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(e->d_name + prefix_len, &end, 10);
    if (end == e->d_name + prefix_len || *end != '-' || pid <= 0) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
    const std::string path = host_dir + "/" + e->d_name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(d);
}
