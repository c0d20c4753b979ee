// The forms that come with the program (installed beside the help file),
// offered in every form picker after the forms of the current directory.
// QNB_FORMS_DIR names their directory instead (tests, a build tree).
#pragma once

#include <string>
#include <vector>

#include "shell/file_names.h"

// The bundled forms: NAME and the host path of NAME.FRM, in name order.
std::vector<PickExtra> bundled_form_entries();
// The host path of the bundled form of that name (no extension), or "".
std::string bundled_form_path(const std::string& name);
// Whether path is one that bundled_form_entries gives.
bool is_bundled_form_path(const std::string& path);
