// Quick Print: the Print Manager in its reduced form, printing the one
// address shown on an address or list screen.
#pragma once

#include <cstdint>

#include "shell/address_form.h"

// number: the address number to print with the form (the one it has or will
// get); form: the address as the caller's screen shows it.
void quick_print(uint16_t number, const AddressForm& form);
