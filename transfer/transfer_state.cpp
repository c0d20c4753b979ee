#include "transfer/transfer_state.h"

std::string import_location;
LayoutScreen order_screen = layout_screen("");
LayoutScreen size_screen = k_default_sizes;
int transfer_menu_selection = 0;
int format_menu_selection = 0;
bool today_format_chosen = false;
std::string today_format_setting;

void reset_transfer_state() {
  import_location.clear();
  order_screen = layout_screen("");
  size_screen = k_default_sizes;
  transfer_menu_selection = 0;
  format_menu_selection = 0;
  today_format_chosen = false;
  today_format_setting.clear();
}
