#include "print/print_state.h"

#include "platform/printer_port.h"
#include "print/form_manager.h"
#include "print/label_render.h"
#include "print/print_manager_state.h"
#include "print/printer.h"

FormSpec current_form;
FormStock current_form_stock_state = FormStock::none;
LabelStock current_form_stock;

void reset_print_state() {
  clear_form(current_form);
  current_form_stock_state = FormStock::none;
  current_form_stock = LabelStock{};
  reset_label_catalogue();
  current_form_name.clear();
  label_run = LabelRun{};
  reset_printer_state();
  reset_form_manager_state();
  reset_print_manager_state();
  reset_printer_port_state();
}
