// Stepping through the database and finding addresses in it: the functions
// the browse engine is given on the Display and Modify screens (and on the
// list screens when they browse the database).
#pragma once

#include <cstdint>

#include "shell/address_form.h"

// In browse mode the first present address after cur; in a find mode the
// next match after cur. Deleted addresses are passed over.
uint16_t step_next(uint16_t cur, int mode, const char* text, AddressForm& form);
// The first present address before cur.
uint16_t step_previous(uint16_t cur, int mode, const char* text, AddressForm& form);
// next_address_number: one past the highest address given out.
uint16_t database_limit();

// Searches from address 1; a match is fetched into form.
uint16_t find_first_match(int field, const char* text, AddressForm& form);

// Scan of a field (1-21) from start: the first length characters of text
// (at most what the field holds as stored, 30 for a long field) against as
// many of the field's. The Zip code's nine include its extension.
uint16_t scan_field(uint16_t start, int field, int length, const char* text);
// text is the Last name field starting with "@"; length is its width.
uint16_t sound_search(uint16_t start, const char* text, int length);
