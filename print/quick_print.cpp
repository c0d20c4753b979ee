#include "print/quick_print.h"

#include "print/print_manager.h"
#include "print/print_manager_state.h"

void quick_print(uint16_t number, const AddressForm& form) {
  print_manager_state.quick_number = number;
  print_manager_state.quick_form = form;
  run_quick_print();
}
