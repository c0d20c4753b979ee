// The key sequences a terminfo entry lists, for the decoder's table of
// terminal-specific keys.
#pragma once

#include <vector>

#include "platform/keys.h"

// The sequences that the entry of term lists for the capabilities
// key_for_capability knows; term nullptr means the terminal ncurses has set
// up. False when there is no such entry.
bool terminfo_key_sequences(const char* term, std::vector<KeySequence>* out);
