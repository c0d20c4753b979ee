// Label runs drawn to PDF: the rows of a label run placed one label at a
// time at the stock's exact geometry (or on the character grid for a form
// without a stock), into a PDF file written whole or sent to the printer.
//
// Without a screen (the command line's `qnb print --device=pdf`): set up a
// LabelRun over the list (start_label_run, address_at, list_count), load the
// form and its stock, then print_labels_to_pdf_file().
#pragma once

#include <string>

#include "print/label_pdf.h"
#include "print/label_render.h"
#include "print/print_job.h"

// The page layout of a form: its stock's when stock is given, else the
// character grid. False with the message to show.
bool pdf_layout_for(const FormSpec& form, const LabelStock* stock, PdfPageLayout* layout, std::string* message);

// Called after every row with the labels done and the total; false stops the run.
using PdfRowHook = bool (*)(void* context, long done, long total);

enum class PdfRun { finished, stopped, refused, failed };

// Renders the run's rows (quick_number for Quick Print, else 0) and draws
// each label into the PDF. refused: the PDF could not be begun (*message
// says why); failed: its output failed; stopped: the hook said so.
PdfRun draw_label_run_pdf(const FormSpec& form, const PdfPageLayout& layout, LabelRun& run, uint16_t quick_number,
                          PdfSink sink, void* sink_context, PdfRowHook hook, void* hook_context,
                          std::string* message);

// Without a screen: the form at dos_path (a DOS path) with the stock file
// beside it, if any (*has_stock). False with the message to give: "Cannot
// open this form", "Form is not compatible with QNB Plus", "The label stock
// file of this form is damaged".
bool load_form_for_pdf(const std::string& dos_path, FormSpec* form, LabelStock* stock, bool* has_stock,
                       std::string* message);

// The run into a PDF file at dos_path, written whole: a run that does not
// finish leaves no file (and an older file of the name as it was). True
// when the file is complete.
bool print_labels_to_pdf_file(const FormSpec& form, const LabelStock* stock, LabelRun& run,
                              const std::string& dos_path, std::string* message);

// The Print Manager's two PDF outputs for current_form and label_run: a file
// (asked for like Disk Output, extension .PDF) and the printer (the PDF made
// first, then sent through the printer port's command once it is complete).
// Both show the progress and take ESC like any print run.
RunEnd print_labels_pdf_file(const std::string& dos_path);
// The same run into any sink (the command line's file or standard output),
// with the same messages; the caller completes what the sink wrote.
RunEnd print_labels_pdf_to(PdfSink sink, void* context);
RunEnd print_labels_pdf_printer();
