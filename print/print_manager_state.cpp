#include "print/print_manager_state.h"

PrintManagerState print_manager_state;

void reset_print_manager_state() {
  PrintManagerState& s = print_manager_state;
  s.quick = false;
  s.quick_number = 0;
  s.quick_form = blank_form();
  s.list_chosen = false;
  s.form_chosen = false;
  s.copies = 1;
  s.row_buffer.reset();
  s.row_size = 0;
  s.line_buffer.reset();
  s.line_size = 0;
  s.margin_text.clear();
  s.output.device = OutputDevice::screen;
  s.output.printer = nullptr;
  s.output.disk = k_no_handle;
  s.output.disk_file = nullptr;
  s.output.disk_used = 0;
  s.output.disk_failed = false;
  s.page_lines = 0;
  s.menu_selection = 0;
  s.device_selection = 0;
}
