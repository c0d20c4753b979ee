// What the add screen and the list display draw alike: the address screen
// with the browse legend, the list's name and size, and the title.
#pragma once

#include <cstdint>

void draw_list_screen(const char* title);
void show_list_size(uint16_t count);
