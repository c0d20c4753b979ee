// The console implementations, for console_start and the tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"

// Headless: keys from the file QNB_KEYS, dumps to QNB_SCREEN. Fails (with
// *error set and exit code 2) on an unreadable or malformed key file.
std::unique_ptr<Console> make_headless_console(const std::string& key_file, std::string* error);

// The ncurses terminal. Fails (with *error set) when standard input is not a terminal.
std::unique_ptr<Console> make_terminal_console(std::string* error);

// The simulated status of printer port 1-4 set by the key file, or -1 when
// the console does not simulate it.
int console_printer_status(int port);

// The notice a terminal smaller than 80 x 25 shows, with its size, as lines
// that fit its width.
std::vector<std::string> too_small_notice(int cols, int rows);
