// The Address Manager's state: the address on the Display and Modify
// screens, the search being continued and the sound search in progress (the
// one level of undo is kept with the address operations in db/).
#pragma once

#include <cstdint>

#include "db/address_operations.h"

// browse_mode when no Find is being continued; 1-21 is the field of the Find.
constexpr int k_browse = 0;

// Search texts are at most 30 characters (the widest field), NUL after them.
constexpr int k_search_text_size = 31;

// The address shown by Display and Modify; it outlives the screen (and the
// database) so the next visit starts where the last one stopped. 0 is none.
extern uint16_t current_address;
extern int browse_mode;
extern char search_text[k_search_text_size];

// A sound search in progress: Next goes on with the same code.
extern bool sound_search_on;
extern int16_t sound_search_code;

// The ADDRESS MANAGER menu's highlighted item, kept between visits.
extern int address_menu_selection;

// The Address Manager as at program start: address 1, browsing, no search.
void reset_address_state();
