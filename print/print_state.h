// The forms and printing subsystem's globals.
#pragma once

#include <string>

#include "print/form_file.h"

// The one loaded form (Form Manager operation or Print Manager visit).
extern FormSpec current_form;
// The form last used, without directory and extension.
extern std::string current_form_name;

void reset_print_state();
