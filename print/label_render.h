// One row of labels from the form's layout: each label position gets the
// next address (or the next copy of the same one) with the layout's codes
// replaced by the address's fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/address_scan.h"
#include "print/form_file.h"
#include "shell/address_form.h"

// What the Print Manager keeps between rows.
struct LabelRun {
  unsigned list_position = 1;  // next list entry to take, 1-based
  unsigned list_count = 0;     // entries of the list
  unsigned copies = 1;         // labels wanted for each address
  unsigned copy_count = 1;     // labels printed of the current address
  uint16_t address_number = 0;
  // The address being printed. Quick Print puts the caller's address here.
  AddressForm print_record = blank_form();
  // The list's list_address_at (position moved to the entry found, step +1;
  // 0 past the end). Unset, list printing finds no addresses.
  uint16_t (*address_at)(unsigned& position, int step) = nullptr;
  // The reader of the run's addresses; unset, each is fetched on its own.
  AddressScan* scan = nullptr;
};

extern LabelRun label_run;

// Starts a run: the first label takes a new address.
void start_label_run(LabelRun& run, unsigned start_position, unsigned copies);

// Bytes the renderer touches: forms_across x lines_per_form lines of W and
// one spare line. The Print Manager's row buffer is larger.
size_t label_row_bytes(const FormSpec& form);

// Fills row (label_row_bytes(form) bytes at least). quick_number: the address
// number for Quick Print, 0 for list printing. Returns early, the remaining
// positions blank, at the end of the list. Allocates nothing.
void render_label_row(const FormSpec& form, LabelRun& run, char* row, uint16_t quick_number);
// The same on current_form and label_run.
void render_label_row(char* row, uint16_t quick_number);

// One label's lines into a block of spaces (lines_per_form x W, and the line
// after it, which is blanked again)
// for an address: what render_label_row does at each position.
void render_label(const FormSpec& form, const AddressForm& address, uint16_t number, char* block);
