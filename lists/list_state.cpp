#include "lists/list_state.h"

OpenList open_list_file;
int list_menu_selection = 0;

void reset_list_state() {
  if (open_list_file.handle != k_no_handle) dos_close(open_list_file.handle);
  open_list_file = OpenList{};
  list_menu_selection = 0;
}
