// A print run of labels: rows rendered from the form and written to the
// device with the form's margins and pages, a progress display and the ESC
// check.
#pragma once

#include "print/print_output.h"

// How a run ended: it finished (also after a printer-trouble stop, which
// still gets the finishing), or the user stopped it at once (ESC, or Q at the
// screen's pause), or its output was lost (disk full, a failed print command).
enum class RunEnd { finished, stopped, lost };

// Prints label_run's addresses on current_form to print_manager_state.output,
// whose device is set and whose stream is open. The list size is the open
// list's, or 1 in Quick Print.
RunEnd print_labels();

// One rendered row, line by line, then the lines between rows. False when
// the printer's trouble stopped it.
bool print_label_row(const char* row);

// The empty lines of the top margin.
void print_top_margin();

// "Print status:  %8ld out of %8ld %s %s" and the scale; the screen is cleared.
void show_progress_display(long total, const char* what, const char* action);
void update_progress_display(long done, long total);
