// Scaffolding while the database and address code is being written: each
// definition here is deleted when its real one lands.
#include "address/address_manager.h"
#include "db/database.h"
#include "shell/field_editor.h"
#include "shell/menu.h"
#include "shell/shell_state.h"

OpenResult open_database(bool ask) {
  if (ask) {
    show_prompt_line("Enter name of QNB Database (including drive and path):");
    if (edit_path_line(settings.db_path, false) == 0) return OpenResult::escaped;
  }
  return OpenResult::not_opened;
}
void special_functions_menu() {}
void address_manager() {}
