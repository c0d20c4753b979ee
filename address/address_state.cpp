#include "address/address_state.h"

uint16_t current_address = 1;
int browse_mode = k_browse;
char search_text[k_search_text_size] = {};
bool sound_search_on = false;
int16_t sound_search_code = 0;
int address_menu_selection = 0;
