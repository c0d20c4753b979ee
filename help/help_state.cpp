#include "help/help_state.h"

uint16_t help_context_table[k_help_contexts] = {};
bool help_manager_open = false;
