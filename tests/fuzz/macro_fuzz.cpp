// libFuzzer target: a fuzzed macro file played back through the key reader,
// delay marks and prompts included, on the headless console. Built and run
// by tools/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/console.h"
#include "shell/macro.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

std::filesystem::path work_dir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d = std::filesystem::temp_directory_path() / "qnb_macro_fuzz";
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    // Delay and prompt boxes each wait for a key; the keyboard gives ESCs.
    std::string keys;
    for (int i = 0; i < 6000; ++i) keys += "<ESC> ";
    std::ofstream(d / "keys", std::ios::binary | std::ios::trunc) << keys;
    setenv("QNB_KEYS", (d / "keys").c_str(), 1);
    unsetenv("QNB_SCREEN");
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path dir = work_dir();
  std::ofstream(dir / "FUZZ.CMD", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  int exit_code = 0;
  if (!console_start(&exit_code)) std::abort();
  start_playback("FUZZ");
  // Each key played moves one byte on, so the file's length bounds a playback.
  for (size_t i = 0; i < 2000 && macro_playing; ++i) read_key();
  if (macro_playing) toggle_recording();  // stops the playback
  if (macro_recording) toggle_recording();
  return 0;
}
