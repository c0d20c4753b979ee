// The Print Manager: choosing the list and the form, the start position and
// copies, the device menu and its runs, and Quick Print of one address.
#pragma once

// The full manager, from the main menu.
void print_manager();

// Quick Print mode of the manager for one address (see quick_print.h).
void run_quick_print();

// Choosing the list: with reuse the remembered name is opened without
// asking. False when no list is chosen (or it is empty).
bool choose_print_list(bool reuse);
// Choosing the form and making its buffers; false when none is chosen.
bool choose_print_form(bool reuse);
// The left margin text from the form's left_margin.
void build_margin_text();
