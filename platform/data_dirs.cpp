#include "platform/data_dirs.h"

#include <filesystem>
#include <system_error>

#ifndef QNB_DATA_DIR
#define QNB_DATA_DIR ""
#endif

namespace fs = std::filesystem;

std::vector<std::string> data_directories() {
  std::vector<std::string> dirs;
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && program.has_parent_path()) {
    dirs.push_back((program.parent_path().parent_path() / "share" / "qnb").string());
  }
  const std::string configured = QNB_DATA_DIR;
  if (!configured.empty()) {
    const fs::path c(configured);
    bool same = false;
    for (const std::string& d : dirs) same = same || fs::equivalent(d, c, ec);
    if (!same) dirs.push_back(configured);
  }
  return dirs;
}

std::string find_data_file(const std::string& name) {
  for (const std::string& dir : data_directories()) {
    const fs::path p = fs::path(dir) / name;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return "";
}
