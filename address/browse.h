// The browse engine of the address screens: first, last, next, previous, go
// to a number and Find, over whatever its stepping functions walk (the
// database, or the entries of a list).
#pragma once

#include <cstdint>

#include "platform/keys.h"
#include "shell/address_form.h"

// cur is the current number (an address number or a list position); mode is
// k_browse or the field of a Find being continued; the step fetches what it
// finds into form. 0 means nothing found.
using StepFunction = uint16_t (*)(uint16_t cur, int mode, const char* text, AddressForm& form);
// The first match of text in field (number or 0), fetched into form.
using FindFunction = uint16_t (*)(int field, const char* text, AddressForm& form);
// One more than the highest number that can be shown.
using LimitFunction = uint16_t (*)();

struct Browser {
  uint16_t* number = nullptr;  // the number shown, 0 for none
  int* mode = nullptr;         // browse_mode
  char* text = nullptr;        // the search text, k_search_text_size bytes
  AddressForm* edit_form = nullptr;
  AddressForm fetched{};
  StepFunction step_next = nullptr;
  StepFunction step_previous = nullptr;
  FindFunction find_first_match = nullptr;
  LimitFunction limit = nullptr;
};

// Each moves the number and shows the fetched form, or, when it finds
// nothing, leaves the number and current_record as they were.
void browse_first(Browser& b);
void browse_last(Browser& b);
void browse_next(Browser& b);
void browse_previous(Browser& b);
// label: "Address" or "Position".
void browse_goto(Browser& b, const char* label);
void browse_find(Browser& b);
// The stepping keys every browse screen shares (F1-F4 and their Ctrl and
// arrow forms, F7 Goto with label, F8 Find); false when k is none of them.
bool browse_step_key(Browser& b, KeyCode k, const char* label);

// The fetched form goes on the screen; the form it replaces becomes the ditto.
void show_fetched(Browser& b);
