#include "lists/list_screen_frame.h"

#include "address/address_screen.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/screen.h"

void draw_list_screen(const char* title) {
  draw_address_screen(true);
  draw_browse_legend();
  put_text(1, 1, format_text("LIST NAME: %-8s", bare_list_name(open_list_file.file_name).c_str()));
  show_list_size(list_count());
  put_text(3, 2, "POSITION:");
  center_text(2, title);
}

void show_list_size(uint16_t count) { put_text(2, 6, format_text("SIZE: %5u", static_cast<unsigned>(count))); }
