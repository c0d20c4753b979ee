#include "help/help_state.h"

uint16_t help_context_table[k_help_contexts] = {};
bool help_manager_open = false;

void reset_help_state() {
  for (uint16_t& topic : help_context_table) topic = 0;
  help_manager_open = false;
}
