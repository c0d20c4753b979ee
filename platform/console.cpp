#include "platform/console.h"

#include <cstdio>
#include <cstdlib>

#include "platform/consoles.h"

int headless_bell_count();

namespace {
std::unique_ptr<Console> active;
bool headless_mode = false;
int terminal_bells = 0;

// Used until console_start runs (unit tests draw and read nothing real).
class NullConsole final : public Console {
public:
  KeyCode read_raw_key() override { host_exit(3); }
  bool key_waiting() override { return false; }
  void beep() override { ++terminal_bells; }
  int display_kind() override { return 2; }
  void present() override {}
  void shutdown(int) override {}
};
NullConsole null_console;
}  // namespace

bool console_start(int* exit_code) {
  std::string error;
  const char* keys = std::getenv("QNB_KEYS");
  if (keys && *keys) {
    active = make_headless_console(keys, &error);
    headless_mode = true;
  } else {
    active = make_terminal_console(&error);
  }
  if (!active) {
    std::fprintf(stderr, "qnb: %s\n", error.c_str());
    *exit_code = 2;
    return false;
  }
  return true;
}

Console& console() { return active ? *active : null_console; }

bool console_is_headless() { return headless_mode; }

int console_bell_count() { return headless_mode ? headless_bell_count() : terminal_bells; }

void host_exit(int code) {
  std::fflush(stdout);
  if (active) active->shutdown(code);
  std::exit(code);
}
