// The forms and printing subsystem's globals.
#pragma once

#include <string>

#include "db/db_state.h"
#include "print/form_file.h"
#include "print/label_stock.h"

// The one loaded form (Form Manager operation or Print Manager visit).
extern FormSpec current_form;
// current_form_name, the form last used, is kept with the database state
// (db/db_state.h): opening a database forgets it.

// The label stock current_form was made for, from the stock file beside it.
enum class FormStock { none, found, damaged };
extern FormStock current_form_stock_state;
extern LabelStock current_form_stock;

void reset_print_state();
