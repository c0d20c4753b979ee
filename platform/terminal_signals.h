// Putting the terminal back however the program ends: the signal side of the
// terminal driver. Every handler here does only async-signal-safe work.
#pragma once

#include <termios.h>

#include <string>

struct TerminalModes {
  termios shell;        // as the program found the terminal
  termios program;      // raw, as the program runs
  std::string leave;    // undoes the screen modes (attributes, cursor, alternate screen)
  std::string reenter;  // sets them again after a stop
};

// Installs the handlers. Fatal signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT,
// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) put the shell's modes back and end
// the process as the signal would; SIGTSTP does the same, stops, and sets the
// program's modes again on SIGCONT. Returns a descriptor that becomes readable
// after a resize or a continue, or -1 when the handlers cannot be set up.
int terminal_signals_install(const TerminalModes& modes);

// Replaces the bytes written on the way out (the cursor's last line changes
// with the terminal's size).
void terminal_signals_set_leave(const std::string& leave);

// True once after each SIGWINCH or SIGCONT: the screen needs drawing afresh.
// Empties the descriptor.
bool terminal_signals_take_screen_event();

// Puts the shell's modes back now (the terminal is left in an ordinary state).
void terminal_signals_restore();

// Removes the handlers (after the terminal has been restored normally).
void terminal_signals_remove();
