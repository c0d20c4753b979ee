#include "platform/data_dirs.h"

#include <filesystem>
#include <system_error>

#ifndef QNB_DATA_DIR
#define QNB_DATA_DIR ""
#endif

namespace fs = std::filesystem;

namespace {

void add_directory(std::vector<std::string>* dirs, const fs::path& dir) {
  std::error_code ec;
  for (const std::string& d : *dirs)
    if (fs::equivalent(d, dir, ec) || d == dir.string()) return;
  dirs->push_back(dir.string());
}

}  // namespace

std::vector<std::string> data_directories() {
  std::vector<std::string> dirs;
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && program.has_parent_path()) {
    const fs::path bin = program.parent_path();
    add_directory(&dirs, bin.parent_path() / "share" / "qnb");
    // A build tree keeps the help file beside the programs and the bundled
    // forms in forms/, so build/qnb works without an install.
    if (fs::is_regular_file(bin / "CMakeCache.txt", ec)) {
      add_directory(&dirs, bin);
      add_directory(&dirs, bin / "forms");
    }
  }
  const std::string configured = QNB_DATA_DIR;
  if (!configured.empty()) add_directory(&dirs, configured);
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
