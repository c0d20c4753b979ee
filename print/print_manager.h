// The Print Manager: choosing the list and the form, the start position and
// copies, the device menu and its runs, and Quick Print of one address.
#pragma once

#include <string>

#include "db/address_scan.h"
#include "platform/dos_file.h"
#include "print/print_job.h"
#include "print/printer.h"

// The full manager, from the main menu.
void print_manager();

// Quick Print mode of the manager for one address (see quick_print.h).
void run_quick_print();

// Choosing the list: with reuse the remembered name is opened without
// asking. False when no list is chosen (or it is empty).
bool choose_print_list(bool reuse);
// Choosing the form and making its buffers; false when none is chosen.
bool choose_print_form(bool reuse);
// The zip code report takes a list sorted by zip code; false after the message.
bool report_list_sorted();
// Before the runs of the device menu on the chosen list (and form): the
// label run's count and copies, and its reader of addresses, which the
// caller keeps until the runs are done.
void start_device_runs(AddressScan& scan);
// The address the next run starts with, as the device menu has it.
void prepare_print_record();
// One run of the labels (or the zip code report) on the printer of the
// settings, as Printer or Laser, or into a disk file open on h.
RunEnd print_on_printer(OutputDevice device, bool report);
// name is the file's name for the closing notice. With file (whose handle h
// is), the file is put in place when the run finishes or is stopped.
RunEnd print_to_disk(DosHandle h, const std::string& name, bool report, ReplaceFile* file = nullptr);

// The left margin text from the form's left_margin.
void build_margin_text();
