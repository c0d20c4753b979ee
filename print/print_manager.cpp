#include "print/print_manager.h"

#include <new>
#include <span>
#include <string>

#include "db/address_codec.h"
#include "db/database.h"
#include "db/db_state.h"
#include "help/help_contexts.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "print/align_form.h"
#include "print/label_render.h"
#include "print/pdf_job.h"
#include "print/print_job.h"
#include "print/print_manager_state.h"
#include "print/print_state.h"
#include "print/zip_report.h"
#include "shell/file_names.h"
#include "shell/macro.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"

namespace {

// Menu positions of "Print", where every visit starts.
constexpr int k_full_print_item = 3;
constexpr int k_quick_print_item = 2;
constexpr int k_disk_prompt_row = 22;

uint16_t list_entry_at(unsigned& position, int step) {
  uint16_t at = static_cast<uint16_t>(position);
  const uint16_t n = list_address_at(at, step);
  position = at;
  return n;
}

void free_print_form() {
  PrintManagerState& pm = print_manager_state;
  pm.row_buffer.reset();
  pm.row_size = 0;
  pm.line_buffer.reset();
  pm.line_size = 0;
  pm.margin_text.clear();
  pm.form_chosen = false;
  free_form();
}

void close_print_list() {
  PrintManagerState& pm = print_manager_state;
  if (!pm.list_chosen) return;
  close_list();
  pm.list_chosen = false;
}

void close_print_printer() {
  PrintOutput& out = print_manager_state.output;
  if (out.printer == nullptr) return;
  close_printer(out.printer);
  out.printer = nullptr;
}

void centre_name(int row, const std::string& name) {
  if (!name.empty()) center_text(row, "[" + name + "]");
}

void draw_menu();

void ask_start_position() {
  if (!print_manager_state.list_chosen) {
    signal_error();
    return;
  }
  help_context = help_screen::start_position;
  show_footer("Starting location in LIST ---> ");
  const int n = enter_number(25, 56, 1, list_count());
  label_run.list_position = n == 0 ? 1u : static_cast<unsigned>(n);
}

void ask_copies() {
  help_context = help_screen::copies;
  show_footer("Number of copies of each address ---> ");
  const int n = enter_number(25, 59, 1, 999);
  print_manager_state.copies = n == 0 ? 1u : static_cast<unsigned>(n);
}

void draw_device_menu(bool report);

RunEnd run_job(bool report) { return report ? print_zip_report() : print_labels(); }

void run_to_disk(bool report) {
  std::string target;
  if (ask_file_name(db_dir, target, ".OUT", k_type_new, k_disk_prompt_row,
                    " the name of the DISK file you wish to create:") == 0)
    return;
  close_print_printer();
  // A run that loses its output leaves the old file as it was.
  ReplaceFile file;
  if (!file.begin(target)) {
    show_error("Cannot create disk file");
    return;
  }
  print_to_disk(file.handle(), target, report, &file);
}

// Labels at the stock's exact geometry: a PDF file named as a disk file is,
// or the PDF sent through the printer port's command.
void run_to_pdf() {
  if (ask_yes_no("PDF at the exact size of the label stock", "Send the PDF to the printer (N/y)?", "NY") == 'Y') {
    print_labels_pdf_printer();
    return;
  }
  std::string target;
  if (ask_file_name(db_dir, target, ".PDF", k_type_new, k_disk_prompt_row,
                    " the name of the PDF file you wish to create:") == 0)
    return;
  close_print_printer();
  print_labels_pdf_file(target);
}

void run_on_device(void* context, OutputDevice device) {
  const bool report = *static_cast<const bool*>(context);
  if (device == OutputDevice::screen) {
    print_manager_state.output.device = OutputDevice::screen;
    run_job(report);
  } else if (device == OutputDevice::disk) {
    run_to_disk(report);
  } else {
    print_on_printer(device, report);
  }
}

// Its context: whether the run is the zip code report.
constexpr MenuItem k_device_menu[] = {
    {'P', "Printer Output", 6, [](void* c) { run_on_device(c, OutputDevice::printer); }},
    {'L', "Laser Output", 8, [](void* c) { run_on_device(c, OutputDevice::laser); }},
    {'S', "Screen Output", 10, [](void* c) { run_on_device(c, OutputDevice::screen); }},
    {'D', "Disk Output", 12, [](void* c) { run_on_device(c, OutputDevice::disk); }},
    {'A', "Align Form", 14,
     [](void* c) {
       if (*static_cast<const bool*>(c))
         signal_error();
       else
         align_form();
     }},
    // Below the others on the screen; the leave item stays last.
    {'O', "Output as PDF", 17,
     [](void* c) {
       if (*static_cast<const bool*>(c))
         signal_error();
       else
         run_to_pdf();
     }},
    {key::esc, "ESC to Quit", 16, nullptr},
};

void draw_device_menu(bool report) {
  const PrintManagerState& pm = print_manager_state;
  help_context = help_screen::device_selection;
  draw_frame(1, 30, 18, 50, "DEVICE SELECTION");
  add_menu_items(k_device_menu);
  if (report)
    center_text(20, "Zipcode Frequency Report");
  else if (pm.quick)
    center_text(20, "Quick Print");
  else
    center_text(20, format_text("FORM: %-8s", current_form_name.c_str()));
  if (pm.quick) return;
  center_text(21, format_text("LIST: %-8s", current_list_name.c_str()));
  center_text(23, format_text("List size:      %5u", static_cast<unsigned>(label_run.list_count)));
  center_text(24, format_text("Current record: %5u", label_run.list_position));
}

void device_menu(bool report);

std::string copies_label(void*) { return format_text("Copies: %d", static_cast<int>(print_manager_state.copies)); }

constexpr MenuItem k_quick_print_menu[] = {
    {'F', "Form Selection", 6, [](void*) { choose_print_form(false); }},
    {'A', "Align Form", 9, [](void*) { align_form(); }},
    {'P', "Print", 11, [](void*) { device_menu(false); }},
    {'C', "Copies", 13, [](void*) { ask_copies(); }, copies_label},
    {key::esc, "ESC to Return", 15, nullptr},
};

constexpr MenuItem k_print_menu[] = {
    {'L', "List Selection", 6, [](void*) { choose_print_list(false); }},
    {'F', "Form Selection", 9, [](void*) { choose_print_form(false); }},
    {'A', "Align Form", 12, [](void*) { align_form(); }},
    {'P', "Print", 14, [](void*) { device_menu(false); }},
    {'S', "Start at", 16, [](void*) { ask_start_position(); },
     [](void*) { return format_text("Start at: %u", label_run.list_position); }},
    {'C', "Copies", 18, [](void*) { ask_copies(); }, copies_label},
    {'Z', "Zipcode Freq", 20, [](void*) { device_menu(true); }},
    {key::esc, "ESC for Main Menu", 22, nullptr},
};

void draw_menu() {
  const PrintManagerState& pm = print_manager_state;
  help_context = help_screen::print_manager;
  if (pm.quick) {
    draw_frame(1, 30, 17, 50, "QUICK PRINT");
    add_menu_items(k_quick_print_menu);
    if (pm.form_chosen) centre_name(7, current_form_name);
    return;
  }
  draw_frame(1, 30, 24, 50, "PRINT MANAGER");
  add_menu_items(k_print_menu);
  if (pm.list_chosen) centre_name(7, current_list_name);
  if (pm.form_chosen) centre_name(10, current_form_name);
}

void device_menu(bool report) {
  PrintManagerState& pm = print_manager_state;
  if (!pm.quick && !pm.list_chosen && !choose_print_list(false)) return;
  if (report && !report_list_sorted()) return;
  if (!report && !pm.form_chosen && !choose_print_form(pm.quick)) return;

  const unsigned start = label_run.list_position;
  AddressScan scan;
  start_device_runs(scan);
  pm.device_selection = 0;
  for (;;) {
    if (!pm.quick && label_run.list_position > label_run.list_count) break;
    prepare_print_record();
    draw_device_menu(report);
    if (run_menu_items(k_device_menu, pm.device_selection, &report).handler == nullptr) break;
  }
  pm.device_selection = 0;
  label_run.list_position = start;
  label_run.scan = nullptr;
}

// One visit of the manager, full or Quick Print.
void run_manager() {
  PrintManagerState& pm = print_manager_state;
  clear_screen();
  pm.copies = 1;
  label_run.list_position = 1;
  pm.list_chosen = false;
  pm.form_chosen = false;
  pm.output.printer = nullptr;
  pm.output.disk = k_no_handle;
  const bool key_file_closed = key_handle != k_no_handle;
  if (key_file_closed) {
    dos_close(key_handle);
    key_handle = k_no_handle;
  }

  // Without a database there is no list to choose.
  bool go_on = true;
  if (!db_open) {
    draw_menu();
    show_error("No database open");
    go_on = false;
  }
  if (go_on && !pm.quick && !choose_print_list(!macro_active())) go_on = false;
  if (go_on) {
    choose_print_form(!macro_active());
    pm.menu_selection = pm.quick ? k_quick_print_item : k_full_print_item;
  }
  while (go_on) {
    draw_menu();
    const std::span<const MenuItem> menu = pm.quick ? std::span<const MenuItem>(k_quick_print_menu)
                                                    : std::span<const MenuItem>(k_print_menu);
    if (run_menu_items(menu, pm.menu_selection).handler == nullptr) go_on = false;
  }

  close_print_list();
  close_print_printer();
  free_print_form();
  if (key_file_closed) {
    key_handle = open_database_file(2);
    if (key_handle == k_no_handle) fatal_error("Cannot reopen database file #2");
  }
}

}  // namespace

