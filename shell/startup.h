// The shell's part of start-up and exit: the command-line switches as words
// and the title screens. The flow itself is in shell/qnb_program.h.
#pragma once

#include <string>

// The command-line words after the program name, as the switches read them.
// A switch starts with "/" or "-"; a word starting with "/" that holds
// another "/" is a path.
bool is_switch(const std::string& word);

void show_title_screen(bool closing);
