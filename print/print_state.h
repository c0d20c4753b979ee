// The forms and printing subsystem's globals.
#pragma once

#include <string>

#include "db/db_state.h"
#include "print/form_file.h"

// The one loaded form (Form Manager operation or Print Manager visit).
extern FormSpec current_form;
// current_form_name, the form last used, is kept with the database state
// (db/db_state.h): opening a database forgets it.

void reset_print_state();
