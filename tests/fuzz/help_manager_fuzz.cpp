// libFuzzer target: the Help Manager of qnb on a fuzzed qnb.hlp, walked with
// fuzzed keys on the headless console. Built and run by tools/fuzz.sh.
//
// Input: one byte picks the screen context, one byte the number of keys,
// that many key bytes, then the help file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "help/help_manager.h"
#include "platform/console.h"
#include "shell/shell_state.h"

namespace {

const char* const k_keys[] = {"<UP>", "<DOWN>", "<PGUP>", "<PGDN>", "<RET>", "<F10>", "<ESC>", "<HOME>"};

std::filesystem::path work_dir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d = std::filesystem::temp_directory_path() / "qnb_help_fuzz";
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    setenv("QNB_KEYS", (d / "keys").c_str(), 1);
    unsetenv("QNB_SCREEN");
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::filesystem::path dir = work_dir();
  const int context = static_cast<int>(data[0] % 62) - 1;
  size_t keys = data[1] % 32;
  if (keys > size - 2) keys = size - 2;
  std::string script;
  for (size_t i = 0; i < keys; ++i) script += std::string(k_keys[data[2 + i] % 8]) + " ";
  // Enough ESCs to leave a topic page, the index and an error box.
  script += "<ESC> <ESC> <ESC>\n";
  std::ofstream(dir / "keys", std::ios::binary | std::ios::trunc) << script;
  std::ofstream(dir / "qnb.hlp", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 2 + keys), static_cast<std::streamsize>(size - 2 - keys));
  int exit_code = 0;
  if (!console_start(&exit_code)) std::abort();
  help_context = context;
  help_manager();
  return 0;
}
