#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/console.h"
#include "platform/ascii.h"

namespace {

constexpr char k_current_drive = 'C';

int last_error = 0;
bool last_open_not_a_file = false;
DosTraffic traffic;
long long disk_room = -1;



bool is_separator(char c) { return c == '\\' || c == '/'; }

bool has_drive(const std::string& path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char c = ascii_upcase(path[0]);
  return c >= 'A' && c <= 'Z';
}

bool same_ignoring_case(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != 0 && i < b.size(); ++i) {
    if (ascii_upcase(a[i]) != ascii_upcase(b[i])) return false;
  }
  return a[i] == 0 && i == b.size();
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The host directory of a drive: QNB_DRIVE_X, else "/" for C: and nothing
// for the others.
bool drive_root(char letter, std::string* root) {
  letter = ascii_upcase(letter);
  char var[] = "QNB_DRIVE_?";
  var[10] = letter;
  const char* dir = std::getenv(var);
  if (dir && *dir) {
    *root = dir;
    return true;
  }
  if (letter == 'C') {
    root->assign(1, '/');
    return true;
  }
  return false;
}

// The entry of dir called name: the exact name when it exists, else the
// first case-blind match in byte order, so the choice does not depend on the
// order readdir happens to give.
bool find_entry(const std::string& dir, const std::string& name, std::string* found) {
  struct stat st;
  if (lstat(join(dir, name).c_str(), &st) == 0) {
    *found = name;
    return true;
  }
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (const dirent* e = readdir(d)) {
    if (!same_ignoring_case(e->d_name, name)) continue;
    if (!any || std::strcmp(e->d_name, found->c_str()) < 0) *found = e->d_name;
    any = true;
  }
  closedir(d);
  return any;
}

std::string parent_of(const std::string& host) {
  const size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

// DOS's answer to a failed open or delete of host.
int error_from_errno(int e, const std::string& host) {
  switch (e) {
    case ENOENT: {
      struct stat st;
      const bool dir_exists = stat(parent_of(host).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      return dir_exists ? k_dos_file_not_found : k_dos_path_not_found;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return k_dos_path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return k_dos_access_denied;
    case EMFILE:
    case ENFILE:
      return k_dos_too_many_files;
    case EBADF:
      return k_dos_invalid_handle;
    default:
      return k_dos_file_not_found;
  }
}

// 11 characters: the base padded to 8 and the extension to 3, "*" spread
// into "?"s, as DOS compares names.
std::array<char, 11> fcb_form(const std::string& name) {
  std::array<char, 11> out;
  out.fill(' ');
  size_t i = 0;
  size_t k = 0;
  for (; i < name.size() && name[i] != '.'; ++i) {
    if (name[i] == '*') {
      while (k < 8) out[k++] = '?';
    } else if (k < 8) {
      out[k++] = ascii_upcase(name[i]);
    }
  }
  if (i < name.size()) ++i;
  k = 8;
  for (; i < name.size() && name[i] != '.'; ++i) {
    if (name[i] == '*') {
      while (k < 11) out[k++] = '?';
    } else if (k < 11) {
      out[k++] = ascii_upcase(name[i]);
    }
  }
  return out;
}

DosHandle open_host(const std::string& host, int flags) {
  last_open_not_a_file = false;
  int fd;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
  do {
    fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int e = errno;
    last_error = error_from_errno(e, host);
    last_open_not_a_file = e == EISDIR;
    return k_no_handle;
  }
  // Linux opens directories for reading, and a read of a FIFO, socket or
  // terminal can wait for ever; DOS files are none of these.
  struct stat st;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    last_open_not_a_file = !regular;
    ::close(fd);
    last_error = k_dos_access_denied;
    return k_no_handle;
  }
  return fd;
}

// Tests of what a stop at any moment leaves on disk: with the headless
// console, QNB_TEST_KILL_AT_WRITE=N kills the program just before its Nth
// write, as a power cut would.
void maybe_killed_before_write() {
  static const unsigned long kill_at = [] {
    const char* v = std::getenv("QNB_TEST_KILL_AT_WRITE");
    return v && *v && console_is_headless() ? std::strtoul(v, nullptr, 10) : 0ul;
  }();
  static unsigned long writes = 0;
  if (kill_at != 0 && ++writes == kill_at) std::raise(SIGKILL);
}

}  // namespace

int dos_error() { return last_error; }

void dos_record_errno(int e, const std::string& host) { last_error = error_from_errno(e, host); }

bool dos_fsync(DosHandle h) {
  int r;
  do {
    r = ::fsync(h);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    last_error = errno == EBADF ? k_dos_invalid_handle : k_dos_access_denied;
    return false;
  }
  return true;
}

bool dos_truncate(DosHandle h, uint32_t size) {
  int r;
  do {
    r = ::ftruncate(h, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    last_error = error_from_errno(errno, "");
    return false;
  }
  return true;
}

bool dos_error_not_a_file() { return last_open_not_a_file; }

bool dos_host_path(const std::string& dos_path, std::string* host, bool upcase_missing) {
  std::string rest = dos_path;
  char letter = k_current_drive;
  const bool drive_given = has_drive(rest);
  if (drive_given) {
    letter = ascii_upcase(rest[0]);
    rest.erase(0, 2);
  }
  std::string root;
  if (!drive_root(letter, &root)) {
    last_error = k_dos_invalid_drive;
    return false;
  }
  // The current drive's current directory is the process's; other drives
  // have only their root.
  const bool from_root = (!rest.empty() && is_separator(rest[0])) || letter != k_current_drive;
  std::string path = from_root ? root : "";

  size_t pos = 0;
  bool missing = false;
  while (pos <= rest.size()) {
    size_t end = pos;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string name = rest.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty()) continue;
    std::string found;
    if (!missing && find_entry(path, name, &found)) {
      path = join(path, found);
    } else {
      missing = true;
      path = join(path, upcase_missing ? ascii_upcased(name) : name);
    }
  }
  *host = path.empty() ? "." : path;
  return true;
}

std::string dos_display_path(const std::string& dos_path) {
  std::string host;
  if (!dos_host_path(dos_path, &host)) return dos_path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(host, ec);
  return ec ? host : absolute.lexically_normal().string();
}

DosHandle dos_open(const std::string& path, DosMode mode) {
  std::string host;
  if (!dos_host_path(path, &host)) return k_no_handle;
  const int flags = mode == DosMode::read ? O_RDONLY : mode == DosMode::write ? O_WRONLY : O_RDWR;
  return open_host(host, flags);
}

DosHandle dos_create(const std::string& path) {
  std::string host;
  if (!dos_host_path(path, &host, true)) return k_no_handle;
  return open_host(host, O_RDWR | O_CREAT | O_TRUNC);
}

namespace {

// read(2) or pread(2) until count bytes, the end of the file or an error.
long read_from(DosHandle h, void* buffer, size_t count, off_t offset, bool positioned) {
  auto* p = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = positioned ? ::pread(h, p + done, count - done, offset + static_cast<off_t>(done))
                                 : ::read(h, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      last_error = error_from_errno(errno, "");
      if (done == 0) return -1;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  traffic.bytes_read += done;
  ++traffic.reads;
  return static_cast<long>(done);
}

long write_to(DosHandle h, const void* buffer, size_t count, off_t offset, bool positioned) {
  maybe_killed_before_write();
  const auto* p = static_cast<const char*>(buffer);
  if (disk_room >= 0 && count > static_cast<unsigned long long>(disk_room)) {
    count = static_cast<size_t>(disk_room);
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t n = positioned ? ::pwrite(h, p + done, count - done, offset + static_cast<off_t>(done))
                                 : ::write(h, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      last_error = n < 0 ? error_from_errno(errno, "") : k_dos_access_denied;
      if (done == 0) return -1;
      break;
    }
    done += static_cast<size_t>(n);
  }
  traffic.bytes_written += done;
  if (disk_room >= 0) disk_room -= static_cast<long long>(done);
  ++traffic.writes;
  return static_cast<long>(done);
}

}  // namespace

long dos_read(DosHandle h, void* buffer, size_t count) { return read_from(h, buffer, count, 0, false); }
long dos_write(DosHandle h, const void* buffer, size_t count) { return write_to(h, buffer, count, 0, false); }

long dos_read_at(DosHandle h, void* buffer, size_t count, uint32_t offset) {
  return read_from(h, buffer, count, static_cast<off_t>(offset), true);
}

long dos_write_at(DosHandle h, const void* buffer, size_t count, uint32_t offset) {
  return write_to(h, buffer, count, static_cast<off_t>(offset), true);
}

bool dos_seek(DosHandle h, uint32_t offset) {
  if (lseek(h, static_cast<off_t>(offset), SEEK_SET) < 0) {
    last_error = error_from_errno(errno, "");
    return false;
  }
  return true;
}

long dos_file_size(DosHandle h) {
  struct stat st;
  if (fstat(h, &st) != 0) {
    last_error = k_dos_invalid_handle;
    return -1;
  }
  return static_cast<long>(st.st_size);
}

void dos_close(DosHandle h) {
  if (h >= 0) ::close(h);
}

bool dos_lock(DosHandle h) {
  // flock belongs to the open file description: closing and reopening the
  // database's own handles (as a commit does) leaves it in place, and
  // O_CLOEXEC keeps it from a print command's process.
  int r;
  do {
    r = ::flock(h, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return true;
  last_error = errno == EWOULDBLOCK ? k_dos_lock_violation : error_from_errno(errno, "");
  return false;
}

bool dos_same_file(DosHandle a, DosHandle b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool dos_file_identity(DosHandle h, DosFileIdentity* identity) {
  struct stat st;
  if (fstat(h, &st) != 0) return false;
  identity->device = static_cast<uint64_t>(st.st_dev);
  identity->inode = static_cast<uint64_t>(st.st_ino);
  identity->size = static_cast<uint64_t>(st.st_size);
  identity->modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  identity->changed_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return true;
}

bool dos_delete(const std::string& path) {
  std::string host;
  if (!dos_host_path(path, &host)) return false;
  struct stat st;
  if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    last_error = k_dos_access_denied;
    return false;
  }
  if (unlink(host.c_str()) != 0) {
    last_error = error_from_errno(errno, host);
    return false;
  }
  return true;
}

bool dos_file_exists(const std::string& path) {
  const DosHandle h = dos_open(path, DosMode::read);
  if (h == k_no_handle) return false;
  dos_close(h);
  return true;
}

bool dos_directory_exists(const std::string& dir) {
  std::string host;
  if (!dos_host_path(dir, &host)) return false;
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool dos_is_83_name(const std::string& name) {
  static const char refused[] = "\"*+,/:;<=>?[\\]|";
  const size_t dot = name.find('.');
  const size_t base = dot == std::string::npos ? name.size() : dot;
  if (base < 1 || base > 8) return false;
  if (dot != std::string::npos) {
    const size_t ext = name.size() - dot - 1;
    if (ext < 1 || ext > 3 || name.find('.', dot + 1) != std::string::npos) return false;
  }
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '.') continue;
    if (u <= 32 || u >= 127 || std::strchr(refused, c) != nullptr) return false;
  }
  return true;
}

bool dos_wildcard_match(const std::string& pattern, const std::string& name) {
  const std::array<char, 11> p = fcb_form(pattern);
  const std::array<char, 11> n = fcb_form(name);
  for (size_t i = 0; i < 11; ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

bool dos_find_files(const std::string& pattern, std::vector<std::string>* names) {
  names->clear();
  size_t split = pattern.find_last_of("\\/");
  if (split == std::string::npos && has_drive(pattern)) split = 1;
  const std::string dir = split == std::string::npos ? "" : pattern.substr(0, split + 1);
  const std::string wildcard = split == std::string::npos ? pattern : pattern.substr(split + 1);

  std::string host;
  if (!dos_host_path(dir, &host)) return false;
  DIR* d = opendir(host.c_str());
  if (!d) {
    last_error = k_dos_path_not_found;
    return false;
  }
  while (const dirent* e = readdir(d)) {
    const std::string entry = e->d_name;
    if (!dos_is_83_name(entry) || !dos_wildcard_match(wildcard, entry)) continue;
    struct stat st;
    if (stat(join(host, entry).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names->push_back(ascii_upcased(entry));
  }
  closedir(d);
  // Names that differ only in case show once, as DOS could hold only one.
  std::sort(names->begin(), names->end());
  names->erase(std::unique(names->begin(), names->end()), names->end());
  if (names->empty()) {
    last_error = k_dos_no_more_files;
    return false;
  }
  return true;
}

char dos_drive_letter(const std::string& dir) { return has_drive(dir) ? dir[0] : k_current_drive; }

bool dos_disk_space(const std::string& dir, uint64_t* free_bytes, uint64_t* total_bytes) {
  std::string root;
  if (!drive_root(dos_drive_letter(dir), &root)) {
    last_error = k_dos_invalid_drive;
    return false;
  }
  // The file system the files would go to: dir itself when it exists, else
  // the drive (a relative dir lies below the current directory).
  std::string host;
  struct statvfs vfs;
  if (!dos_host_path(dir, &host) || statvfs(host.c_str(), &vfs) != 0) {
    const bool relative = !has_drive(dir) || ascii_upcase(dir[0]) == k_current_drive;
    const bool rooted = dir.size() > (has_drive(dir) ? 2u : 0u) && is_separator(dir[has_drive(dir) ? 2 : 0]);
    const std::string fallback = relative && !rooted ? "." : root;
    if (statvfs(fallback.c_str(), &vfs) != 0) {
      last_error = k_dos_invalid_drive;
      return false;
    }
  }
  *free_bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  *total_bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  const char* fixed = std::getenv("QNB_FREE_BYTES");
  if (console_is_headless() && fixed && *fixed) {
    *free_bytes = std::strtoull(fixed, nullptr, 10);
    *total_bytes = std::max(*total_bytes, *free_bytes);
  }
  return true;
}

DosTraffic dos_traffic() { return traffic; }

void dos_kill_point() { maybe_killed_before_write(); }

void reset_dos_file_state() {
  last_error = 0;
  last_open_not_a_file = false;
  traffic = DosTraffic{};
  disk_room = -1;
}

void dos_set_disk_room(long long bytes) { disk_room = bytes < 0 ? -1 : bytes; }
