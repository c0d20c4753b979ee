// Drives code that reads keys from a headless console started on a key
// file, as the program runs under QNB_KEYS.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/console.h"

namespace headless_detail {

// Removes the scratch directory when the test process ends normally.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("qnb_test_" + std::to_string(random()) + "_" + std::to_string(random()));
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace headless_detail

// A directory of this test process of its own (processes may run in parallel).
inline const std::filesystem::path& headless_dir() {
  static const headless_detail::ScratchDir dir;
  return dir.path;
}

inline std::filesystem::path headless_screen_file() { return headless_dir() / "screen.txt"; }

// Starts a fresh headless console that will deliver keys (key-file syntax);
// its dumps go to headless_screen_file(), emptied now. A program that asks for
// more keys than given ends the test process with exit code 3. Returns false
// when the key text does not parse.
inline bool start_headless(const std::string& keys) {
  const std::filesystem::path key_path = headless_dir() / "keys.txt";
  {
    std::ofstream out(key_path, std::ios::binary | std::ios::trunc);
    out << keys << '\n';
  }
  setenv("QNB_KEYS", key_path.c_str(), 1);
  setenv("QNB_SCREEN", headless_screen_file().c_str(), 1);
  int exit_code = 0;
  return console_start(&exit_code);
}

// Every dump written since the console was started.
inline std::string headless_dumps() {
  std::ifstream in(headless_screen_file(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
