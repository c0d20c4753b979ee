// The Print Manager's state for one visit: the mode, the chosen list and
// form with the buffers made for the form, copies, the output of the run and
// the two menu selections. The start position is the label run's list
// position, which a run moves past every address it takes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "print/print_output.h"
#include "shell/address_form.h"

struct PrintManagerState {
  bool quick = false;          // Quick Print of one address
  uint16_t quick_number = 0;   // its address number
  AddressForm quick_form{};    // and the address as the caller showed it
  bool list_chosen = false;    // the manager's list is open
  bool form_chosen = false;    // current_form is loaded with its buffers
  unsigned copies = 1;
  // Made when a form is chosen, freed when another is chosen or the visit ends.
  std::unique_ptr<char[]> row_buffer;
  size_t row_size = 0;
  std::unique_ptr<char[]> line_buffer;
  size_t line_size = 0;
  std::string margin_text;
  PrintOutput output;
  long page_lines = 0;
  int menu_selection = 0;
  int device_selection = 0;
};

extern PrintManagerState print_manager_state;

void reset_print_manager_state();