bool report_list_sorted() {
  if (list_sorted_by_zip()) return true;
  show_error("LIST must be sorted by zipcode");
  return false;
}

void start_device_runs(AddressScan& scan) {
  PrintManagerState& pm = print_manager_state;
  label_run.list_count = pm.quick ? 1u : list_count();
  label_run.copies = pm.copies;
  label_run.copy_count = pm.copies;
  label_run.address_at = list_entry_at;
  // One reader for every run of this visit; without its memory each
  // address is read on its own.
  label_run.scan = !pm.quick && scan.begin(true) ? &scan : nullptr;
}

// A job interrupted between an address's copies goes on with the rest of
// them: the address is fetched again rather than printed blank.
void prepare_print_record() {
  PrintManagerState& pm = print_manager_state;
  if (pm.quick) {
    label_run.print_record = pm.quick_form;
    return;
  }
  label_run.print_record = blank_form();
  if (label_run.copy_count < label_run.copies && label_run.address_number != 0) {
    if (!label_run.scan)
      fetch_address(label_run.address_number, label_run.print_record);
    else if (label_run.scan->at(label_run.address_number))
      label_run.scan->fetch(label_run.print_record);
  }
}

// Printer and Laser take the open printer of this visit or open it, and
// close it at the end.
RunEnd print_on_printer(OutputDevice device, bool report) {
  PrintOutput& out = print_manager_state.output;
  if (out.printer == nullptr) out.printer = open_printer();
  if (out.printer == nullptr) return RunEnd::stopped;
  out.device = device;
  RunEnd end = run_job(report);
  // A print command that failed at its end has lost the output too.
  if (!close_printer(out.printer) && end == RunEnd::finished) end = RunEnd::lost;
  out.printer = nullptr;
  return end;
}

