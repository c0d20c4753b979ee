// The two list screens on the address screen: the add screen, which browses
// the database and appends the shown address to a manual list, and the list
// display, which browses a list in list order.
#pragma once

#include <cstdint>

#include "shell/address_form.h"

// Create List with M: the new manual list is open and empty; the add screen
// fills it, then its last block and count are written.
void fill_new_manual_list();
// The List Manager's A and D keys.
void add_addresses_to_list();
void display_list();

// The list display's stepping over the open list (positions 1 to count),
// passing over holes and deleted addresses; 0 when there is nothing.
uint16_t list_step_next(uint16_t position, int mode, const char* text, AddressForm& form);
uint16_t list_step_previous(uint16_t position, int mode, const char* text, AddressForm& form);
// The first position from start whose address has text in field (over the
// field's whole width, case-blind unless case_sensitive).
uint16_t list_find_first_match(uint16_t start, int field, const char* text, AddressForm& form);
