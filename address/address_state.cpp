#include "address/address_state.h"

uint16_t current_address = 1;
int browse_mode = k_browse;
char search_text[k_search_text_size] = {};
bool sound_search_on = false;
int16_t sound_search_code = 0;
int address_menu_selection = 0;

void reset_address_state() {
  current_address = 1;
  browse_mode = k_browse;
  for (char& c : search_text) c = 0;
  sound_search_on = false;
  sound_search_code = 0;
  address_menu_selection = 0;
}