RunEnd print_to_disk(DosHandle h, const std::string& name, bool report, ReplaceFile* file) {
  PrintOutput& out = print_manager_state.output;
  out.disk = h;
  out.disk_file = file;
  out.disk_name = name;
  out.device = OutputDevice::disk;
  out.disk_used = 0;
  out.disk_failed = false;
  const RunEnd end = run_job(report);
  // A run stopped part way keeps the rows it gathered.
  if (end == RunEnd::stopped) {
    output_finish(out);
    if (out.disk_failed) report_disk_full();
  }
  out.disk = k_no_handle;
  out.disk_file = nullptr;
  return end;
}

void build_margin_text() {
  print_manager_state.margin_text.assign(static_cast<size_t>(current_form.left_margin), ' ');
}

bool choose_print_list(bool reuse) {
  PrintManagerState& pm = print_manager_state;
  if (pm.list_chosen) {
    close_print_list();
    current_list_name.clear();
  }
  help_context = help_screen::print_list;
  const std::string given = reuse && !current_list_name.empty() ? db_dir + current_list_name + ".LST" : "";
  if (!open_list(" the LIST you want to print:", ListRequirement::any, true, given, ListAccess::read)) {
    current_list_name.clear();
    return false;
  }
  if (list_count() == 0) {
    show_error("LIST is empty");
    close_list();
    current_list_name.clear();
    return false;
  }
  current_list_name = bare_list_name(open_list_file.file_name);
  pm.list_chosen = true;
  return true;
}

bool choose_print_form(bool reuse) {
  PrintManagerState& pm = print_manager_state;
  help_context = help_screen::print_form;
  bool chosen;
  if (reuse && !current_form_name.empty()) {
    chosen = select_form(current_form_name + ".FRM", "use", false);
  } else {
    free_print_form();
    current_form_name.clear();
    chosen = select_form("", "use", true);
  }
  if (!chosen) {
    pm.form_chosen = false;
    return false;
  }
  pm.row_buffer.reset();
  pm.line_buffer.reset();
  const FormSpec& form = current_form;
  const long row_size = form_row_buffer_size(form);
  const long line_size = (static_cast<long>(form.spaces_across) + form.spaces_between + 10) * form.forms_across;
  // The row buffer never exceeded 32,000 bytes where the program was made;
  // a form file beyond that cannot be used.
  if (row_size > 0 && row_size <= k_max_row_buffer) {
    pm.row_buffer.reset(new (std::nothrow) char[static_cast<size_t>(row_size)]);
    pm.line_buffer.reset(new (std::nothrow) char[static_cast<size_t>(line_size < 81 ? 81 : line_size)]);
  }
  if (!pm.row_buffer || !pm.line_buffer) {
    show_error("Out of memory - cannot use this form");
    free_print_form();
    current_form_name.clear();
    return false;
  }
  pm.row_size = static_cast<size_t>(row_size);
  pm.line_size = static_cast<size_t>(line_size < 81 ? 81 : line_size);
  build_margin_text();
  current_form_name = form.name;
  pm.form_chosen = true;
  return true;
}

void print_manager() {
  print_manager_state.quick = false;
  run_manager();
}

void run_quick_print() {
  print_manager_state.quick = true;
  run_manager();
  print_manager_state.quick = false;
}
