#include "shell/qnb_program.h"

#include "address/address_state.h"
#include "db/db_state.h"
#include "help/help_state.h"
#include "platform/dos_file.h"
#include "platform/video.h"
#include "shell/shell_state.h"

void reset_all_state() {
  reset_dos_file_state();
  video_clear(7);
  video_set_cursor(1, 1);
  reset_shell_state();
  reset_help_state();
  reset_db_state();
  reset_address_state();
}
