// The Help Manager's global state. help_context itself, the entry of the
// screen on show, lives with the shell's state.
#pragma once

#include <cstdint>

#include "help/format/help_file.h"

// Topic of each screen context, from qnb.hlp; all 0 until the file is read.
extern uint16_t help_context_table[k_help_contexts];

// Set while the Help Manager is on the screen (F10 inside it only beeps).
extern bool help_manager_open;

// No contexts read, the Help Manager closed.
void reset_help_state();
