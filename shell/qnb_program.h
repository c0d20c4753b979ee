// The program put together: the start-up flow, the main menu's table of
// managers, the hooks lower layers call upward, and the one reset of the
// whole program's state. With qnb_main.cpp the only place that includes
// every subsystem.
#pragma once

#include <string>
#include <vector>

// qnb from start to exit: command line, title screens, opening loop, main
// menu and the exit sequence. Returns the process exit code (the program may
// also end inside, through fatal_error or the headless console).
int run_qnb(const std::vector<std::string>& words);

// One command-line word: a switch, "@macro" or a database name.
void apply_command_word(const std::string& word);

void draw_main_menu();

// Every subsystem's state as at program start, and the hooks set. Tests
// call it before each test, so they pass in any order.
void reset_all_state();
