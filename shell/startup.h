// qnb from start to exit: command line, title screens, opening loop, main
// menu and the exit sequence.
#pragma once

#include <string>
#include <vector>

// Returns the process exit code (the program may also end inside, through
// fatal_error or the headless console).
int run_qnb(const std::vector<std::string>& words);

// The command-line words after the program name, as the switches read them.
// A switch starts with "/" or "-"; a word starting with "/" that holds
// another "/" is a path.
bool is_switch(const std::string& word);
// One command-line word: a switch, "@macro" or a database name.
void apply_command_word(const std::string& word);

void show_title_screen(bool closing);
void draw_main_menu();
