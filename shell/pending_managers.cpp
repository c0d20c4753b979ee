// Scaffolding while the database and address code is being written: each
// definition here is deleted when its real one lands.
#include "address/address_manager.h"
#include "db/database.h"
#include "shell/field_editor.h"
#include "shell/menu.h"
#include "shell/shell_state.h"

