// Aligning the label stock: a pattern of X on every label position, a form
// feed on request, and the two spacing values of the form adjusted and
// optionally saved.
#pragma once

// The ALIGN FORM screen; chooses the form first when none is loaded.
void align_form();

// The pattern on the printer (opened when it is not; nothing when the user
// declines). The printer stays open for the next run.
void print_alignment_pattern();
