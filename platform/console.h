// The two consoles that show the video memory and deliver keys: the ncurses
// terminal and the headless console of tests (QNB_KEYS). The rest of the
// program sees only these free functions.
#pragma once

#include <cstdint>
#include <string>

using KeyCode = int;

class Console {
public:
  virtual ~Console() = default;
  // Waits for a key; shows the screen first.
  virtual KeyCode read_raw_key() = 0;
  virtual bool key_waiting() = 0;
  virtual void beep() = 0;
  // 2 for colour, 0 for monochrome (the equipment word's answer).
  virtual int display_kind() = 0;
  // Shows the screen now if it may have changed (long work calls this).
  virtual void present() = 0;
  // Called once just before the process ends with code.
  virtual void shutdown(int exit_code) = 0;
};

// Chooses the console from the environment. Returns false with a message on
// stderr (and the exit code to use in *exit_code) when the program cannot run.
bool console_start(int* exit_code);
Console& console();
bool console_is_headless();

// Ends the program: the console shuts down (final dump, terminal restored)
// and the process exits with code.
[[noreturn]] void host_exit(int code);

// Bells sounded so far (the headless dump reports them).
int console_bell_count();
